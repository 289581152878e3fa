#include "pubserver/quill/Paragraphs.h"

#include "pubserver/Props.h"

#include <glib.h>

#include <iterator>
#include <map>

namespace pubserver::quill {

using Op = DrawCall::Op;

namespace {

constexpr double kEmuPerInch = 914400;

// Whether `c` counts in a paragraph's key: no blanks, controls or line
// ends, which the reading library passes on as calls of their own or drops.
bool keyCharacter(gunichar c)
{
    return !g_unichar_isspace(c) && !g_unichar_iscntrl(c) && c != 0x2028 && c != 0x2029 && c != 0xFFFC;
}

// A paragraph's text as compared: its key characters.
std::string key(const std::string &text)
{
    std::string out;
    const char *p = text.c_str();
    const char *end = p + text.size();
    while (p < end) {
        const gunichar c = g_utf8_get_char_validated(p, end - p);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2))
            break;
        const char *next = g_utf8_next_char(p);
        if (keyCharacter(c))
            out.append(p, next);
        p = next;
    }
    return out;
}

// A text object's paragraphs: the index of each OpenParagraph call and its text.
struct TextObject {
    size_t start = 0; ///< the StartText call
    std::vector<size_t> calls;
    std::vector<std::string> keys;
};

std::vector<TextObject> textObjects(const RecordedPage &page)
{
    std::vector<TextObject> out;
    TextObject *current = nullptr;
    for (size_t i = 0; i < page.calls.size(); ++i) {
        const DrawCall &c = page.calls[i];
        switch (c.op) {
        case Op::StartText:
            out.emplace_back();
            current = &out.back();
            current->start = i;
            break;
        case Op::EndText: current = nullptr; break;
        case Op::OpenParagraph:
        case Op::OpenListElement:
            if (current) {
                current->calls.push_back(i);
                current->keys.emplace_back();
            }
            break;
        case Op::Text:
            if (current && !current->keys.empty())
                current->keys.back() += key(c.text);
            break;
        default: break;
        }
    }
    return out;
}

// How many characters of the key of `text` lie before its UTF-16 unit `units`.
int keyCharactersBefore(const std::string &text, uint32_t units)
{
    int count = 0;
    uint32_t seen = 0;
    const char *p = text.c_str();
    const char *end = p + text.size();
    while (p < end && seen < units) {
        const gunichar c = g_utf8_get_char_validated(p, end - p);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2))
            break;
        count += keyCharacter(c);
        seen += c > 0xFFFF ? 2 : 1;
        p = g_utf8_next_char(p);
    }
    return count;
}

uint32_t utf16Length(const std::string &text)
{
    glong units = 0;
    gunichar2 *u = g_utf8_to_utf16(text.c_str(), static_cast<glong>(text.size()), nullptr, &units, nullptr);
    g_free(u);
    return static_cast<uint32_t>(units);
}

// A link a reader may follow: to a web or mail address. A document's link
// to a file or a script would run something at a click.
bool followable(const std::string &uri)
{
    const std::string lower = [&] {
        std::string l = uri.substr(0, 8);
        for (char &ch : l)
            ch = static_cast<char>(g_ascii_tolower(ch));
        return l;
    }();
    for (const char *scheme : {"http://", "https://", "mailto:", "ftp://"})
        if (lower.rfind(scheme, 0) == 0)
            return uri.find_first_of(std::string("\0\r\n", 3)) == std::string::npos;
    return false;
}

// The hyperlinks of `story`, for each of its paragraphs, as the text
// layout reads them: where each begins, counted in the characters of the
// paragraph's key (so that blanks and controls the reading library passes
// on otherwise do not shift it), and the address. A link's place may be
// the paragraph end before its text: it begins at the first character of
// the key at or after its place.
std::vector<librevenge::RVNGPropertyListVector> storyLinks(const Story &story, const std::vector<Hyperlink> &links)
{
    std::vector<librevenge::RVNGPropertyListVector> out(story.paragraphs.size());
    if (story.paragraphs.empty())
        return out;
    const uint32_t first = story.paragraphs.front().start;
    const uint32_t last = story.paragraphs.back().start + utf16Length(story.paragraphs.back().text);
    for (const Hyperlink &l : links) {
        if (l.at < first || l.at >= last || !followable(l.uri))
            continue;
        for (size_t i = 0; i < story.paragraphs.size(); ++i) {
            const Paragraph &p = story.paragraphs[i];
            const uint32_t end = p.start + utf16Length(p.text);
            if (end <= l.at)
                continue;
            const int before = l.at > p.start ? keyCharactersBefore(p.text, l.at - p.start) : 0;
            if (before >= static_cast<int>(g_utf8_strlen(key(p.text).c_str(), -1)))
                continue; // nothing of the key from there on: the next paragraph's start
            librevenge::RVNGPropertyList link;
            link.insert("tessal:key-offset", before);
            link.insert("xlink:href", l.uri.c_str());
            out[i].append(link);
            break;
        }
    }
    return out;
}

std::string joined(const std::vector<std::string> &keys)
{
    std::string out;
    for (const std::string &k : keys)
        out += k + '\x1f';
    return out;
}

bool symbolFont(const std::string &font)
{
    return g_ascii_strcasecmp(font.c_str(), "Symbol") == 0;
}

bool wingdings(const std::string &font)
{
    return g_ascii_strncasecmp(font.c_str(), "Wingdings", 9) == 0;
}

void insertEmu(librevenge::RVNGPropertyList &p, const char *name, const std::optional<int32_t> &emu)
{
    if (emu && !p[name])
        p.insert(name, *emu / kEmuPerInch);
}

// ODF's numbering formats for the stored numbering types.
const char *numFormat(unsigned numbering)
{
    switch (numbering) {
    case 0: return "1";
    case 1: return "I";
    case 2: return "i";
    case 3: return "A";
    case 4: return "a";
    default: return nullptr;
    }
}

void addList(librevenge::RVNGPropertyList &p, const ParagraphProps &r, const TextStream &text)
{
    const ListMarker &m = *r.list;
    const std::string font = r.markerFont && *r.markerFont < text.fonts.size() ? text.fonts[*r.markerFont] : "";
    if (m.bullet()) {
        if (m.bulletChar == 0)
            return;
        const std::string ch = markerCharacter(m.bulletChar, font);
        if (ch.empty())
            return;
        p.insert("text:bullet-char", ch.c_str());
        // The symbol fonts' characters are drawn from what has them.
        if (!font.empty() && !symbolFont(font) && !wingdings(font))
            p.insert("tessal:marker-font", font.c_str());
        else if (symbolFont(font))
            p.insert("tessal:marker-font", "Symbol");
    } else {
        const char *format = numFormat(m.numbering);
        if (!format)
            return;
        p.insert("style:num-format", format);
        static const char *const prefixes[] = {"", "(", "", "", "", "", "[", "-"};
        static const char *const suffixes[] = {")", ")", ".", ".", "]", ":", "]", "-"};
        const unsigned d = m.delimiter.value_or(2) < 8 ? m.delimiter.value_or(2) : 2;
        p.insert("style:num-prefix", prefixes[d]);
        p.insert("style:num-suffix", suffixes[d]);
        if (r.restartAt)
            p.insert("text:start-value", static_cast<int>(*r.restartAt));
    }
    if (r.markerSize && *r.markerSize > 0)
        p.insert("tessal:marker-size", *r.markerSize / kEmuPerInch);
}

void addSpacing(librevenge::RVNGPropertyList &p, const ParagraphProps &own, const ParagraphProps &r)
{
    insertEmu(p, "fo:margin-top", r.spaceBefore);
    insertEmu(p, "fo:margin-bottom", r.spaceAfter);
    insertEmu(p, "fo:text-indent", r.firstIndent);
    insertEmu(p, "fo:margin-left", r.leftIndent);
    insertEmu(p, "fo:margin-right", r.rightIndent);
    if (r.lineSpacing && !p["fo:line-height"]) {
        const uint32_t v = *r.lineSpacing;
        // Points in eighths of an EMU, or lines in what would be EMUs at 96 pt.
        if (v & 1)
            p.insert("fo:line-height", (v - 1) / 8.0 * 72 / kEmuPerInch, librevenge::RVNG_POINT);
        else if (v & 2)
            p.insert("fo:line-height", (v - 2) / kEmuPerInch * 72 / 96, librevenge::RVNG_PERCENT);
    }
    // The library takes the alignment of the style a paragraph names, and
    // "left" for one that names none; that one has the first style's.
    if (!own.align && !own.style && r.align) {
        switch (*r.align) {
        case 1: p.insert("fo:text-align", "right"); break;
        case 2: p.insert("fo:text-align", "center"); break;
        case 6: p.insert("fo:text-align", "justify"); break;
        default: p.insert("fo:text-align", "left"); break;
        }
    }
}

} // namespace

std::string markerCharacter(unsigned code, const std::string &font)
{
    // Symbol fonts are often stored at their private-use codes.
    if (code >= 0xF020 && code <= 0xF0FF)
        code -= 0xF000;
    struct Map {
        unsigned from;
        gunichar to;
    };
    static const Map symbol[] = {
        {0x2A, 0x2217}, {0xA7, 0x2663}, {0xA8, 0x2666}, {0xA9, 0x2665}, {0xAA, 0x2660}, {0xAE, 0x2192},
        {0xB7, 0x2022}, {0xD8, 0x00AC}, {0xDE, 0x21D2}, {0xE0, 0x25CA}, {0xB0, 0x00B0}, {0xD7, 0x22C5},
    };
    static const Map dings[] = {
        {0x6C, 0x25CF}, {0x6E, 0x25A0}, {0x6F, 0x25A1}, {0x71, 0x2751}, {0x75, 0x25C6}, {0x76, 0x2756},
        {0x77, 0x2B25}, {0xA7, 0x25AA}, {0xA8, 0x25FB}, {0xD8, 0x27A2}, {0xE0, 0x2794}, {0xFC, 0x2713},
        {0xFB, 0x2717}, {0x9F, 0x2022}, {0xA1, 0x25CB}, {0x8C, 0x2780},
    };
    gunichar out = code;
    if (symbolFont(font) || wingdings(font)) {
        const bool sym = symbolFont(font);
        const Map *table = sym ? symbol : dings;
        const size_t n = sym ? std::size(symbol) : std::size(dings);
        out = 0x2022; // a plain bullet for a code not known
        for (size_t i = 0; i < n; ++i)
            if (table[i].from == code)
                out = table[i].to;
    }
    if (out < 0x20 || !g_unichar_validate(out) || g_unichar_iscntrl(out))
        return {};
    char buf[8] = {};
    g_unichar_to_utf8(out, buf);
    return buf;
}

void complete(Recording &rec, const TextStream &text)
{
    if (text.stories.empty())
        return;
    std::map<std::string, size_t> byText; // the first story with that text
    for (size_t i = 0; i < text.stories.size(); ++i) {
        std::vector<std::string> keys;
        for (const Paragraph &p : text.stories[i].paragraphs)
            keys.push_back(key(p.text));
        byText.emplace(joined(keys), i);
    }
    const ParagraphProps none;
    auto completePage = [&](RecordedPage &page) {
        for (const TextObject &t : textObjects(page)) {
            auto found = byText.find(joined(t.keys));
            if (found == byText.end())
                continue;
            const Story &story = text.stories[found->second];
            const std::vector<librevenge::RVNGPropertyListVector> links = storyLinks(story, text.links);
            // Which story a box shows: boxes of one story are one text.
            page.calls[t.start].props.insert("tessal:story", static_cast<int>(found->second));
            if (!story.hyphenate)
                for (size_t call : t.calls)
                    page.calls[call].props.insert("fo:hyphenate", "false");
            for (size_t i = 0; i < t.calls.size() && i < story.paragraphs.size(); ++i) {
                const ParagraphProps &own = story.paragraphs[i].props;
                // A paragraph that names no style has the first one, "Normal".
                const unsigned s = own.style.value_or(0);
                const ParagraphProps r = own.over(s < text.styles.size() ? text.styles[s] : none);
                librevenge::RVNGPropertyList &p = page.calls[t.calls[i]].props;
                addSpacing(p, own, r);
                // A heading is a paragraph of one of the heading styles.
                if (s < text.builtInStyles.size())
                    if (const int level = headingLevel(text.builtInStyles[s]); level > 0)
                        p.insert("tessal:outline-level", level);
                if (r.list && !p["text:bullet-char"] && !p["style:num-format"])
                    addList(p, r, text);
                if (links[i].count() > 0)
                    p.insert("tessal:links", links[i]);
            }
        }
    };
    for (RecordedPage &m : rec.masters)
        completePage(m);
    for (RecordedPage &p : rec.pages)
        completePage(p);
}

} // namespace pubserver::quill
