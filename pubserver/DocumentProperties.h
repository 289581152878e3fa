#pragma once

// The document's own properties (title, author, subject, keywords, dates,
// language) for the PDF's document information. They come from the OLE
// property sets "\005SummaryInformation" and "\005DocumentSummaryInformation",
// read with libgsf, and from the languages libmspub reports for the text.

#include "pubserver/Recording.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

typedef struct _GsfInfile GsfInfile;

namespace pubserver {

/// Properties of one document; an empty text is a property the document
/// does not have (or has in a form we do not trust).
struct DocumentProperties {
    std::string title, author, subject, keywords; ///< UTF-8, at most kMaxPropertyChars characters
    std::string created, modified;                ///< PDF dates, "D:YYYYMMDDHHmmSSZ"
    std::string language;                         ///< a language tag such as "en-AU"

    bool operator==(const DocumentProperties &) const = default;
};

/// Where a text property is cut: far more than any real title or author,
/// far less than a damaged or hostile file may claim.
inline constexpr std::size_t kMaxPropertyChars = 1000;

/// Reads the summary information of the OLE document at `path`. A missing,
/// truncated or unreadable property set gives the properties read before the
/// damage, or none; never an error.
DocumentProperties readDocumentProperties(const std::string &path);

/// The same from the document's bytes in memory.
DocumentProperties readDocumentProperties(const std::vector<unsigned char> &bytes);

/// The same from an open OLE storage.
DocumentProperties readDocumentProperties(GsfInfile *storage);

/// The language most of the document's text is in, as a tag ("en-AU"),
/// from the spans' fo:language and fo:country; empty when no span names one.
std::string mainLanguage(const Recording &rec);

/// Every language the text of `rec` is marked with, as (language, country)
/// pairs of letters only ("en", "AU"; the country may be empty), in order.
std::vector<std::pair<std::string, std::string>> textLanguages(const Recording &rec);

/// `props` with the main language of the text of `rec` where the text names
/// one: the language Publisher marks the text with wins over the property set.
DocumentProperties withTextLanguage(DocumentProperties props, const Recording &rec);

/// True for a well-formed language tag: letters, then subtags of letters and
/// digits joined by "-" ("en", "en-AU", "zh-Hant-TW").
bool isLanguageTag(const std::string &tag);

/// `props` as one text for a pipe, and back. `decodeProperties` refuses a
/// text that was not made by `encodeProperties`.
std::string encodeProperties(const DocumentProperties &props);
bool decodeProperties(const std::string &text, DocumentProperties &props);

/// PostScript that gives Ghostscript's pdfwrite the PDF's document
/// information (a DOCINFO pdfmark with the document's properties and
/// `creator`; `fileName` for a title where the document has none, as a
/// printer driver names a job after its document) and the catalogue's
/// /Lang; harmless on a printer without pdfmark. Every text is a PostScript
/// string that cannot end early.
std::string docInfoPostScript(const DocumentProperties &props, const std::string &creator,
                              const std::string &fileName = {});

/// A PDF text string for `utf8` as PostScript: printable ASCII as a literal
/// string with its delimiters escaped, anything else as UTF-16BE with a byte
/// order mark in hex. Bytes that are not UTF-8, and characters beyond the
/// Basic Multilingual Plane, become U+FFFD.
std::string pdfTextString(const std::string &utf8);

} // namespace pubserver
