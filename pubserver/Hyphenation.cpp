#include "pubserver/Hyphenation.h"

#include <glib.h>
#include <hyphen.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace pubserver {

namespace {

struct DictFree {
    void operator()(HyphenDict *d) const { hnj_hyphen_free(d); }
};

std::mutex g_mutex;
std::string g_folder = "/usr/share/hyphen";
std::map<std::string, std::unique_ptr<HyphenDict, DictFree>> g_dicts; // by "en_US"; null for none

bool isFile(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The dictionary for the language, loaded once: "hyph_en_US.dic", else
// "hyph_en.dic". The caller holds the mutex.
HyphenDict *dictionary(const std::string &language, const std::string &country)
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
        return nullptr;
    gchar *l = g_ascii_strdown(language.c_str(), -1);
    gchar *c = g_ascii_strup(country.c_str(), -1);
    const std::string name = country.empty() ? std::string(l) : std::string(l) + "_" + c;
    const std::string base = l;
    g_free(l);
    g_free(c);
    auto found = g_dicts.find(name);
    if (found != g_dicts.end())
        return found->second.get();
    HyphenDict *dict = nullptr;
    for (const std::string &candidate : {name, base}) {
        const std::string path = g_folder + "/hyph_" + candidate + ".dic";
        if (isFile(path) && (dict = hnj_hyphen_load(path.c_str())))
            break;
    }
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

} // namespace pubserver
