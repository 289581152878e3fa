#include "pubserver/GlyphText.h"

#include "pubserver/PostScriptCode.h"
#include "pubserver/tags/Tagging.h"

#include <cairo-ps.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

namespace pubserver {

std::string glyphTextProlog()
{
    // TessalGT holds the texts announced for the glyphs about to be shown
    // (a string of UTF-16BE or null each), TessalGI the next one to use.
    // They live in global VM: the page announces them from inside the
    // save and restore that wrap an embedded EPS.

    return R"PS(% The text of each glyph, for a PDF made from this file.
currentglobal true setglobal
globaldict /TessalGT [ ] put globaldict /TessalGI 0 put
setglobal
/tessal_map_code {
  globaldict /TessalGI get
  dup globaldict /TessalGT get length lt {
    globaldict /TessalGI 2 index 1 add put
    globaldict /TessalGT get exch get
    dup type /stringtype eq
    currentfont /FontInfo known and
    currentfont /Encoding known and {
      currentfont /FontInfo get
      dup /GlyphNames2Unicode known {
        /GlyphNames2Unicode get
        dup wcheck {
          currentfont /Encoding get 4 -1 roll get
          2 copy known { pop pop pop } { 3 -1 roll put } ifelse
        } { pop pop pop } ifelse
      } { pop pop pop } ifelse
    } { pop pop } ifelse
  } { pop pop } ifelse
} bind def
userdict /Tj known userdict /TJ known and {
  /tessal_Tj /Tj load def
  /Tj { dup { tessal_map_code } forall tessal_Tj } bind def
  /tessal_TJ /TJ load def
  /TJ { dup { dup type /stringtype eq { { tessal_map_code } forall } { pop } ifelse } forall tessal_TJ } bind def
} if
)PS";
}

std::string FontDefinitionEdits::feed(const char *data, size_t length)
{
    std::string out;
    m_pending.append(data, length);
    size_t start = 0;
    for (size_t end; (end = m_pending.find('\n', start)) != std::string::npos; start = end + 1)
        edit(std::string_view(m_pending).substr(start, end + 1 - start), out);
    m_pending.erase(0, start);
    // A line this long is data, which no edit looks for.
    if (m_pending.size() > 4096) {
        out += m_pending;
        m_pending.clear();
    }
    return out;
}

std::string FontDefinitionEdits::finish()
{
    std::string out;
    out.swap(m_pending);
    return out;
}

void FontDefinitionEdits::edit(std::string_view line, std::string &out)
{
    auto starts = [&](std::string_view s) { return line.substr(0, s.size()) == s; };
    auto ends = [&](std::string_view s) {
        std::string_view l = line.substr(0, line.size() - 1); // less the line end
        return l.size() >= s.size() && l.substr(l.size() - s.size()) == s;
    };
    if (!m_afterProlog.empty() && line == "%%EndProlog\n") {
        out += line;
        out += m_afterProlog;
        m_afterProlog.clear();
        return;
    }
    if (starts("%%BeginResource: font")) {
        m_inFont = m_beforeDict = true;
    } else if (starts("%%EndResource")) {
        m_inFont = m_beforeDict = false;
    } else if (m_inFont && m_beforeDict && ends(" dict begin")) {
        // The font's own dictionary: the FontInfo goes in first, so that a
        // FontInfo of the font's own (a Type 1 font's) takes its place.
        m_beforeDict = false;
        out += line;
        out += "/FontInfo 2 dict dup /GlyphNames2Unicode 64 dict put def\n";
        return;
    } else if (m_inFont && starts("/FontName /") && ends(" def")) {
        const std::string name(line.substr(11, line.size() - 1 - 11 - 4));
        const int seen = m_names[name]++;
        if (seen > 0) {
            out += "/FontName /" + name + "." + std::to_string(seen) + " def\n";
            return;
        }
    }
    out += line;
}

namespace {

constexpr size_t kMaxUnits = 8;         // UTF-16 units of one glyph's text
constexpr size_t kMaxAnnounced = 8192;  // glyphs of one run whose texts the page announces

bool drawsSomething(PangoGlyph g)
{
    return g != PANGO_GLYPH_EMPTY && !(g & PANGO_GLYPH_UNKNOWN_FLAG);
}

// The lowest character a font's cmap maps to each glyph: the one cairo
// names the glyph after when it is shown without text.
class LowestCharacters {
public:
    static hb_codepoint_t of(hb_font_t *font, hb_codepoint_t glyph)
    {
        static std::map<hb_face_t *, std::unordered_map<hb_codepoint_t, hb_codepoint_t>> cache;
        hb_face_t *face = hb_font_get_face(font);
        auto it = cache.find(face);
        if (it == cache.end()) {
            // Kept for the process: a face's address must not name another.
            hb_face_reference(face);
            it = cache.emplace(face, build(font)).first;
        }
        auto found = it->second.find(glyph);
        return found == it->second.end() ? kNone : found->second;
    }
    static constexpr hb_codepoint_t kNone = 0xFFFFFFFF;

private:
    static std::unordered_map<hb_codepoint_t, hb_codepoint_t> build(hb_font_t *font)
    {
        std::unordered_map<hb_codepoint_t, hb_codepoint_t> out;
        hb_set_t *chars = hb_set_create();
        hb_face_collect_unicodes(hb_font_get_face(font), chars);
        hb_codepoint_t c = HB_SET_VALUE_INVALID, g = 0;
        while (hb_set_next(chars, &c))
            if (hb_font_get_nominal_glyph(font, c, &g))
                out.emplace(g, c); // ascending: the first is the lowest
        hb_set_destroy(chars);
        return out;
    }
};

size_t utf16Units(hb_codepoint_t c)
{
    return c >= 0x10000 ? 2 : 1;
}

std::string utf8Of(const std::vector<hb_codepoint_t> &chars)
{
    std::string out;
    size_t units = 0;
    for (hb_codepoint_t c : chars) {
        if (units + utf16Units(c) > kMaxUnits)
            break;
        units += utf16Units(c);
        char buf[6];
        out.append(buf, static_cast<size_t>(g_unichar_to_utf8(c, buf)));
    }
    return out;
}

// A character of a glyph group and where it stands in the run's text.
struct Letter {
    hb_codepoint_t c;
    int offset;
};

std::string utf8Of(const std::vector<Letter> &letters)
{
    std::vector<hb_codepoint_t> chars;
    for (const Letter &l : letters)
        chars.push_back(l.c);
    return utf8Of(chars);
}

// The glyphs of one group (a grapheme), in logical order, get their texts.
void assignGroup(hb_font_t *hb, std::vector<Letter> letters, const std::vector<int> &glyphs, int group,
                 const PangoGlyphString *gs, std::vector<GlyphText> &out)
{
    for (int g : glyphs)
        out[static_cast<size_t>(g)].group = group;
    // Joiners and direction marks are not read: a final NOON before a
    // ZWNJ would read with the ZWNJ wherever its glyph stands. A glyph of
    // nothing else (a soft hyphen's) keeps the name its font gives it.
    letters.erase(std::remove_if(letters.begin(), letters.end(),
                                 [](const Letter &l) { return g_unichar_type(l.c) == G_UNICODE_FORMAT; }),
                  letters.end());
    if (glyphs.empty() || letters.empty())
        return;
    if (glyphs.size() == 1) {
        out[static_cast<size_t>(glyphs[0])].text = utf8Of(letters);
        out[static_cast<size_t>(glyphs[0])].position = letters.front().offset;
        return;
    }
    const size_t n = glyphs.size();
    std::vector<int> owner(letters.size(), -1); // glyph (place in `glyphs`) of each letter
    std::vector<hb_codepoint_t> part(n, LowestCharacters::kNone); // a character the group lacks
    std::vector<bool> taken(n, false);
    auto glyphId = [&](size_t k) { return gs->glyphs[glyphs[k]].glyph; };
    auto inGroup = [&](hb_codepoint_t c) {
        return std::any_of(letters.begin(), letters.end(), [c](const Letter &l) { return l.c == c; });
    };
    // A glyph the font maps from one of the group's characters.
    for (size_t k = 0; k < n && hb; ++k)
        for (size_t c = 0; c < letters.size(); ++c) {
            hb_codepoint_t g = 0;
            if (owner[c] < 0 && hb_font_get_nominal_glyph(hb, letters[c].c, &g) && g == glyphId(k)) {
                owner[c] = static_cast<int>(k);
                taken[k] = true;
                break;
            }
        }
    // A glyph the font maps from a character the group lacks: a part of
    // one decomposed in shaping (Thai SARA AM as NIKHAHIT and SARA AA).
    bool decomposed = false;
    for (size_t k = 0; k < n && hb; ++k) {
        if (taken[k])
            continue;
        const hb_codepoint_t c = LowestCharacters::of(hb, glyphId(k));
        // Not a private-use code: older Thai fonts map their shifted tone
        // marks from U+F70A and on, which is no text.
        if (c != LowestCharacters::kNone && g_unichar_type(c) != G_UNICODE_PRIVATE_USE && !inGroup(c)) {
            part[k] = c;
            taken[k] = decomposed = true;
        }
    }
    // The other glyphs take the remaining characters in turn.
    size_t next = 0;
    for (size_t k = 0; k < n; ++k) {
        if (taken[k])
            continue;
        while (next < letters.size() && owner[next] >= 0)
            ++next;
        if (next < letters.size()) {
            owner[next] = static_cast<int>(k);
            taken[k] = true;
        }
    }
    // Characters left over go with the glyph of the character before them,
    // unless the parts of a decomposed character stand for them.
    if (!decomposed) {
        int last = -1;
        for (size_t c = 0; c < letters.size(); ++c) {
            if (owner[c] < 0)
                owner[c] = last;
            last = owner[c];
        }
        for (size_t c = letters.size(); c-- > 0;)
            if (owner[c] < 0 && c + 1 < letters.size())
                owner[c] = owner[c + 1];
    }
    for (size_t k = 0; k < n; ++k) {
        std::vector<Letter> mine;
        for (size_t c = 0; c < letters.size(); ++c)
            if (owner[c] == static_cast<int>(k))
                mine.push_back(letters[c]);
        GlyphText &t = out[static_cast<size_t>(glyphs[k])];
        // A part of a decomposed character stands where the group begins.
        t.position = mine.empty() ? letters.front().offset : mine.front().offset;
        if (part[k] != LowestCharacters::kNone)
            mine.push_back({part[k], t.position});
        // A glyph of nothing at all still needs a text that reads as none.
        t.text = mine.empty() ? std::string("\u200B") : utf8Of(mine);
    }
}

} // namespace

std::vector<GlyphText> glyphTexts(const char *text, const PangoGlyphItem *run)
{
    const PangoGlyphString *gs = run->glyphs;
    const PangoItem *item = run->item;
    const int n = gs->num_glyphs;
    std::vector<GlyphText> out(static_cast<size_t>(std::max(0, n)));
    if (!text || n <= 0 || item->length <= 0)
        return out;
    hb_font_t *hb = item->analysis.font ? pango_font_get_hb_font(item->analysis.font) : nullptr;
    const bool rtl = item->analysis.level % 2 != 0;
    const char *base = text + item->offset;
    // Glyphs are grouped by the grapheme (a letter and its marks) their
    // cluster begins in: a font may swap a mark's glyph with another's,
    // as Laksaman puts a lowered tone mark before SARA UU, and each
    // cluster of one character would then name the other's glyph.
    const int count = static_cast<int>(g_utf8_strlen(base, item->length));
    std::vector<PangoLogAttr> attrs(static_cast<size_t>(count) + 1);
    pango_get_log_attrs(base, item->length, -1, item->analysis.language, attrs.data(), count + 1);
    std::vector<int> grapheme(static_cast<size_t>(item->length) + 1, 0); // by byte offset
    int current = -1, at = 0;
    for (const char *p = base; p < base + item->length; p = g_utf8_next_char(p), ++at) {
        if (attrs[static_cast<size_t>(at)].is_cursor_position || current < 0)
            ++current;
        std::fill(grapheme.begin() + (p - base), grapheme.begin() + (g_utf8_next_char(p) - base), current);
    }
    auto graphemeOf = [&](int offset) { return grapheme[static_cast<size_t>(std::clamp(offset, 0, item->length))]; };
    // The groups: runs of glyphs whose clusters begin in one grapheme. Each
    // group's text runs from where it begins to where the next begins.
    std::vector<std::pair<int, int>> groups; // first glyph, end
    std::vector<int> starts;
    for (int i = 0; i < n;) {
        int j = i, start = gs->log_clusters[i];
        while (j < n && graphemeOf(gs->log_clusters[j]) == graphemeOf(gs->log_clusters[i]))
            start = std::min(start, gs->log_clusters[j++]);
        groups.emplace_back(i, j);
        starts.push_back(start);
        i = j;
    }
    std::vector<int> sorted = starts;
    std::sort(sorted.begin(), sorted.end());
    for (size_t g = 0; g < groups.size(); ++g) {
        const int start = starts[g];
        const auto after = std::upper_bound(sorted.begin(), sorted.end(), start);
        const int end = after == sorted.end() ? item->length : *after;
        std::vector<Letter> letters;
        const char *stop = base + std::clamp(end, 0, item->length);
        for (const char *p = base + std::clamp(start, 0, item->length); p < stop; p = g_utf8_next_char(p)) {
            const gunichar c = g_utf8_get_char_validated(p, stop - p);
            if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2))
                break;
            letters.push_back({c, static_cast<int>(p - base)});
        }
        std::vector<int> glyphs;
        for (int k = groups[g].first; k < groups[g].second; ++k)
            if (drawsSomething(gs->glyphs[k].glyph))
                glyphs.push_back(k);
        if (rtl)
            std::reverse(glyphs.begin(), glyphs.end());
        assignGroup(hb, letters, glyphs, static_cast<int>(g), gs, out);
    }
    if (rtl) {
        // Readers put a right-to-left line's characters in the order its
        // glyphs stand and then turn each right-to-left stretch round, so a
        // ligature's letters (lam-alef) go in right to left as well, or
        // "بالا" reads "باال".
        for (GlyphText &g : out) {
            std::string &t = g.text;
            if (t.empty() || g_utf8_next_char(t.c_str()) == t.c_str() + t.size())
                continue;
            gchar *r = g_utf8_strreverse(t.c_str(), static_cast<gssize>(t.size()));
            t = r;
            g_free(r);
        }
    }
    return out;
}

namespace {

std::string announcement(const std::vector<const std::string *> &texts)
{
    std::string list;
    for (const std::string *t : texts) {
        if (t->empty()) {
            list += "null ";
            continue;
        }
        glong units = 0;
        gunichar2 *u = g_utf8_to_utf16(t->c_str(), static_cast<glong>(t->size()), nullptr, &units, nullptr);
        list += '<';
        for (glong k = 0; u && k < units; ++k) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "%04X", u[k]);
            list += hex;
        }
        list += "> ";
        g_free(u);
    }
    return "currentglobal true setglobal globaldict /TessalGT [ " + list
           + "] put globaldict /TessalGI 0 put setglobal\n";
}

// Whether cairo would name some glyph after another text than `texts` gives
// it: a glyph whose text is not the lowest character its font maps to it.
// Blanks keep their names: a no-break space drawn with the space glyph must
// not make every space of the font one.
bool namesDiffer(hb_font_t *hb, const std::vector<PangoGlyph> &glyphs, const std::vector<const std::string *> &texts)
{
    for (size_t k = 0; k < glyphs.size(); ++k) {
        const std::string &t = *texts[k];
        if (t.empty())
            continue;
        const gunichar c = g_utf8_get_char(t.c_str());
        const bool single = g_utf8_next_char(t.c_str()) == t.c_str() + t.size();
        if (single && g_unichar_isspace(c))
            continue;
        if (!single || !hb || LowestCharacters::of(hb, glyphs[k]) != c)
            return true;
    }
    return false;
}

struct Renderer {
    PangoRenderer parent;
    cairo_t *cr;
    double x, y;              // where the layout's origin is, in user space
    cairo_pattern_t *source;  // the caller's source, for what the layout does not colour
    bool announce;            // the target is a PostScript surface
    PangoFont *lastFont;      // of the last run drawn, for the blanks between runs
};

struct RendererClass {
    PangoRendererClass parent;
};

GType rendererType();

Renderer *asRenderer(PangoRenderer *r)
{
    return reinterpret_cast<Renderer *>(r);
}

void setColour(Renderer *r, PangoRenderPart part)
{
    const PangoColor *c = pango_renderer_get_color(&r->parent, part);
    const guint16 alpha = pango_renderer_get_alpha(&r->parent, part);
    if (c)
        cairo_set_source_rgba(r->cr, c->red / 65535.0, c->green / 65535.0, c->blue / 65535.0,
                              alpha ? alpha / 65535.0 : 1.0);
    else
        cairo_set_source(r->cr, r->source);
}

void showRun(Renderer *r, PangoFont *font, PangoGlyphString *gs, int x, int y, const std::vector<GlyphText> *texts,
             bool rtl)
{
    if (!font || gs->num_glyphs <= 0)
        return;
    r->lastFont = font;
    setColour(r, PANGO_RENDER_PART_FOREGROUND);
    const double baseX = r->x + static_cast<double>(x) / PANGO_SCALE, baseY = r->y + static_cast<double>(y) / PANGO_SCALE;
    std::vector<cairo_glyph_t> shown;
    std::vector<PangoGlyph> ids;
    std::vector<const std::string *> shownTexts;
    std::vector<int> groups, positions;
    static const std::string none;
    int at = 0;
    for (int i = 0; i < gs->num_glyphs; ++i) {
        const PangoGlyphInfo &gi = gs->glyphs[i];
        const double gx = baseX + static_cast<double>(at + gi.geometry.x_offset) / PANGO_SCALE;
        const double gy = baseY + static_cast<double>(gi.geometry.y_offset) / PANGO_SCALE;
        if (drawsSomething(gi.glyph)) {
            shown.push_back({gi.glyph, gx, gy});
            ids.push_back(gi.glyph);
            shownTexts.push_back(texts ? &(*texts)[static_cast<size_t>(i)].text : &none);
            groups.push_back(texts ? (*texts)[static_cast<size_t>(i)].group : -1);
            positions.push_back(texts ? (*texts)[static_cast<size_t>(i)].position : -1);
        } else if (gi.glyph != PANGO_GLYPH_EMPTY && gi.glyph != (0x20 | PANGO_GLYPH_UNKNOWN_FLAG)) {
            // A character no installed font has: an empty box, as a missing
            // glyph is drawn, and no text of hex digits.
            PangoFontMetrics *m = pango_font_get_metrics(font, nullptr);
            const double ascent = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
            pango_font_metrics_unref(m);
            const double w = gi.geometry.width / double(PANGO_SCALE);
            cairo_save(r->cr);
            cairo_set_line_width(r->cr, std::max(0.5, w / 12));
            cairo_rectangle(r->cr, gx + w * 0.1, gy - ascent * 0.75, w * 0.8, ascent * 0.75);
            cairo_stroke(r->cr);
            cairo_restore(r->cr);
        }
        at += gi.geometry.width;
    }
    if (shown.empty())
        return;
    // Within a letter and its marks, glyphs go in the order of their text
    // (right to left in a right-to-left run, as readers turn it round):
    // a mark drawn before the vowel it follows read before it.
    std::vector<size_t> order(shown.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    for (size_t from = 0; from < order.size();) {
        size_t to = from + 1;
        while (to < order.size() && groups[to] >= 0 && groups[to] == groups[from])
            ++to;
        std::stable_sort(order.begin() + static_cast<long>(from), order.begin() + static_cast<long>(to),
                         [&](size_t a, size_t b) { return rtl ? positions[a] > positions[b] : positions[a] < positions[b]; });
        from = to;
    }
    {
        auto reorder = [&](auto &v) {
            auto copy = v;
            for (size_t k = 0; k < order.size(); ++k)
                v[k] = copy[order[k]];
        };
        reorder(shown);
        reorder(ids);
        reorder(shownTexts);
    }
    hb_font_t *hb = pango_font_get_hb_font(font);
    // A PostScript array holds at most 65535 elements; a run longer than
    // any line of a document keeps cairo's names.
    const bool announce = r->announce && texts && shown.size() <= kMaxAnnounced && namesDiffer(hb, ids, shownTexts);
    if (announce)
        placePostScript(r->cr, announcement(shownTexts));
    cairo_set_scaled_font(r->cr, pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font)));
    // Plain glyphs, in the order they stand on the line: cairo shows a run
    // handed over with its clusters in the text's order, right to left for
    // Arabic or Hebrew.
    cairo_show_glyphs(r->cr, shown.data(), static_cast<int>(shown.size()));
    if (announce)
        placePostScript(r->cr, announcement({}));
}

void drawGlyphs(PangoRenderer *renderer, PangoFont *font, PangoGlyphString *glyphs, int x, int y)
{
    showRun(asRenderer(renderer), font, glyphs, x, y, nullptr, false);
}

void drawGlyphItem(PangoRenderer *renderer, const char *text, PangoGlyphItem *item, int x, int y)
{
    const std::vector<GlyphText> texts = glyphTexts(text, item);
    showRun(asRenderer(renderer), item->item->analysis.font, item->glyphs, x, y, text ? &texts : nullptr,
            item->item->analysis.level % 2 != 0);
}

void drawRectangle(PangoRenderer *renderer, PangoRenderPart part, int x, int y, int width, int height)
{
    Renderer *r = asRenderer(renderer);
    setColour(r, part);
    cairo_rectangle(r->cr, r->x + static_cast<double>(x) / PANGO_SCALE, r->y + static_cast<double>(y) / PANGO_SCALE,
                    static_cast<double>(width) / PANGO_SCALE, static_cast<double>(height) / PANGO_SCALE);
    cairo_fill(r->cr);
}

void drawTrapezoid(PangoRenderer *renderer, PangoRenderPart part, double y1, double x11, double x21, double y2,
                   double x12, double x22)
{
    Renderer *r = asRenderer(renderer);
    setColour(r, part);
    cairo_move_to(r->cr, r->x + x11, r->y + y1);
    cairo_line_to(r->cr, r->x + x21, r->y + y1);
    cairo_line_to(r->cr, r->x + x22, r->y + y2);
    cairo_line_to(r->cr, r->x + x12, r->y + y2);
    cairo_close_path(r->cr);
    cairo_fill(r->cr);
}

// A run of blanks that TextLayout shaped is drawn as nothing, except in a
// tagged print: there a reader takes a paragraph's text from its glyphs
// alone, and the words on either side of the run would become one. The
// run's last blank, the one with its width, then becomes a blank glyph of
// the last font drawn, which puts no ink on the page.
void drawShape(PangoRenderer *renderer, PangoAttrShape *attr, int x, int y)
{
    Renderer *r = asRenderer(renderer);
    if (!r->lastFont || attr->logical_rect.width <= 0 || !tags::active(r->cr))
        return;
    hb_codepoint_t blank = 0;
    if (!hb_font_get_nominal_glyph(pango_font_get_hb_font(r->lastFont), ' ', &blank))
        return;
    cairo_glyph_t glyph {blank, r->x + static_cast<double>(x) / PANGO_SCALE, r->y + static_cast<double>(y) / PANGO_SCALE};
    cairo_set_scaled_font(r->cr, pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(r->lastFont)));
    cairo_show_glyphs(r->cr, &glyph, 1);
}

void rendererClassInit(gpointer klass, gpointer)
{
    auto *c = static_cast<PangoRendererClass *>(klass);
    c->draw_glyphs = drawGlyphs;
    c->draw_glyph_item = drawGlyphItem;
    c->draw_rectangle = drawRectangle;
    c->draw_trapezoid = drawTrapezoid;
    // Shaped characters are blanks given a width of their own (TextLayout).
    c->draw_shape = drawShape;
}

GType rendererType()
{
    static const GType type = g_type_register_static_simple(PANGO_TYPE_RENDERER, "TessalGlyphTextRenderer",
                                                            sizeof(RendererClass), rendererClassInit,
                                                            sizeof(Renderer), nullptr, GTypeFlags(0));
    return type;
}

// A renderer drawing onto `cr` at its current point.
class Drawing {
public:
    explicit Drawing(cairo_t *cr) : m_cr(cr)
    {
        m_renderer = static_cast<Renderer *>(g_object_new(rendererType(), nullptr));
        cairo_save(cr);
        m_renderer->cr = cr;
        cairo_get_current_point(cr, &m_renderer->x, &m_renderer->y);
        m_renderer->source = cairo_pattern_reference(cairo_get_source(cr));
        m_renderer->announce = cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_PS;
        m_renderer->lastFont = nullptr;
    }
    ~Drawing()
    {
        cairo_pattern_destroy(m_renderer->source);
        g_object_unref(m_renderer);
        cairo_restore(m_cr);
    }
    Drawing(const Drawing &) = delete;
    Drawing &operator=(const Drawing &) = delete;
    PangoRenderer *renderer() { return &m_renderer->parent; }

private:
    cairo_t *m_cr;
    Renderer *m_renderer;
};

} // namespace

void showLayout(cairo_t *cr, PangoLayout *layout)
{
    Drawing d(cr);
    pango_renderer_draw_layout(d.renderer(), layout, 0, 0);
}

void showLayoutLine(cairo_t *cr, PangoLayoutLine *line)
{
    Drawing d(cr);
    pango_renderer_draw_layout_line(d.renderer(), line, 0, 0);
}

} // namespace pubserver
