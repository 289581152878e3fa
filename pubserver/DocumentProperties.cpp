#include "pubserver/DocumentProperties.h"

#include "pubserver/Props.h"

#include <gsf/gsf.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <memory>

namespace pubserver {

namespace {

template <typename T>
struct GUnref {
    void operator()(T *p) const { g_object_unref(p); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GUnref<T>>;

// Valid UTF-8 (damaged bytes as U+FFFD), without control characters at
// either end, cut to `limit` characters.
std::string cleanText(const char *raw, std::size_t limit)
{
    if (!raw)
        return {};
    gchar *valid = g_utf8_make_valid(raw, -1);
    const gchar *begin = valid;
    while (*begin && static_cast<unsigned char>(*begin) <= 0x20)
        ++begin;
    const glong chars = g_utf8_strlen(begin, -1);
    const gchar *end = g_utf8_offset_to_pointer(begin, std::min<glong>(chars, static_cast<glong>(limit)));
    while (end > begin && static_cast<unsigned char>(end[-1]) <= 0x20)
        --end;
    std::string out(begin, end);
    g_free(valid);
    return out;
}

std::string textProperty(GsfDocMetaData *meta, const char *name)
{
    GsfDocProp *prop = gsf_doc_meta_data_lookup(meta, name);
    const GValue *value = prop ? gsf_doc_prop_get_val(prop) : nullptr;
    if (!value || !G_VALUE_HOLDS_STRING(value))
        return {};
    return cleanText(g_value_get_string(value), kMaxPropertyChars);
}

// libgsf keeps a FILETIME as 32-bit seconds since 1970, so a FILETIME of 0
// (what writers store for "never") arrives as this instant of 2009.
constexpr guint32 kZeroFileTime = static_cast<guint32>(0 - 11644473600ull);

std::string dateProperty(GsfDocMetaData *meta, const char *name)
{
    GsfDocProp *prop = gsf_doc_meta_data_lookup(meta, name);
    const GValue *value = prop ? gsf_doc_prop_get_val(prop) : nullptr;
    if (!value || !VAL_IS_GSF_TIMESTAMP(value))
        return {};
    const auto *stamp = static_cast<const GsfTimestamp *>(g_value_get_boxed(value));
    // Publisher itself is younger than 1985.
    if (!stamp || stamp->timet == kZeroFileTime || stamp->timet < 473385600u)
        return {};
    const std::time_t t = stamp->timet;
    std::tm utc {};
    if (!gmtime_r(&t, &utc))
        return {};
    char text[32];
    std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &utc);
    return text;
}

} // namespace

DocumentProperties readDocumentProperties(GsfInfile *storage)
{
    DocumentProperties props;
    if (!storage)
        return props;
    GPtr<GsfDocMetaData> meta(gsf_doc_meta_data_new());
    for (const char *name : {"\005SummaryInformation", "\005DocumentSummaryInformation"}) {
        GPtr<GsfInput> stream(gsf_infile_child_by_name(storage, name));
        if (!stream)
            continue;
        // libgsf leaves out what it finds damaged (a short section, a string
        // of 64 KiB or more, text its code page cannot convert); the rest is whole.
        if (GError *error = gsf_doc_meta_data_read_from_msole(meta.get(), stream.get()))
            g_error_free(error);
    }
    props.title = textProperty(meta.get(), GSF_META_NAME_TITLE);
    props.author = textProperty(meta.get(), GSF_META_NAME_CREATOR);
    props.subject = textProperty(meta.get(), GSF_META_NAME_SUBJECT);
    props.keywords = textProperty(meta.get(), GSF_META_NAME_KEYWORDS);
    props.created = dateProperty(meta.get(), GSF_META_NAME_DATE_CREATED);
    props.modified = dateProperty(meta.get(), GSF_META_NAME_DATE_MODIFIED);
    if (std::string language = textProperty(meta.get(), GSF_META_NAME_LANGUAGE); isLanguageTag(language))
        props.language = language;
    return props;
}

DocumentProperties readDocumentProperties(const std::string &path)
{
    GError *error = nullptr;
    GPtr<GsfInput> file(gsf_input_stdio_new(path.c_str(), &error));
    if (error)
        g_error_free(error);
    if (!file)
        return {};
    error = nullptr;
    GPtr<GsfInfile> storage(gsf_infile_msole_new(file.get(), &error));
    if (error)
        g_error_free(error);
    return readDocumentProperties(storage.get());
}

DocumentProperties readDocumentProperties(const std::vector<unsigned char> &bytes)
{
    if (bytes.empty())
        return {};
    GPtr<GsfInput> memory(gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE));
    if (!memory)
        return {};
    GError *error = nullptr;
    GPtr<GsfInfile> storage(gsf_infile_msole_new(memory.get(), &error));
    if (error)
        g_error_free(error);
    return readDocumentProperties(storage.get());
}

bool isLanguageTag(const std::string &tag)
{
    if (tag.empty() || tag.size() > 35)
        return false;
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        const std::size_t end = std::min(tag.find('-', start), tag.size());
        const std::size_t length = end - start;
        if (length < (first ? 2 : 1) || length > 8)
            return false;
        for (std::size_t i = start; i < end; ++i) {
            const auto c = static_cast<unsigned char>(tag[i]);
            if (!g_ascii_isalpha(c) && (first || !g_ascii_isdigit(c)))
                return false;
        }
        if (end == tag.size())
            return true;
        start = end + 1;
    }
}

std::string mainLanguage(const Recording &rec)
{
    std::map<std::string, std::size_t> weight;
    auto count = [&](const std::vector<RecordedPage> &pages) {
        for (const RecordedPage &page : pages) {
            std::string current;
            for (const DrawCall &call : page.calls) {
                if (call.op == DrawCall::Op::OpenSpan) {
                    current = props::string(call.props, "fo:language");
                    const std::string country = props::string(call.props, "fo:country");
                    if (!current.empty() && !country.empty())
                        current += "-" + country;
                } else if (call.op == DrawCall::Op::CloseSpan) {
                    current.clear();
                } else if (call.op == DrawCall::Op::Text && !current.empty()) {
                    weight[current] += call.text.size();
                }
            }
        }
    };
    count(rec.pages);
    count(rec.masters);
    std::string best;
    std::size_t most = 0;
    for (const auto &[tag, chars] : weight)
        if (chars > most && isLanguageTag(tag)) {
            best = tag;
            most = chars;
        }
    return best;
}

std::vector<std::pair<std::string, std::string>> textLanguages(const Recording &rec)
{
    auto letters = [](const std::string &s, bool required) {
        if (s.empty())
            return !required;
        if (s.size() > 8)
            return false;
        for (char c : s)
            if (!g_ascii_isalpha(c))
                return false;
        return true;
    };
    std::set<std::pair<std::string, std::string>> found;
    for (const std::vector<RecordedPage> *pages : {&rec.pages, &rec.masters})
        for (const RecordedPage &page : *pages)
            for (const DrawCall &call : page.calls) {
                if (call.op != DrawCall::Op::OpenSpan)
                    continue;
                std::string language = props::string(call.props, "fo:language");
                std::string country = props::string(call.props, "fo:country");
                if (letters(language, true) && letters(country, false))
                    found.emplace(std::move(language), std::move(country));
            }
    return {found.begin(), found.end()};
}

DocumentProperties withTextLanguage(DocumentProperties props, const Recording &rec)
{
    if (std::string language = mainLanguage(rec); !language.empty())
        props.language = std::move(language);
    return props;
}

std::string encodeProperties(const DocumentProperties &p)
{
    std::string out;
    for (const std::string *field : {&p.title, &p.author, &p.subject, &p.keywords, &p.created, &p.modified, &p.language})
        out += std::to_string(field->size()) + ":" + *field;
    return out;
}

bool decodeProperties(const std::string &text, DocumentProperties &p)
{
    DocumentProperties read;
    std::size_t at = 0;
    for (std::string *field : {&read.title, &read.author, &read.subject, &read.keywords, &read.created, &read.modified,
                               &read.language}) {
        const std::size_t colon = text.find(':', at);
        if (colon == std::string::npos || colon == at || colon - at > 7)
            return false;
        std::size_t length = 0;
        for (std::size_t i = at; i < colon; ++i) {
            if (!g_ascii_isdigit(text[i]))
                return false;
            length = length * 10 + static_cast<std::size_t>(text[i] - '0');
        }
        if (length > text.size() - colon - 1)
            return false;
        field->assign(text, colon + 1, length);
        at = colon + 1 + length;
    }
    if (at != text.size())
        return false;
    p = std::move(read);
    return true;
}

std::string pdfTextString(const std::string &utf8)
{
    bool plain = true;
    for (char c : utf8)
        plain = plain && c >= 0x20 && c < 0x7f;
    if (plain) {
        std::string out = "(";
        for (char c : utf8) {
            if (c == '(' || c == ')' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + ")";
    }
    gchar *valid = g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size()));
    std::string out = "<FEFF";
    char hex[5];
    for (const gchar *p = valid; *p; p = g_utf8_next_char(p)) {
        // Ghostscript 10.0 writes a damaged PDF (its XMP copy breaks the
        // cross-reference table) for a surrogate pair: such characters go.
        const gunichar c = g_utf8_get_char(p);
        std::snprintf(hex, sizeof hex, "%04X", c > 0xffff ? 0xfffdu : static_cast<unsigned>(c));
        out += hex;
    }
    g_free(valid);
    return out + ">";
}

std::string docInfoPostScript(const DocumentProperties &props, const std::string &creator, const std::string &fileName)
{
    const std::string &title = props.title.empty() ? fileName : props.title;
    // A printer without pdfmark takes each mark as a cleartomark.
    std::string ps = "/pdfmark where {pop} {userdict /pdfmark /cleartomark load put} ifelse\n[";
    const std::pair<const char *, const std::string *> entries[] = {
        {"/Title", &title},           {"/Author", &props.author},         {"/Subject", &props.subject},
        {"/Keywords", &props.keywords}, {"/CreationDate", &props.created}, {"/ModDate", &props.modified},
        {"/Creator", &creator},
    };
    for (const auto &[key, value] : entries)
        if (!value->empty())
            ps += std::string(" ") + key + " " + pdfTextString(*value) + "\n";
    ps += " /DOCINFO pdfmark\n";
    if (isLanguageTag(props.language))
        ps += "[ {Catalog} << /Lang " + pdfTextString(props.language) + " >> /PUT pdfmark\n";
    return ps;
}

} // namespace pubserver
