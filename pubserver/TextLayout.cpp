#include "pubserver/TextLayout.h"

#include "pubserver/Fonts.h"
#include "pubserver/GlyphText.h"
#include "pubserver/Hyphenation.h"
#include "pubserver/Props.h"
#include "pubserver/TextFrame.h"
#include "pubserver/tags/Tagging.h"

#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>

namespace pubserver {

using Op = DrawCall::Op;

namespace {

std::string upper(const std::string &s);

// Publisher keeps paragraph and line ends as control characters inside the
// text: line ends become line separators, other controls are dropped.
std::string cleanText(const std::string &in)
{
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(in[i]);
        if (ch == '\r' || ch == '\n' || ch == '\v') {
            if (ch == '\r' && i + 1 < in.size() && in[i + 1] == '\n')
                ++i;
            out += "\u2028";
        } else if (ch == '\t' || ch >= 0x20) {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

// A paragraph that ends with a line end would show an empty last line.
void trimTrailingBreaks(std::vector<Paragraph> &paras)
{
    static const std::string sep = "\u2028";
    for (Paragraph &p : paras)
        for (auto s = p.spans.rbegin(); s != p.spans.rend(); ++s) {
            while (s->text.size() >= sep.size() && s->text.compare(s->text.size() - sep.size(), sep.size(), sep) == 0)
                s->text.erase(s->text.size() - sep.size());
            if (!s->text.empty())
                break;
        }
}

} // namespace

PangoContext *createTextContext(cairo_t *cr)
{
    PangoContext *ctx = pango_cairo_create_context(cr);
    // One user unit is one point, and glyph positions stay unhinted so
    // that lines break the same at every resolution.
    pango_cairo_context_set_resolution(ctx, 72);
    cairo_font_options_t *fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(ctx, fo);
    cairo_font_options_destroy(fo);
    // At one unit per point, rounded glyph advances would be whole
    // points: up to half a point off per letter, which moves line breaks.
    pango_context_set_round_glyph_positions(ctx, FALSE);
    return ctx;
}

namespace {

// Roman numerals for list numbers.
std::string roman(unsigned n)
{
    static const std::pair<unsigned, const char *> parts[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"},
                                                              {100, "C"},  {90, "XC"},  {50, "L"},  {40, "XL"},
                                                              {10, "X"},   {9, "IX"},   {5, "V"},   {4, "IV"},
                                                              {1, "I"}};
    std::string out;
    for (const auto &[value, text] : parts)
        for (; n >= value; n -= value)
            out += text;
    return out;
}

} // namespace

std::string listNumber(const std::string &format, unsigned n)
{
    if (n == 0 || n > 3999)
        return std::to_string(n);
    if (format == "I" || format == "i") {
        std::string r = roman(n);
        if (format == "i")
            for (char &ch : r)
                ch = g_ascii_tolower(ch);
        return r;
    }
    if (format == "A" || format == "a") {
        // A..Z, then AA..ZZ, AAA..: the letter repeated.
        const char letter = static_cast<char>((format == "A" ? 'A' : 'a') + (n - 1) % 26);
        return std::string((n - 1) / 26 + 1, letter);
    }
    return std::to_string(n);
}

namespace {

// The marker of each list paragraph, in the font of its first letters (or
// the marker's own font and size when the paragraph names them).
void assignMarkers(std::vector<Paragraph> &paras)
{
    std::string format; // of the numbered paragraph before, empty after any other
    unsigned number = 0;
    for (Paragraph &p : paras) {
        const std::string bullet = props::string(p.props, "text:bullet-char");
        const std::string numbered = props::string(p.props, "style:num-format");
        if (!bullet.empty()) {
            p.marker.text = bullet;
            format.clear();
        } else if (!numbered.empty()) {
            if (props::has(p.props, "text:start-value"))
                number = static_cast<unsigned>(std::max(0, props::integer(p.props, "text:start-value")));
            else
                number = numbered == format ? number + 1 : 1;
            format = numbered;
            p.marker.text = props::string(p.props, "style:num-prefix") + listNumber(numbered, number)
                            + props::string(p.props, "style:num-suffix");
        } else {
            format.clear();
            continue;
        }
        p.marker.props = p.spans.empty() ? librevenge::RVNGPropertyList() : p.spans.front().props;
        // A marker is never underlined, struck through, raised or lowered.
        for (const char *k : {"style:text-underline-type", "style:text-underline-style", "style:text-line-through-type",
                              "style:text-line-through-style", "style:text-position"})
            p.marker.props.remove(k);
        if (props::has(p.props, "tessal:marker-font"))
            p.marker.props.insert("style:font-name", props::string(p.props, "tessal:marker-font").c_str());
        if (props::has(p.props, "tessal:marker-size"))
            p.marker.props.insert("fo:font-size", props::length(p.props, "tessal:marker-size"), librevenge::RVNG_POINT);
    }
}

} // namespace

std::vector<Paragraph> collectParagraphs(const std::vector<DrawCall> &calls, size_t start, size_t end, int pageNumber)
{
    std::vector<Paragraph> paras;
    // The list levels open, each with how many elements it has had.
    std::vector<std::pair<librevenge::RVNGPropertyList, int>> levels;
    librevenge::RVNGPropertyList span;
    auto current = [&]() -> Paragraph & {
        if (paras.empty())
            paras.push_back({});
        return paras.back();
    };
    auto append = [&](const std::string &text) {
        Paragraph &p = current();
        if (p.spans.empty())
            p.spans.push_back({span, {}});
        p.spans.back().text += text;
    };
    for (size_t i = start; i < end; ++i) {
        const DrawCall &c = calls[i];
        switch (c.op) {
        case Op::OpenList:
        case Op::OpenOrderedList: {
            librevenge::RVNGPropertyList level = c.props;
            // An unordered level draws a bullet even when it names none.
            if (c.op == Op::OpenList && !props::has(level, "text:bullet-char"))
                level.insert("text:bullet-char", "\u2022");
            if (c.op == Op::OpenOrderedList && !props::has(level, "style:num-format"))
                level.insert("style:num-format", "1");
            levels.emplace_back(level, 0);
            break;
        }
        case Op::CloseList:
            if (!levels.empty())
                levels.pop_back();
            break;
        case Op::OpenParagraph: paras.push_back({c.props, {}, {}, &c}); break;
        case Op::OpenListElement: {
            Paragraph p {c.props, {}, {}, &c};
            if (!levels.empty() && !props::has(p.props, "text:bullet-char") && !props::has(p.props, "style:num-format")) {
                // A level's start value is its first element's number.
                const bool first = levels.back().second++ == 0;
                librevenge::RVNGPropertyList::Iter it(levels.back().first);
                for (it.rewind(); it.next();)
                    if (!it.child() && !p.props[it.key()] && (first || std::string(it.key()) != "text:start-value"))
                        p.props.insert(it.key(), it()->clone());
            }
            paras.push_back(std::move(p));
            break;
        }
        case Op::OpenSpan:
            span = c.props;
            current().spans.push_back({span, {}});
            break;
        case Op::Text: append(cleanText(c.text)); break;
        case Op::Tab: append("\t"); break;
        case Op::Space: append(" "); break;
        case Op::LineBreak: append("\u2028"); break;
        case Op::Field:
            if (props::string(c.props, "librevenge:field-type") == "text:page-number")
                append(std::to_string(pageNumber));
            break;
        default: break;
        }
    }
    trimTrailingBreaks(paras);
    for (Paragraph &p : paras)
        for (Span &s : p.spans)
            if (props::string(s.props, "fo:text-transform") == "uppercase")
                s.text = upper(s.text);
    assignMarkers(paras);
    return paras;
}

namespace {

struct Layouts {
    PangoContext *ctx = nullptr;
    explicit Layouts(cairo_t *cr) : ctx(createTextContext(cr)) {}
    ~Layouts() { g_object_unref(ctx); }
};

double fontSize(const librevenge::RVNGPropertyList &p)
{
    double s = props::length(p, "fo:font-size", 18);
    return s > 0.5 && s < 2000 ? s : 18;
}

std::string fontName(const librevenge::RVNGPropertyList &p)
{
    return props::string(p, "style:font-name", "Arial");
}

PangoFontDescription *fontFor(const librevenge::RVNGPropertyList &p)
{
    PangoFontDescription *fd = pango_font_description_new();
    // Spans that name no font get the common drawing default, a sans serif.
    const std::string family = fontName(p);
    pango_font_description_set_family(fd, familyList(family).c_str());
    pango_font_description_set_size(fd, static_cast<int>(fontSize(p) * sizeFactor(family) * PANGO_SCALE));
    // Every field is set: a span's font is merged over the paragraph's, the
    // first span's, and a plain span after a bold one must not stay bold.
    const bool bold = props::string(p, "fo:font-weight") == "bold";
    pango_font_description_set_weight(fd, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    const bool italic = props::string(p, "fo:font-style") == "italic";
    pango_font_description_set_style(fd, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    const bool smallCaps = props::string(p, "fo:font-variant") == "small-caps";
    pango_font_description_set_variant(fd, smallCaps ? PANGO_VARIANT_SMALL_CAPS : PANGO_VARIANT_NORMAL);
    return fd;
}

// Line metrics as Publisher takes them from a font's horizontal header, in
// ems: a line is ascender + descender + line gap high, and its baseline lies
// ascender + line gap below its top. Pango leaves the gap out and prefers the
// typographic metrics of some fonts, which sets lines of Carlito or Lato a
// fifth closer than Publisher sets Calibri or Fira Sans. Publisher 2013 and
// later take the same three from the font's typographic metrics (OS/2
// sTypoAscender, sTypoDescender, sTypoLineGap) instead.
struct LineMetrics {
    double ascent = 0.9, descent = 0.2, gap = 0; // ems
    double height() const { return ascent + descent + gap; }
};

// Office sets lines of an East Asian font (one whose OS/2 table names a
// Chinese, Japanese or Korean code page) 1.3 times its Windows ascent and
// descent apart, the extra split evenly above and below, in every version:
// Publisher's PDF of the ikafire poster has 36 pt Microsoft JhengHei lines
// 62.3 pt apart, 1.3 x (2203 + 521) / 2048 em.
bool eastAsianMetrics(hb_face_t *face, unsigned upem, LineMetrics &m)
{
    hb_blob_t *blob = hb_face_reference_table(face, HB_TAG('O', 'S', '/', '2'));
    unsigned len = 0;
    const auto *d = reinterpret_cast<const unsigned char *>(hb_blob_get_data(blob, &len));
    bool found = false;
    if (d && len >= 86 && upem > 0) {
        const uint32_t codePages = (uint32_t(d[78]) << 24) | (d[79] << 16) | (d[80] << 8) | d[81];
        const double winAscent = ((d[74] << 8) | d[75]) / double(upem), winDescent = ((d[76] << 8) | d[77]) / double(upem);
        // Bits 17 to 21: code pages 932, 936, 949, 950 and 1361.
        if ((codePages & 0x003e0000u) && winAscent > 0 && winAscent + winDescent < 4) {
            const double extra = 0.15 * (winAscent + winDescent);
            m = {winAscent + extra, winDescent + extra, 0};
            found = true;
        }
    }
    hb_blob_destroy(blob);
    return found;
}

LineMetrics headerMetrics(PangoFont *font, bool typographic)
{
    LineMetrics m;
    hb_font_t *hb = font ? pango_font_get_hb_font(font) : nullptr;
    if (!hb)
        return m;
    hb_face_t *face = hb_font_get_face(hb);
    const unsigned upem = hb_face_get_upem(face);
    if (eastAsianMetrics(face, upem, m))
        return m;
    hb_blob_t *blob = hb_face_reference_table(face, typographic ? HB_TAG('O', 'S', '/', '2') : HB_TAG('h', 'h', 'e', 'a'));
    // Where ascender, descender and line gap lie in the table.
    const unsigned at = typographic ? 68 : 4;
    unsigned len = 0;
    const char *d = hb_blob_get_data(blob, &len);
    auto s16 = [d](unsigned i) {
        const auto *u = reinterpret_cast<const unsigned char *>(d);
        return static_cast<int16_t>(static_cast<uint16_t>((u[i] << 8) | u[i + 1]));
    };
    if (d && len >= at + 6 && upem > 0) {
        const double asc = s16(at) / double(upem), desc = -s16(at + 2) / double(upem), gap = s16(at + 4) / double(upem);
        // A header that says nothing sensible keeps the defaults.
        if (asc > 0 && desc >= 0 && asc + desc < 4 && gap >= 0 && gap < 2)
            m = {asc, desc, gap};
    }
    hb_blob_destroy(blob);
    return m;
}

// A span's font: its size and header metrics, which set the line height,
// and the ascent and height Pango gives it.
struct SpanFont {
    double size = 12;
    LineMetrics header;
    double pangoAscent = 0, pangoHeight = 0;
};

// `family` is the font the document names: the font drawn may be a
// look-alike or another version with other metrics.
SpanFont spanFont(PangoContext *ctx, const PangoFontDescription *fd, const std::string &family, bool typographic)
{
    SpanFont f;
    f.size = static_cast<double>(pango_font_description_get_size(fd)) / PANGO_SCALE;
    PangoFont *font = pango_context_load_font(ctx, fd);
    if (!font)
        return f;
    f.header = headerMetrics(font, typographic);
    // Known metrics are in ems of the document's size, which a look-alike
    // of other proportions draws at another.
    if (FontLineMetrics known; originalLineMetrics(family, typographic, known)) {
        const double factor = sizeFactor(family);
        f.header = {known.ascent / factor, known.descent / factor, known.gap / factor};
    }
    PangoFontMetrics *fm = pango_font_get_metrics(font, nullptr);
    f.pangoAscent = static_cast<double>(pango_font_metrics_get_ascent(fm)) / PANGO_SCALE;
    f.pangoHeight = f.pangoAscent + static_cast<double>(pango_font_metrics_get_descent(fm)) / PANGO_SCALE;
    pango_font_metrics_unref(fm);
    g_object_unref(font);
    return f;
}

} // namespace

namespace {

std::string upper(const std::string &s)
{
    gchar *u = g_utf8_strup(s.c_str(), static_cast<gssize>(s.size()));
    std::string r = u;
    g_free(u);
    return r;
}

// Sets the span's attributes; returns the font it is drawn with.
SpanFont addSpanAttributes(PangoContext *ctx, PangoAttrList *attrs, const librevenge::RVNGPropertyList &p,
                           const std::string &text, guint startIndex, guint endIndex, bool typographic)
{
    auto put = [&](PangoAttribute *a) {
        a->start_index = startIndex;
        a->end_index = endIndex;
        pango_attr_list_insert(attrs, a);
    };
    PangoFontDescription *fd = fontFor(p);
    double size = fontSize(p);
    // "50% 67%": raised by half the size, at two thirds of it.
    const std::string pos = props::string(p, "style:text-position");
    double rise = 0, scale = 100;
    if (!pos.empty() && std::sscanf(pos.c_str(), "%lf%% %lf%%", &rise, &scale) >= 1) {
        if (scale > 0 && scale <= 100)
            pango_font_description_set_size(fd, static_cast<int>(pango_font_description_get_size(fd) * scale / 100));
        put(pango_attr_rise_new(static_cast<int>(size * rise / 100 * PANGO_SCALE)));
    }
    put(pango_attr_font_desc_new(fd));
    const SpanFont font = spanFont(ctx, fd, fontName(p), typographic);
    pango_font_description_free(fd);
    // Ligature glyphs lose their letters when the PDF's text is extracted.
    put(pango_attr_font_features_new("liga 0, clig 0, dlig 0, hlig 0"));
    // A word broken for want of room is not hyphenated: the hyphen is not
    // in the text. Words with dictionary points get hyphens of their own.
    put(pango_attr_insert_hyphens_new(FALSE));
    // The span's language picks the fallback font's forms: Chinese text in
    // a Latin font comes out in the Traditional or the Simplified variant
    // of Noto CJK as its region has it, not in the Japanese one.
    if (const std::string language = props::string(p, "fo:language"); !language.empty()) {
        const std::string country = props::string(p, "fo:country");
        put(pango_attr_language_new(
            pango_language_from_string((country.empty() ? language : language + "-" + country).c_str())));
    }
    props::Colour c = props::colour(p, "fo:color");
    put(pango_attr_foreground_new(static_cast<guint16>(c.r * 65535), static_cast<guint16>(c.g * 65535),
                                  static_cast<guint16>(c.b * 65535)));
    const std::string ul = props::string(p, "style:text-underline-type", props::string(p, "style:text-underline-style"));
    if (!ul.empty() && ul != "none") {
        const PangoUnderline kind = ul == "double" ? PANGO_UNDERLINE_DOUBLE : PANGO_UNDERLINE_SINGLE;
        if (props::string(p, "style:text-underline-mode") != "skip-white-space") {
            put(pango_attr_underline_new(kind));
        } else {
            // Words only: one underline per run of non-blank characters.
            for (guint i = startIndex; i < endIndex;) {
                while (i < endIndex && (text[i] == ' ' || text[i] == '\t'))
                    ++i;
                guint j = i;
                while (j < endIndex && text[j] != ' ' && text[j] != '\t')
                    ++j;
                if (j > i) {
                    PangoAttribute *a = pango_attr_underline_new(kind);
                    a->start_index = i;
                    a->end_index = j;
                    pango_attr_list_insert(attrs, a);
                }
                i = j;
            }
        }
    }
    const std::string strike = props::string(p, "style:text-line-through-type",
                                             props::string(p, "style:text-line-through-style"));
    if (!strike.empty() && strike != "none")
        put(pango_attr_strikethrough_new(TRUE));
    const double scaleX = props::number(p, "fo:text-scale", 1.0);
    (void)scaleX; // horizontal scaling has no Pango attribute; widths stay natural
    if (props::has(p, "fo:letter-spacing"))
        put(pango_attr_letter_spacing_new(static_cast<int>(props::length(p, "fo:letter-spacing") * PANGO_SCALE)));
    return font;
}

struct ParaLayout {
    PangoLayout *layout = nullptr;
    double left = 0, before = 0, after = 0;
    double shift = 0; ///< moves the drawn text so the first baseline sits where Publisher puts it
    /// Where the layout's text has bytes the paragraph's has not: soft
    /// hyphens and joiners (two bytes) or hyphens (one), by offset.
    std::vector<std::pair<size_t, size_t>> extra;
    double indent = 0;           ///< of the first line against the others
    PangoLayout *marker = nullptr;   ///< the list marker, drawn at `markerX` from `left` on the first baseline
    double markerX = 0;
    double trail = 0; ///< room that line spacing leaves below the last line's text
    /// Where a line's text starts below its top, and the room below its
    /// text, for the paragraph's first font: the band objects keep text from.
    double textTop = 0, textBelow = 0;
    /// The paragraph's hyperlinks, as byte ranges of the layout's text.
    struct Link {
        size_t begin = 0, end = 0;
        std::string uri;
    };
    std::vector<Link> links;
    ParaLayout() = default;
    ParaLayout(const ParaLayout &) = delete;
    ParaLayout &operator=(const ParaLayout &) = delete;
    ~ParaLayout()
    {
        if (layout)
            g_object_unref(layout);
        if (marker)
            g_object_unref(marker);
    }
    /// The offset in the paragraph's text of `index` in the layout's.
    size_t paragraphIndex(size_t index) const
    {
        size_t out = index;
        for (const auto &[at, bytes] : extra)
            if (at < index)
                out -= std::min(bytes, out);
        return out;
    }
    /// The offset in the layout's text of `index` in the paragraph's.
    size_t layoutIndex(size_t index) const
    {
        std::vector<std::pair<size_t, size_t>> sorted = extra;
        std::sort(sorted.begin(), sorted.end());
        size_t out = index;
        for (const auto &[at, bytes] : sorted)
            if (at <= out)
                out += bytes;
        return out;
    }
};

// Whether `c` counts where a link's start is given in characters: neither
// a blank, a control nor a line end (which the document's text stream and
// the reading library's text need not agree on).
bool countedForLinks(gunichar c)
{
    return !g_unichar_isspace(c) && !g_unichar_iscntrl(c) && c != 0x2028 && c != 0x2029 && c != 0xFFFC;
}

// The hyperlinks of `para` ("tessal:links": where each begins, in counted
// characters, and its address) as byte ranges of `pl`'s layout. A link
// runs to the end of the run of spans of the format it begins in
// (Publisher gives a link's text a character format of its own), or to the
// next link, less blanks at its end; a link whose start lies beyond the
// text is left out.
// A span's properties as one text, to tell spans of one format.
std::string formatOf(const librevenge::RVNGPropertyList &props)
{
    std::string out;
    librevenge::RVNGPropertyList::Iter it(props);
    for (it.rewind(); it.next();)
        if (!it.child() && it())
            out += std::string(it.key()) + '=' + it()->getStr().cstr() + '\n';
    return out;
}

std::vector<ParaLayout::Link> linkRanges(const Paragraph &para, const ParaLayout &pl)
{
    std::vector<ParaLayout::Link> out;
    const librevenge::RVNGPropertyListVector *links = para.props.child("tessal:links");
    if (!links)
        return out;
    std::string text;
    std::vector<size_t> spanEnds;
    for (const Span &span : para.spans) {
        text += span.text;
        spanEnds.push_back(text.size());
    }
    // The byte where each counted character begins.
    std::vector<size_t> counted;
    for (const char *p = text.c_str(), *end = p + text.size(); p < end; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char_validated(p, end - p);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2))
            break;
        if (countedForLinks(c))
            counted.push_back(static_cast<size_t>(p - text.c_str()));
    }
    std::vector<std::pair<size_t, std::string>> starts;
    for (unsigned long i = 0; i < links->count(); ++i) {
        const double k = props::number((*links)[i], "tessal:key-offset", -1);
        const std::string uri = props::string((*links)[i], "xlink:href");
        if (k >= 0 && k < static_cast<double>(counted.size()) && !uri.empty())
            starts.emplace_back(counted[static_cast<size_t>(k)], uri);
    }
    std::sort(starts.begin(), starts.end());
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t begin = starts[i].first;
        size_t span = static_cast<size_t>(std::upper_bound(spanEnds.begin(), spanEnds.end(), begin) - spanEnds.begin());
        // Spans of the same format as the one it begins in are one run.
        while (span + 1 < para.spans.size() && formatOf(para.spans[span + 1].props) == formatOf(para.spans[span].props))
            ++span;
        size_t end = spanEnds[span];
        if (i + 1 < starts.size())
            end = std::min(end, starts[i + 1].first);
        while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
            --end;
        if (end > begin)
            out.push_back({pl.layoutIndex(begin), pl.layoutIndex(end), starts[i].second});
    }
    return out;
}

// Publisher lets all the spaces at a line's end hang past it; Pango counts
// all but the last toward the line's width where it breaks a line, and all
// of them before a line break, so "тебе" of "Тогда тебе␣⏎к нам!" went to
// the next line. In a run of spaces the first ones are given no width and
// the last the run's whole width: the same room within a line, none at its
// end; spaces before a line break or the paragraph's end get none at all.
// (Pango draws such shaped spaces as nothing.)
void hangSpaceRuns(PangoLayout *layout, const std::string &text)
{
    static const std::string lineBreak = "\u2028";
    const bool before = text.find(" " + lineBreak) != std::string::npos
                        || (!text.empty() && text.back() == ' ');
    if (text.find("  ") == std::string::npos && !before)
        return;
    // Each space's advance as laid out, and the height of its run, which
    // the shaped space keeps so that its line stays as high.
    std::map<size_t, int> advance;
    std::map<size_t, PangoRectangle> height;
    PangoLayoutIter *it = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun *run = pango_layout_iter_get_run(it);
        if (!run)
            continue;
        PangoRectangle logical;
        pango_glyph_string_extents(run->glyphs, run->item->analysis.font, nullptr, &logical);
        for (int g = 0; g < run->glyphs->num_glyphs; ++g) {
            const size_t at = static_cast<size_t>(run->item->offset + run->glyphs->log_clusters[g]);
            if (at < text.size() && text[at] == ' ') {
                advance[at] += run->glyphs->glyphs[g].geometry.width;
                height[at] = logical;
            }
        }
    } while (pango_layout_iter_next_run(it));
    pango_layout_iter_free(it);
    PangoAttrList *attrs = pango_layout_get_attributes(layout);
    if (!attrs)
        return;
    auto shape = [&](size_t at, int width) {
        const PangoRectangle ink {0, 0, 0, 0}, logical {0, height[at].y, width, height[at].height};
        PangoAttribute *a = pango_attr_shape_new(&ink, &logical);
        a->start_index = static_cast<guint>(at);
        a->end_index = static_cast<guint>(at + 1);
        pango_attr_list_change(attrs, a);
    };
    for (size_t from = text.find(' '); from != std::string::npos; from = text.find(' ', from)) {
        size_t to = from;
        int total = 0;
        while (to < text.size() && text[to] == ' ')
            total += advance[to++];
        const bool atEnd = to == text.size() || text.compare(to, lineBreak.size(), lineBreak) == 0;
        if (atEnd || to - from > 1) {
            for (size_t at = from; at + 1 < to; ++at)
                shape(at, 0);
            shape(to - 1, atEnd ? 0 : total);
        }
        from = to;
    }
    pango_layout_context_changed(layout);
}

// Publisher's hyphenation zone: a word is hyphenated only where the line
// would otherwise end more than this far short of its width.
constexpr double kHyphenationZone = 18;

std::unique_ptr<ParaLayout> layoutParagraph(PangoContext *ctx, const Paragraph &para, double width)
{
    auto out = std::make_unique<ParaLayout>();
    const librevenge::RVNGPropertyList &pp = para.props;
    const double marginL = props::length(pp, "fo:margin-left"), marginR = props::length(pp, "fo:margin-right");
    double indent = props::length(pp, "fo:text-indent");
    out->before = std::max(0.0, props::length(pp, "fo:margin-top"));
    out->after = std::max(0.0, props::length(pp, "fo:margin-bottom"));
    out->left = marginL + std::min(indent, 0.0);

    // Line spacing: a share of each font's line height, or an exact height.
    double factor = 1.0, exact = 0;
    if (const librevenge::RVNGProperty *lh = pp["fo:line-height"]) {
        if (lh->getUnit() == librevenge::RVNG_PERCENT)
            factor = lh->getDouble();
        else
            exact = props::length(pp, "fo:line-height");
    }
    if (!(factor > 0.2 && factor < 10))
        factor = 1.0;
    if (!(exact > 0.5 && exact < 2000))
        exact = 0;
    auto lineHeight = [&](const SpanFont &f) { return exact > 0 ? exact : factor * f.header.height() * f.size; };
    std::string text;
    PangoAttrList *attrs = pango_attr_list_new();
    auto setLineHeight = [&](const SpanFont &f, guint from, guint to) {
        PangoAttribute *a = pango_attr_line_height_new_absolute(static_cast<int>(lineHeight(f) * PANGO_SCALE));
        a->start_index = from;
        a->end_index = to;
        pango_attr_list_insert(attrs, a);
    };

    const bool typographic = props::string(pp, "tessal:line-metrics") == "typographic";
    // The first span's font sets the height of an empty paragraph.
    const librevenge::RVNGPropertyList &firstProps =
        para.spans.empty() ? librevenge::RVNGPropertyList() : para.spans.front().props;
    PangoFontDescription *base = fontFor(firstProps);
    SpanFont first = spanFont(ctx, base, fontName(firstProps), typographic);
    setLineHeight(first, 0, PANGO_ATTR_INDEX_TO_TEXT_END);
    // A paragraph of one word is not hyphenated (a masthead, a label): a
    // word too long for its line is broken without a hyphen instead.
    bool oneWord = true;
    for (const Span &span : para.spans)
        oneWord = oneWord && span.text.find_first_of(" \t") == std::string::npos
                  && span.text.find("\u2028") == std::string::npos;
    const bool hyphenate = props::string(pp, "fo:hyphenate", "true") != "false" && !oneWord;
    std::vector<size_t> soft; // where soft hyphens were put, in the layout's text
    SpanFont last = first;
    for (size_t i = 0; i < para.spans.size(); ++i) {
        const Span &span = para.spans[i];
        const guint from = static_cast<guint>(text.size());
        std::vector<size_t> spanSoft;
        if (hyphenate) {
            text += insertSoftHyphens(span.text, props::string(span.props, "fo:language"),
                                      props::string(span.props, "fo:country"), spanSoft);
        } else {
            text += span.text;
        }
        const guint to = static_cast<guint>(text.size());
        const SpanFont f = addSpanAttributes(ctx, attrs, span.props, text, from, to, typographic);
        setLineHeight(f, from, to);
        // A hyphen where a word is broken at a dictionary point; elsewhere
        // (a word broken for want of room) none, as the hyphen is not in the text.
        for (size_t k = 0; k < spanSoft.size(); ++k) {
            const size_t at = from + spanSoft[k];
            if (k == 0 || text.find_first_of(" \t", soft.back()) < at) {
                size_t wordStart = at;
                while (wordStart > from && text[wordStart - 1] != ' ' && text[wordStart - 1] != '\t')
                    --wordStart;
                const size_t wordEnd = std::min<size_t>(to, text.find_first_of(" \t", at));
                PangoAttribute *h = pango_attr_insert_hyphens_new(TRUE);
                h->start_index = static_cast<guint>(wordStart);
                h->end_index = static_cast<guint>(wordEnd);
                pango_attr_list_insert(attrs, h);
            }
            soft.push_back(at);
        }
        if (i == 0)
            first = f;
        last = f;
    }
    out->trail = std::max(0.0, lineHeight(last) - last.header.height() * last.size);
    PangoLayout *layout = pango_layout_new(ctx);
    pango_layout_set_font_description(layout, base);
    pango_font_description_free(base);

    // A list marker stands where the first line starts; the text follows
    // at the paragraph's left indent when the marker leaves room for it,
    // else just after the marker.
    double markerLift = 0;
    if (!para.marker.text.empty()) {
        PangoAttrList *markerAttrs = pango_attr_list_new();
        const SpanFont mf = addSpanAttributes(ctx, markerAttrs, para.marker.props, para.marker.text, 0,
                                              static_cast<guint>(para.marker.text.size()), typographic);
        out->marker = pango_layout_new(ctx);
        pango_layout_set_text(out->marker, para.marker.text.c_str(), static_cast<int>(para.marker.text.size()));
        pango_layout_set_attributes(out->marker, markerAttrs);
        pango_attr_list_unref(markerAttrs);
        int mw = 0, mh = 0;
        pango_layout_get_size(out->marker, &mw, &mh);
        const double markerStart = marginL + indent;
        const double textStart = std::max(marginL, markerStart + mw / double(PANGO_SCALE) + 0.25 * mf.size);
        out->left = marginL;
        out->markerX = markerStart - marginL;
        indent = textStart - marginL;
        // A marker that rises above the line's text lowers the first line.
        // Symbol, the common bullet font, is not installed here: its own
        // header (ascender 2059 of 2048 units) decides, as in Publisher.
        LineMetrics mk = mf.header;
        if (props::string(para.marker.props, "style:font-name") == "Symbol")
            mk = {2059 / 2048.0, 450 / 2048.0, 0};
        markerLift = std::max(0.0, (mk.ascent + mk.gap) * mf.size
                                       - (first.header.ascent + first.header.gap) * first.size);
        out->before += markerLift;
    }
    const double w = std::max(1.0, width - out->left - marginR);

    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    pango_layout_set_width(layout, static_cast<int>(w * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_indent(layout, static_cast<int>(indent * PANGO_SCALE));
    out->indent = indent;

    const std::string align = props::string(pp, "fo:text-align", "left");
    if (align == "center")
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    else if (align == "right" || align == "end")
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
    else if (align == "justify" || align == "full")
        pango_layout_set_justify(layout, TRUE);

    if (const librevenge::RVNGPropertyListVector *tabs = pp.child("librevenge:tab-stops"); tabs && tabs->count() > 0) {
        PangoTabArray *ta = pango_tab_array_new(static_cast<gint>(tabs->count()), FALSE);
        for (unsigned long i = 0; i < tabs->count(); ++i) {
            const std::string type = props::string((*tabs)[i], "style:type");
            PangoTabAlign ta_align = type == "right" ? PANGO_TAB_RIGHT : type == "center" ? PANGO_TAB_CENTER : PANGO_TAB_LEFT;
            double pos = props::length((*tabs)[i], "style:position") + marginL - out->left;
            pango_tab_array_set_tab(ta, static_cast<gint>(i), ta_align, static_cast<gint>(pos * PANGO_SCALE));
        }
        pango_layout_set_tabs(layout, ta);
        pango_tab_array_free(ta);
    }
    hangSpaceRuns(layout, text);
    if (!soft.empty()) {
        applyHyphenationZone(layout, text, w, indent, kHyphenationZone);
        plainForcedBreaks(layout, text);
        std::vector<size_t> hyphens;
        if (settleHyphens(layout, text, hyphens)) {
            for (size_t at : hyphens)
                out->extra.emplace_back(at, 1);
        } else {
            for (size_t at : soft)
                out->extra.emplace_back(at, 2);
        }
    }
    // Pango centres a line's font in the line's height; Publisher puts the
    // baseline ascender and line gap below the line's top and any extra room
    // below the text. Moving the paragraph by the difference for its first
    // font keeps the pitch. The difference does not depend on a rise, so
    // raised or lowered text stays inside the lines Pango makes room for.
    const double line = lineHeight(first);
    const double publisherBaseline = std::min((first.header.ascent + first.header.gap) * first.size,
                                              line - first.header.descent * first.size);
    out->shift = publisherBaseline - ((line - first.pangoHeight) / 2 + first.pangoAscent);
    out->textTop = std::max(0.0, publisherBaseline - first.header.ascent * first.size);
    out->textBelow = std::max(0.0, line - publisherBaseline - first.header.descent * first.size);
    out->layout = layout;
    out->links = linkRanges(para, *out);
    return out;
}

double layoutHeight(PangoLayout *layout)
{
    int w = 0, h = 0;
    pango_layout_get_size(layout, &w, &h);
    return static_cast<double>(h) / PANGO_SCALE;
}

// The text of a link, for its annotation: the layout's bytes less the
// hyphens the layout added.
std::string linkText(PangoLayout *layout, const ParaLayout::Link &link)
{
    std::string out(pango_layout_get_text(layout) + link.begin, link.end - link.begin);
    for (size_t at; (at = out.find("\u00ad")) != std::string::npos;)
        out.erase(at, 2);
    return out;
}

// The part of `link` on `line` of a layout whose text starts at byte
// `offset` of the paragraph layout's: its left and right from the line's
// left edge, in points. False when the link has nothing on the line.
bool linkOnLine(PangoLayoutLine *line, size_t offset, const ParaLayout::Link &link, double &left, double &right)
{
    const size_t from = std::max(link.begin, offset + static_cast<size_t>(line->start_index));
    const size_t to = std::min(link.end, offset + static_cast<size_t>(line->start_index + line->length));
    if (from >= to)
        return false;
    int x0 = 0, x1 = 0;
    pango_layout_line_index_to_x(line, static_cast<int>(from - offset), FALSE, &x0);
    pango_layout_line_index_to_x(line, static_cast<int>(to - offset), FALSE, &x1);
    left = std::min(x0, x1) / double(PANGO_SCALE);
    right = std::max(x0, x1) / double(PANGO_SCALE);
    return right > left;
}

// A tagged paragraph's links over its text as drawn, line by line, with
// the layout's top left at (x, y + pl.shift); lines that end below
// `hideBelow` (from `y`) are not drawn and get none.
void showLinks(cairo_t *cr, const ParaLayout &pl, const DrawCall *source, double x, double y, double hideBelow)
{
    if (pl.links.empty() || !tags::active(cr))
        return;
    for (const ParaLayout::Link &link : pl.links) {
        const std::string text = linkText(pl.layout, link);
        PangoLayoutIter *it = pango_layout_get_iter(pl.layout);
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(it, nullptr, &logical);
            if (y + (logical.y + logical.height) / double(PANGO_SCALE) - pl.textBelow > hideBelow)
                break;
            double left = 0, right = 0;
            if (linkOnLine(pango_layout_iter_get_line_readonly(it), 0, link, left, right))
                tags::link(cr, source, link.uri, text, x + logical.x / double(PANGO_SCALE) + left,
                           y + pl.shift + logical.y / double(PANGO_SCALE), right - left,
                           logical.height / double(PANGO_SCALE));
        } while (pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
    }
}

// Text read out of a tagged PDF is its drawn characters: Pango draws
// nothing for the blank a wrapped line ends at, so words at line ends would
// run together ("society" + "politics"). The blank is drawn on its own at
// the line's end, where it puts no ink. `x` and `baseline` place the line.
void showLineEndBlank(cairo_t *cr, PangoLayoutLine *line, double x, double baseline, double width)
{
    const char *text = pango_layout_get_text(line->layout);
    if (line->length <= 0 || !line->runs)
        return;
    const char *end = text + line->start_index + line->length;
    const gunichar last = g_utf8_get_char(g_utf8_prev_char(end));
    if (!g_unichar_isspace(last))
        return;
    auto *run = static_cast<PangoGlyphItem *>(g_slist_last(line->runs)->data);
    PangoFont *font = run->item->analysis.font;
    hb_codepoint_t glyph = 0;
    if (!font || !hb_font_get_nominal_glyph(pango_font_get_hb_font(font), ' ', &glyph))
        return;
    PangoGlyphString *blank = pango_glyph_string_new();
    pango_glyph_string_set_size(blank, 1);
    blank->glyphs[0].glyph = glyph;
    blank->glyphs[0].geometry = {0, 0, 0};
    blank->glyphs[0].attr.is_cluster_start = 1;
    cairo_save(cr);
    cairo_move_to(cr, x + width, baseline);
    pango_cairo_show_glyph_string(cr, font, blank);
    cairo_restore(cr);
    pango_glyph_string_free(blank);
}

// Draws `layout` from (x, y) line by line as Pango draws it whole, each
// line but the last followed by its blank.
void showLayoutWithBlanks(cairo_t *cr, PangoLayout *layout, double x, double y)
{
    PangoLayoutIter *it = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        PangoLayoutLine *line = pango_layout_iter_get_line_readonly(it);
        const double left = x + logical.x / double(PANGO_SCALE);
        const double baseline = y + pango_layout_iter_get_baseline(it) / double(PANGO_SCALE);
        cairo_move_to(cr, left, baseline);
        showLayoutLine(cr, line);
        if (!pango_layout_iter_at_last_line(it))
            showLineEndBlank(cr, line, left, baseline, logical.width / double(PANGO_SCALE));
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
}

// One line of a paragraph that flows around objects: the first line of
// `layout`, its logical left at `x`, its top at `top`, from byte `start`
// of the paragraph's text.
struct FlowLine {
    PangoLayout *layout = nullptr;
    double x = 0, top = 0, height = 0, shift = 0;
    size_t start = 0;
    bool first = false; ///< the paragraph's first line, where a marker stands
};

struct Flow {
    std::vector<std::unique_ptr<ParaLayout>> paragraphs; ///< as laid out whole, for markers and spacing
    std::vector<std::vector<FlowLine>> lines;            ///< per paragraph
    double bottom = 0;
    Flow() = default;
    Flow(const Flow &) = delete;
    Flow &operator=(const Flow &) = delete;
    ~Flow()
    {
        for (auto &ls : lines)
            for (FlowLine &l : ls)
                g_object_unref(l.layout);
    }
};

// Whether the first line of `layout` ends inside a word (a break for want
// of room, not at a break opportunity).
bool endsInsideWord(PangoLayout *layout)
{
    PangoLayoutLine *line = pango_layout_get_line_readonly(layout, 0);
    const int chars = g_utf8_strlen(pango_layout_get_text(layout), line->start_index + line->length);
    int n = 0;
    const PangoLogAttr *attrs = pango_layout_get_log_attrs_readonly(layout, &n);
    return pango_layout_get_line_count(layout) > 1 && chars < n && !attrs[chars].is_line_break;
}

// Lays `paras` out down a column `width` points wide from `top`, line by
// line into the stretches `area` leaves free: each line takes the next
// stretch from the left that holds at least its first word; where no
// stretch does, the line moves below the objects in its way. Paragraphs
// that flow are not hyphenated.
void flowParagraphs(PangoContext *ctx, const std::vector<Paragraph> &paras, double width, double top,
                    const WrapArea &area, Flow &flow)
{
    double y = top;
    for (const Paragraph &source : paras) {
        Paragraph para = source;
        para.props.insert("fo:hyphenate", "false");
        flow.paragraphs.push_back(layoutParagraph(ctx, para, width));
        ParaLayout &pl = *flow.paragraphs.back();
        flow.lines.emplace_back();
        std::vector<FlowLine> &lines = flow.lines.back();
        const std::string text = pango_layout_get_text(pl.layout);
        const double marginR = props::length(para.props, "fo:margin-right");
        const double firstX = pl.left + std::max(pl.indent, 0.0), otherX = pl.left + std::max(-pl.indent, 0.0);
        y += pl.before;
        size_t offset = 0;
        // Each pass places a line or moves below an object in its way, and
        // between two lines it passes each object at most once.
        const size_t bound = (text.size() + 1) * (area.count() + 2);
        for (size_t pass = 0; offset < text.size() || lines.empty(); ++pass) {
            if (pass > bound)
                throw LayoutRunaway("a paragraph of " + std::to_string(text.size())
                                    + " bytes found no end of its lines around the objects in front of its box");
            const bool firstLine = lines.empty();
            // The next line at width `w`: the first of a layout of what is
            // left, cut to a piece that holds more than a line (so that the
            // line is justified as one that others follow), which keeps a
            // long paragraph from being laid out again for every line.
            auto lineAt = [&](double w) {
                PangoAttrList *attrs = pango_attr_list_copy(pango_layout_get_attributes(pl.layout));
                if (attrs && offset > 0)
                    pango_attr_list_update(attrs, 0, static_cast<int>(offset), 0);
                PangoLayout *l = pango_layout_copy(pl.layout);
                pango_layout_set_attributes(l, attrs);
                if (attrs)
                    pango_attr_list_unref(attrs);
                pango_layout_set_indent(l, 0);
                pango_layout_set_width(l, static_cast<int>(std::max(1.0, w) * PANGO_SCALE));
                for (size_t piece = 512;; piece *= 4) {
                    size_t n = std::min(piece, text.size() - offset);
                    while (offset + n < text.size() && text[offset + n] != ' ')
                        ++n;
                    pango_layout_set_text(l, text.c_str() + offset, static_cast<int>(n));
                    if (offset + n >= text.size() || pango_layout_get_line_count(l) > 1)
                        return l;
                }
            };
            auto place = [&](PangoLayout *l, double x0, double height) {
                PangoRectangle logical;
                PangoLayoutIter *it = pango_layout_get_iter(l);
                pango_layout_iter_get_line_extents(it, nullptr, &logical);
                pango_layout_iter_free(it);
                PangoLayoutLine *line = pango_layout_get_line_readonly(l, 0);
                lines.push_back({l, x0 + logical.x / double(PANGO_SCALE), y, height, pl.shift, offset, firstLine});
                offset += static_cast<size_t>(line->length);
                y += height;
            };
            // The band the line takes, as high as it is at the column's width.
            const double lineLeft = firstLine ? firstX : otherX, lineRight = width - marginR;
            PangoLayout *probe = lineAt(lineRight - lineLeft);
            PangoRectangle logical;
            pango_layout_line_get_extents(pango_layout_get_line_readonly(probe, 0), nullptr, &logical);
            const double height = logical.height / double(PANGO_SCALE);
            // Objects keep the line's text away, not the room line spacing
            // leaves above and below it.
            const double bandTop = y + std::min(pl.textTop, height / 2),
                         bandBottom = std::max(bandTop, y + height - pl.textBelow);
            const std::vector<Gap> gaps = area.gaps(width, bandTop, bandBottom);
            bool placed = false;
            for (const Gap &g : gaps) {
                const double x0 = std::max(g.first, lineLeft), x1 = std::min(g.second, lineRight);
                if (x1 - x0 < 1)
                    continue;
                PangoLayout *l = lineAt(x1 - x0);
                // A stretch too narrow for a word is skipped, as Publisher
                // skips it, unless nothing is in the way at all.
                const bool whole = gaps.size() == 1 && g.first <= 0 && g.second >= width;
                if (!whole && endsInsideWord(l)) {
                    g_object_unref(l);
                    continue;
                }
                place(l, x0, height);
                placed = true;
                break;
            }
            if (placed) {
                g_object_unref(probe);
                continue;
            }
            // Below the objects in its way, while that is inside the column;
            // an object never pushes text out of its box (or off the page):
            // where none leaves room further down, or the paragraph's
            // indents leave no stretch at all, the line is set as if
            // nothing were in its way.
            const double next = area.nextTop(bandTop, bandBottom);
            if (next < area.height()) {
                y = std::max(y, next - (bandTop - y));
                g_object_unref(probe);
                continue;
            }
            place(probe, lineLeft, height);
        }
        y += pl.after;
    }
    flow.bottom = y;
}

// Draws the flowed lines from (x, y); a line whose text would end below
// `hideBelow` is left out, and so is all that follows it.
void drawFlow(cairo_t *cr, PangoContext *ctx, const Flow &flow, const std::vector<Paragraph> &paras, double x, double y,
              double hideBelow)
{
    // Tagged, a paragraph's lines are one piece of content and its marker
    // another, so the marker is drawn after the lines.
    const bool tagged = tags::active(cr);
    for (size_t p = 0; p < flow.lines.size(); ++p) {
        const ParaLayout &pl = *flow.paragraphs[p];
        std::optional<tags::Marked> tag;
        if (tagged)
            tag.emplace(cr, paras[p].source);
        auto showMarker = [&](const FlowLine &l, double baseline) {
            pango_layout_context_changed(pl.marker);
            cairo_move_to(cr, x + l.x - (pl.left + std::max(pl.indent, 0.0)) + pl.left + pl.markerX,
                          baseline - pango_layout_get_baseline(pl.marker) / double(PANGO_SCALE));
            showLayout(cr, pl.marker);
        };
        const FlowLine *markerLine = nullptr;
        double markerBaseline = 0;
        bool hidden = false;
        for (const FlowLine &l : flow.lines[p]) {
            if (y + l.top + l.height - pl.textBelow > hideBelow) {
                hidden = true;
                break;
            }
            pango_cairo_update_context(cr, ctx);
            pango_layout_context_changed(l.layout);
            const double baseline = y + l.top + l.shift + pango_layout_get_baseline(l.layout) / double(PANGO_SCALE);
            cairo_move_to(cr, x + l.x, baseline);
            PangoLayoutLine *line = pango_layout_get_line_readonly(l.layout, 0);
            showLayoutLine(cr, line);
            if (tagged && &l != &flow.lines[p].back()) {
                PangoRectangle logical;
                pango_layout_line_get_extents(line, nullptr, &logical);
                showLineEndBlank(cr, line, x + l.x, baseline, logical.width / double(PANGO_SCALE));
            }
            if (l.first && pl.marker) {
                if (tagged) {
                    markerLine = &l;
                    markerBaseline = baseline;
                } else {
                    showMarker(l, baseline);
                }
            }
        }
        if (tagged)
            for (const ParaLayout::Link &link : pl.links) {
                const std::string text = linkText(pl.layout, link);
                for (const FlowLine &l : flow.lines[p]) {
                    if (y + l.top + l.height - pl.textBelow > hideBelow)
                        break;
                    PangoLayoutLine *line = pango_layout_get_line_readonly(l.layout, 0);
                    double left = 0, right = 0;
                    if (!linkOnLine(line, l.start, link, left, right))
                        continue;
                    PangoRectangle logical;
                    pango_layout_line_get_extents(line, nullptr, &logical);
                    const double baseline =
                        y + l.top + l.shift + pango_layout_get_baseline(l.layout) / double(PANGO_SCALE);
                    tags::link(cr, paras[p].source, link.uri, text, x + l.x + left,
                               baseline + logical.y / double(PANGO_SCALE), right - left,
                               logical.height / double(PANGO_SCALE));
                }
            }
        tag.reset();
        if (markerLine) {
            tags::Marked label(cr, paras[p].source, tags::Part::Label);
            showMarker(*markerLine, markerBaseline);
        }
        if (hidden)
            return;
    }
}

} // namespace

void drawParagraphs(cairo_t *cr, const std::vector<Paragraph> &paras, double x, double y, double width, double height,
                    const std::string &valign, const WrapArea &area, double pageBottom)
{
    Layouts l(cr);
    // Overflow, which Publisher hides, is shown while it stays on the page:
    // a substitute font may need a little more room than the original.
    const double hideBelow = std::max(pageBottom, y + height);
    if (!area.empty()) {
        // Text that flows around objects is placed line by line; a box
        // that is not at the top is measured first, then placed.
        double top = 0;
        if (valign != "top") {
            Flow measure;
            flowParagraphs(l.ctx, paras, width, 0, area, measure);
            double block = measure.bottom;
            if (!measure.paragraphs.empty())
                block -= measure.paragraphs.back()->after + measure.paragraphs.back()->trail;
            top = verticalShift(valign, height, block);
        }
        Flow flow;
        flowParagraphs(l.ctx, paras, width, top, area, flow);
        drawFlow(cr, l.ctx, flow, paras, x, y, hideBelow);
        return;
    }
    std::vector<std::unique_ptr<ParaLayout>> laid;
    double total = 0;
    for (const Paragraph &p : paras) {
        laid.push_back(layoutParagraph(l.ctx, p, width));
        total += laid.back()->before + layoutHeight(laid.back()->layout) + laid.back()->after;
    }
    // The block ends with the last line's text: neither the room line
    // spacing leaves below it nor the last paragraph's space after counts.
    if (!laid.empty())
        total -= laid.back()->after + laid.back()->trail;
    y += verticalShift(valign, height, total);
    for (size_t i = 0; i < laid.size(); ++i) {
        const ParaLayout *pl = laid[i].get();
        y += pl->before;
        pango_cairo_update_context(cr, l.ctx);
        pango_layout_context_changed(pl->layout);
        {
            tags::Marked text(cr, paras[i].source);
            if (y + layoutHeight(pl->layout) - pl->textBelow <= hideBelow) {
                if (tags::active(cr)) {
                    showLayoutWithBlanks(cr, pl->layout, x + pl->left, y + pl->shift);
                } else {
                    cairo_move_to(cr, x + pl->left, y + pl->shift);
                    showLayout(cr, pl->layout);
                }
            } else {
                // Line by line, up to the first that would end below the page.
                PangoLayoutIter *it = pango_layout_get_iter(pl->layout);
                bool shown = false;
                do {
                    PangoRectangle logical;
                    pango_layout_iter_get_line_extents(it, nullptr, &logical);
                    if (y + (logical.y + logical.height) / double(PANGO_SCALE) - pl->textBelow > hideBelow)
                        break;
                    shown = true;
                    PangoLayoutLine *line = pango_layout_iter_get_line_readonly(it);
                    const double left = x + pl->left + logical.x / double(PANGO_SCALE);
                    const double baseline = y + pl->shift + pango_layout_iter_get_baseline(it) / double(PANGO_SCALE);
                    cairo_move_to(cr, left, baseline);
                    showLayoutLine(cr, line);
                    if (tags::active(cr))
                        showLineEndBlank(cr, line, left, baseline, logical.width / double(PANGO_SCALE));
                } while (pango_layout_iter_next_line(it));
                pango_layout_iter_free(it);
                if (!shown)
                    return;
            }
            showLinks(cr, *pl, paras[i].source, x + pl->left, y, hideBelow);
        }
        if (pl->marker) {
            // On the first line's baseline.
            const double baseline = y + pl->shift + pango_layout_get_baseline(pl->layout) / double(PANGO_SCALE);
            pango_layout_context_changed(pl->marker);
            cairo_move_to(cr, x + pl->left + pl->markerX, baseline - pango_layout_get_baseline(pl->marker) / double(PANGO_SCALE));
            tags::Marked label(cr, paras[i].source, tags::Part::Label);
            showLayout(cr, pl->marker);
        }
        y += layoutHeight(pl->layout) + pl->after;
    }
}

namespace {

// The part of `p` before (head) or from (tail) byte `offset` of its text.
Paragraph cut(const Paragraph &p, size_t offset, bool head)
{
    Paragraph out {p.props, {}, head ? p.marker : Span {}, p.source};
    size_t pos = 0;
    for (const Span &s : p.spans) {
        const size_t from = pos, to = pos + s.text.size();
        pos = to;
        if (head && from < offset)
            out.spans.push_back({s.props, s.text.substr(0, std::min(offset, to) - from)});
        else if (!head && to > offset)
            out.spans.push_back({s.props, s.text.substr(offset > from ? offset - from : 0)});
    }
    if (!head) {
        // A continued paragraph starts on a fresh line, not a new paragraph.
        out.props.remove("fo:text-indent");
        out.props.remove("fo:margin-top");
    }
    return out;
}

} // namespace

void splitToFit(cairo_t *cr, const std::vector<Paragraph> &paras, double width, double height,
                std::vector<Paragraph> &head, std::vector<Paragraph> &tail, const WrapArea &area)
{
    head.clear();
    tail.clear();
    Layouts l(cr);
    if (!area.empty()) {
        Flow flow;
        flowParagraphs(l.ctx, paras, width, 0, area, flow);
        for (size_t i = 0; i < paras.size(); ++i) {
            for (const FlowLine &line : flow.lines[i]) {
                const bool placedSomething = !head.empty() || line.start > 0;
                if (line.top + line.height > height + 0.01 && placedSomething) {
                    if (line.start > 0)
                        head.push_back(cut(paras[i], line.start, true));
                    tail.push_back(line.start > 0 ? cut(paras[i], line.start, false) : paras[i]);
                    tail.insert(tail.end(), paras.begin() + static_cast<long>(i) + 1, paras.end());
                    return;
                }
            }
            head.push_back(paras[i]);
        }
        return;
    }
    double y = 0;
    for (size_t i = 0; i < paras.size(); ++i) {
        auto pl = layoutParagraph(l.ctx, paras[i], width);
        const double top = y + pl->before;
        PangoLayoutIter *it = pango_layout_get_iter(pl->layout);
        int splitAt = -1;
        bool first = true;
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(it, nullptr, &logical);
            const double bottom = top + static_cast<double>(logical.y + logical.height) / PANGO_SCALE;
            const bool placedSomething = !head.empty() || !first;
            if (bottom > height + 0.01 && placedSomething) {
                splitAt = static_cast<int>(pl->paragraphIndex(pango_layout_iter_get_line_readonly(it)->start_index));
                break;
            }
            first = false;
        } while (pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
        if (splitAt < 0) {
            head.push_back(paras[i]);
            y = top + layoutHeight(pl->layout) + pl->after;
            continue;
        }
        if (splitAt > 0)
            head.push_back(cut(paras[i], static_cast<size_t>(splitAt), true));
        tail.push_back(splitAt > 0 ? cut(paras[i], static_cast<size_t>(splitAt), false) : paras[i]);
        tail.insert(tail.end(), paras.begin() + static_cast<long>(i) + 1, paras.end());
        return;
    }
}

void drawTextBox(cairo_t *cr, const librevenge::RVNGPropertyList &box, const std::vector<Paragraph> &paras,
                 const std::vector<TextWrap> *wraps, double pageBottom)
{
    if (paras.empty())
        return;
    const TextArea frame = textBoxFrame(box);
    const double rotate = props::number(box, "librevenge:rotate");
    cairo_save(cr);
    if (std::fabs(rotate) > 1e-6) {
        pageBottom = std::numeric_limits<double>::infinity(); // the lines run across the page
        cairo_translate(cr, frame.x + frame.width / 2, frame.y + frame.height / 2);
        // The reader gives the angle clockwise on the page.
        cairo_rotate(cr, rotate * M_PI / 180);
        cairo_translate(cr, -(frame.x + frame.width / 2), -(frame.y + frame.height / 2));
    }
    const std::vector<TextArea> columns = textColumns(box);
    std::vector<std::vector<Paragraph>> shares {paras};
    if (columns.size() > 1) {
        std::vector<Paragraph> rest;
        shares = fillColumns(cr, box, paras, rest, wraps);
        // What no column holds stays visible below the last one.
        shares.back().insert(shares.back().end(), rest.begin(), rest.end());
    }
    const std::string valign = props::string(box, "draw:textarea-vertical-align", "top");
    for (size_t i = 0; i < columns.size(); ++i)
        drawParagraphs(cr, shares[i], columns[i].x, columns[i].y, columns[i].width, columns[i].height, valign,
                       wrapArea(box, wraps, columns[i]), pageBottom);
    cairo_restore(cr);
}

} // namespace pubserver
