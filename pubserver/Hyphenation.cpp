#include "pubserver/Hyphenation.h"

#include "pubserver/HyphenCache.h"
#include "pubserver/Props.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace pubserver {

namespace {

struct DictFree {
    void operator()(HyphenDict *d) const { freeHyphenDictionary(d); }
};

std::mutex g_mutex;
std::string g_folder = "/usr/share/hyphen";
std::string g_cacheFolder = defaultHyphenCacheFolder();
bool g_cacheWritable = true;
std::map<std::string, std::unique_ptr<HyphenDict, DictFree>> g_dicts; // by "en_US"; null for none

bool isFile(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The dictionary files for the language, most special first:
// "hyph_en_US.dic", then "hyph_en.dic"; none for a name that is not plain
// letters (names come from the document: only letters reach the file
// system). `key` gets the name the language is known by.
std::vector<std::string> dictionaryFiles(const std::string &language, const std::string &country, std::string &key)
{
    // Names come from the document: only letters reach the file system.
    auto plain = [](const std::string &s) {
        if (s.empty() || s.size() > 8)
            return false;
        for (char c : s)
            if (!g_ascii_isalpha(c))
                return false;
        return true;
    };
    if (!plain(language) || (!country.empty() && !plain(country)))
        return {};
    gchar *l = g_ascii_strdown(language.c_str(), -1);
    gchar *c = g_ascii_strup(country.c_str(), -1);
    key = country.empty() ? std::string(l) : std::string(l) + "_" + c;
    const std::string base = l;
    g_free(l);
    g_free(c);
    std::vector<std::string> files;
    for (const std::string &candidate : {key, base}) {
        const std::string path = g_folder + "/hyph_" + candidate + ".dic";
        if (isFile(path))
            files.push_back(path);
    }
    return files;
}

// The dictionary for the language, loaded once. The caller holds the mutex.
HyphenDict *dictionary(const std::string &language, const std::string &country)
{
    std::string name;
    const std::vector<std::string> files = dictionaryFiles(language, country, name);
    if (name.empty())
        return nullptr;
    auto found = g_dicts.find(name);
    if (found != g_dicts.end())
        return found->second.get();
    HyphenDict *dict = nullptr;
    for (const std::string &path : files)
        if ((dict = g_cacheWritable ? loadHyphenDictionary(path, g_cacheFolder)
                                    : loadHyphenDictionaryReadOnly(path, g_cacheFolder)))
            break;
    g_dicts[name].reset(dict);
    return dict;
}

} // namespace

void setHyphenationFolder(const std::string &folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_folder = folder;
    g_dicts.clear();
}

void setHyphenationCacheFolder(const std::string &folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_cacheFolder = folder;
    g_dicts.clear();
}

int readOnlyHyphenationCache()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_cacheWritable = false;
    const int folder = openHyphenCacheFolder(g_cacheFolder);
    readHyphenCacheThrough(folder);
    return folder;
}

void prepareHyphenation(const std::string &language, const std::string &country)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string name;
    for (const std::string &path : dictionaryFiles(language, country, name))
        if (ensureHyphenCache(path, g_cacheFolder))
            return;
}

std::vector<size_t> hyphenationPoints(const std::string &word, const std::string &language, const std::string &country)
{
    std::vector<size_t> out;
    const glong chars = g_utf8_strlen(word.c_str(), static_cast<gssize>(word.size()));
    if (chars < 5 || chars > 60 || !g_utf8_validate(word.c_str(), static_cast<gssize>(word.size()), nullptr))
        return out;
    std::lock_guard<std::mutex> lock(g_mutex);
    HyphenDict *dict = dictionary(language, country);
    if (!dict)
        return out;
    gchar *lower = g_utf8_strdown(word.c_str(), static_cast<gssize>(word.size()));
    std::string probe = lower;
    g_free(lower);
    // Lowering may change a word's length in characters (rare letters): then leave it whole.
    if (g_utf8_strlen(probe.c_str(), -1) != chars)
        return out;
    if (!dict->utf8) {
        gchar *converted = g_convert(probe.c_str(), -1, dict->cset, "UTF-8", nullptr, nullptr, nullptr);
        if (!converted)
            return out;
        probe = converted;
        g_free(converted);
        if (static_cast<glong>(probe.size()) != chars)
            return out;
    }
    std::vector<char> hyphens(probe.size() + 5, 0);
    char **rep = nullptr;
    int *pos = nullptr;
    int *cut = nullptr;
    const int failed = hnj_hyphen_hyphenate3(dict, probe.c_str(), static_cast<int>(probe.size()), hyphens.data(),
                                             nullptr, &rep, &pos, &cut, 2, 3, 2, 2);
    if (!failed) {
        // hyphens[i] odd: a break after character i. Points that change the
        // spelling (rep) are left out: the text must stay as written.
        const char *p = word.c_str();
        for (glong i = 0; i + 1 < chars; ++i) {
            p = g_utf8_next_char(p);
            if ((hyphens[i] & 1) && !(rep && rep[i]))
                out.push_back(static_cast<size_t>(p - word.c_str()));
        }
    }
    if (rep) {
        for (size_t i = 0; i < probe.size(); ++i)
            std::free(rep[i]);
        std::free(rep);
    }
    std::free(pos);
    std::free(cut);
    return out;
}

std::string insertSoftHyphens(const std::string &text, const std::string &language, const std::string &country,
                              std::vector<size_t> &inserted)
{
    inserted.clear();
    if (!g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr))
        return text;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    const char *p = text.c_str();
    const char *end = p + text.size();
    while (p < end) {
        // A word: what lies between blanks and line ends.
        const char *start = p;
        while (p < end && !g_unichar_isspace(g_utf8_get_char(p)) && g_utf8_get_char(p) != 0x2028)
            p = g_utf8_next_char(p);
        // Leading and trailing punctuation ("(word),") is not part of it.
        const char *a = start, *b = p;
        while (a < b && !g_unichar_isalpha(g_utf8_get_char(a)))
            a = g_utf8_next_char(a);
        while (b > a && !g_unichar_isalpha(g_utf8_get_char(g_utf8_prev_char(b))))
            b = g_utf8_prev_char(b);
        bool letters = a < b;
        for (const char *q = a; q < b && letters; q = g_utf8_next_char(q))
            letters = g_unichar_isalpha(g_utf8_get_char(q));
        out.append(start, a);
        if (letters) {
            const std::string word(a, b);
            size_t from = 0;
            for (size_t point : hyphenationPoints(word, language, country)) {
                out.append(word, from, point - from);
                inserted.push_back(out.size());
                out += "\u00AD";
                from = point;
            }
            out.append(word, from, std::string::npos);
        } else {
            out.append(a, b);
        }
        out.append(b, p);
        // The blanks after it.
        while (p < end && (g_unichar_isspace(g_utf8_get_char(p)) || g_utf8_get_char(p) == 0x2028)) {
            const char *next = g_utf8_next_char(p);
            out.append(p, next);
            p = next;
        }
    }
    return out;
}

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// Turns the soft hyphen at `at` into a combining grapheme joiner, two bytes
// as well, which draws nothing and allows no break, so every index stays.
// The joiner stays in the word's font: a fallback font for it would bring
// its own, taller line.
void keepWhole(std::string &text, size_t at, PangoAttrList *attrs)
{
    text.replace(at, 2, "\u034F");
    PangoAttribute *a = pango_attr_fallback_new(FALSE);
    a->start_index = static_cast<guint>(at);
    a->end_index = static_cast<guint>(at + 2);
    pango_attr_list_insert(attrs, a);
}

} // namespace

// Takes back the hyphenation of each line-end word that starts within the
// zone: that word goes to the next line whole, as Publisher sets it. The
// soft hyphens of such a word become combining grapheme joiners, two bytes
// as well, which draw nothing and allow no break, so every index stays.
void applyHyphenationZone(PangoLayout *layout, std::string &text, double width, double indent, double zone)
{
    auto endsHyphenated = [&](int i) {
        PangoLayoutLine *line = pango_layout_get_line_readonly(layout, i);
        const size_t end = static_cast<size_t>(line->start_index + line->length);
        return end >= 2 && end <= text.size() && text.compare(end - 2, 2, "\u00AD") == 0;
    };
    bool any = false;
    for (int i = 0; i + 1 < pango_layout_get_line_count(layout) && !any; ++i)
        any = endsHyphenated(i);
    if (!any)
        return;
    const bool justified = pango_layout_get_justify(layout);
    if (justified) // the natural widths decide, not the stretched ones
        pango_layout_set_justify(layout, FALSE);
    for (int i = 0; i + 1 < pango_layout_get_line_count(layout); ++i) {
        PangoLayoutLine *line = pango_layout_get_line_readonly(layout, i);
        const size_t end = static_cast<size_t>(line->start_index + line->length);
        if (end < 2 || end > text.size() || text.compare(end - 2, 2, "\u00AD") != 0)
            continue;
        size_t word = end - 2;
        while (word > static_cast<size_t>(line->start_index) && !blank(text[word - 1]))
            --word;
        int x = 0;
        pango_layout_line_index_to_x(line, static_cast<int>(word), FALSE, &x);
        const double room = width - (i == 0 ? std::max(indent, 0.0) : std::max(-indent, 0.0)) - x / double(PANGO_SCALE);
        if (word == static_cast<size_t>(line->start_index) || room > zone)
            continue;
        PangoAttrList *attrs = pango_attr_list_copy(pango_layout_get_attributes(layout));
        if (!attrs)
            attrs = pango_attr_list_new();
        for (size_t k = word; k + 1 < text.size() && !blank(text[k]); ++k)
            if (text.compare(k, 2, "\u00AD") == 0)
                keepWhole(text, k, attrs);
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
        --i; // this line again: it may now end elsewhere
    }
    if (justified)
        pango_layout_set_justify(layout, TRUE);
}

// A word wider than its line is broken where room runs out; Pango would
// draw a hyphen there, which no dictionary put. Its dictionary points go
// too: a line ending early at one would only add a line to the word.
void plainForcedBreaks(PangoLayout *layout, std::string &text)
{
    std::vector<size_t> done; // the words made plain
    for (int i = 0; i + 1 < pango_layout_get_line_count(layout) && done.size() < 256; ++i) {
        PangoLayoutLine *line = pango_layout_get_line_readonly(layout, i);
        const size_t end = static_cast<size_t>(line->start_index + line->length);
        if (end < 1 || end >= text.size() || blank(text[end - 1]) || blank(text[end]))
            continue;
        if (end >= 2 && text.compare(end - 2, 2, "\u00AD") == 0)
            continue; // a dictionary point
        int count = 0;
        const PangoLogAttr *attrs = pango_layout_get_log_attrs_readonly(layout, &count);
        const glong at = g_utf8_pointer_to_offset(text.c_str(), text.c_str() + end);
        if (at >= count || attrs[at].is_line_break)
            continue; // a break the text allows, after a hyphen or a dash
        size_t from = end, to = end;
        while (from > 0 && !blank(text[from - 1]))
            --from;
        while (to < text.size() && !blank(text[to]))
            ++to;
        if (std::find(done.begin(), done.end(), from) != done.end())
            continue;
        done.push_back(from);
        // The word's own "insert hyphens" goes; the span's "none" is left.
        PangoAttrList *list = pango_attr_list_copy(pango_layout_get_attributes(layout));
        if (!list)
            list = pango_attr_list_new();
        for (size_t k = from; k + 1 < to; ++k)
            if (text.compare(k, 2, "\u00AD") == 0)
                keepWhole(text, k, list);
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
        std::pair<guint, guint> word {static_cast<guint>(from), static_cast<guint>(to)};
        PangoAttrList *gone = pango_attr_list_filter(
            list,
            [](PangoAttribute *a, gpointer data) -> gboolean {
                const auto *w = static_cast<std::pair<guint, guint> *>(data);
                return a->klass->type == PANGO_ATTR_INSERT_HYPHENS && reinterpret_cast<PangoAttrInt *>(a)->value
                       && a->start_index >= w->first && a->end_index <= w->second;
            },
            &word);
        if (gone)
            pango_attr_list_unref(gone);
        pango_layout_set_attributes(layout, list);
        pango_attr_list_unref(list);
        i = -1; // the word's earlier lines change too
    }
}

// Puts a real hyphen where a line ends at a soft hyphen and takes the
// other soft hyphens and joiners out. The hyphen Pango draws at a soft
// hyphen carries the soft hyphen as its text, which the PDF's text then
// lacks; a hyphen of the text is found as one. Breaking after the hyphen
// gives the same lines. `hyphens` gets where the hyphens were put.
bool settleHyphens(PangoLayout *layout, std::string &text, std::vector<size_t> &hyphens)
{
    std::vector<size_t> broken;
    for (int i = 0; i + 1 < pango_layout_get_line_count(layout); ++i) {
        PangoLayoutLine *line = pango_layout_get_line_readonly(layout, i);
        const size_t end = static_cast<size_t>(line->start_index + line->length);
        if (end >= 2 && end <= text.size() && text.compare(end - 2, 2, "\u00AD") == 0)
            broken.push_back(end - 2);
    }
    // Soft hyphens and joiners where no line breaks draw nothing and leave
    // the text as it is: the layout stays as it is.
    if (broken.empty())
        return false;
    PangoAttrList *attrs = pango_attr_list_copy(pango_layout_get_attributes(layout));
    std::string out;
    out.reserve(text.size());
    size_t removed = 0; // bytes fewer in `out` than in `text` so far
    for (size_t k = 0; k < text.size();) {
        const bool soft = text.compare(k, 2, "\u00AD") == 0, joiner = text.compare(k, 2, "\u034F") == 0;
        if (!soft && !joiner) {
            out += text[k++];
            continue;
        }
        const bool hyphen = soft && std::binary_search(broken.begin(), broken.end(), k);
        if (hyphen) {
            hyphens.push_back(out.size());
            out += '-';
        }
        pango_attr_list_update(attrs, static_cast<int>(k - removed), 2, hyphen ? 1 : 0);
        removed += hyphen ? 1 : 2;
        k += 2;
    }
    text = std::move(out);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    return true;
}


namespace {

// Calls `paragraph(open, spans, words)` for each paragraph of the document
// with its texts' sizes and characters and how many words it has.
template <typename F> void eachParagraph(std::vector<RecordedPage> &pages, F paragraph)
{
    for (RecordedPage &page : pages) {
        std::vector<DrawCall> &calls = page.calls;
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].op != DrawCall::Op::OpenParagraph && calls[i].op != DrawCall::Op::OpenListElement)
                continue;
            std::vector<std::pair<double, size_t>> spans; // size, characters
            size_t words = 0;
            double size = 0;
            size_t j = i + 1;
            for (; j < calls.size() && calls[j].op != DrawCall::Op::CloseParagraph
                   && calls[j].op != DrawCall::Op::CloseListElement && calls[j].op != DrawCall::Op::EndText;
                 ++j) {
                if (calls[j].op == DrawCall::Op::OpenSpan)
                    size = props::length(calls[j].props, "fo:font-size", 0);
                else if (calls[j].op == DrawCall::Op::Text) {
                    const std::string &t = calls[j].text;
                    spans.emplace_back(size, static_cast<size_t>(g_utf8_strlen(t.c_str(), -1)));
                    for (size_t k = 0; k < t.size(); ++k)
                        words += static_cast<unsigned char>(t[k]) > ' ' && (k == 0 || static_cast<unsigned char>(t[k - 1]) <= ' ');
                } else if (calls[j].op == DrawCall::Op::Space || calls[j].op == DrawCall::Op::Tab) {
                    spans.emplace_back(size, 0);
                }
            }
            paragraph(calls[i], spans, words);
            i = j;
        }
    }
}

constexpr double kHeadingScale = 1.3;
constexpr size_t kHeadingWords = 12;

} // namespace

double bodyTextSize(const Recording &rec)
{
    std::map<long, size_t> characters; // by size in hundredths of a point
    auto count = [&](const DrawCall &, const std::vector<std::pair<double, size_t>> &spans, size_t) {
        for (auto [size, n] : spans)
            if (size > 0)
                characters[std::lround(size * 100)] += n;
    };
    eachParagraph(const_cast<Recording &>(rec).pages, count);
    long best = 0;
    size_t most = 0;
    for (auto [size, n] : characters)
        if (n > most) {
            most = n;
            best = size;
        }
    return best / 100.0;
}

void keepHeadingsWhole(Recording &rec)
{
    const double body = bodyTextSize(rec);
    if (body <= 0)
        return;
    // A heading is short and clearly larger: a brochure's 8 pt captions may
    // outnumber the letters of its 10 pt body text, which Publisher
    // hyphenates.
    auto mark = [&](DrawCall &open, const std::vector<std::pair<double, size_t>> &spans, size_t words) {
        bool any = false, larger = true;
        for (auto [size, n] : spans) {
            if (n == 0)
                continue;
            any = true;
            larger = larger && size >= body * kHeadingScale;
        }
        if (any && larger && words <= kHeadingWords)
            open.props.insert("fo:hyphenate", "false");
    };
    eachParagraph(rec.pages, mark);
    eachParagraph(rec.masters, mark);
}

} // namespace pubserver
