#pragma once

// The rules of PDF/A-2 (ISO 19005-2) that a program can decide from the
// file alone. No PDF/A validator can be installed on Debian 12, so this
// check is the judge: a conversion keeps its PDF/A identification only when
// it passes, and bench/archival runs it over the corpus.
// docs/archival-check.md lists what it checks and what it cannot.

#include "pdf/AccessibilityCheck.h"

#include <qpdf/QPDF.hh>

#include <map>
#include <string>

namespace pdf {

/// The conformance a PDF/A-2 file claims or is held to.
enum class PdfALevel { B, A };

/// The rules, by name:
///  "identification" the XMP names PDF/A-2 (pdfaid:part 2) with conformance
///                   B or A (the one asked for)
///  "output-intent"  a GTS_PDFA1 output intent with an embedded ICC profile
///                   whose colour count agrees with its /N; every such intent
///                   names the same profile
///  "colour"         no device colour space (resources, images, transparency
///                   groups) other than the output intent's
///  "fonts"          every font is embedded; a simple font's /Widths has one
///                   entry per code from FirstChar to LastChar
///  "encryption"     no /Encrypt
///  "actions"        no JavaScript, Launch, Sound, Movie, ResetForm,
///                   ImportData, Hide, SetOCGState, Rendition, Trans or
///                   GoTo3DView action and no additional actions (/AA)
///  "external"       no stream whose data lies in another file (/F, /FFilter,
///                   /FDecodeParms), no reference XObject, PostScript
///                   XObject or OPI
///  "embedded-files" no embedded files
///  "lzw"            no LZWDecode filter
///  "annotations"    no 3D, Sound, Screen, Movie or FileAttachment annotation;
///                   every annotation but a popup prints and is not hidden;
///                   every one with an area but links and popups has a
///                   normal appearance
///  "metadata"       an XMP packet that is well formed XML, has no bytes or
///                   encoding attribute, uses only the schemas PDF/A-2
///                   predefines or declares, and agrees with every entry of
///                   the document information dictionary; the catalogue's
///                   /Lang is its dc:language
///  "structure"      (A only) the structure conditions of checkAccessible:
///                   tagged, content, ownership, parent-tree, types and fonts
///                   (ToUnicode); a catalogue /Lang, where there is one, is
///                   a language tag
AccessibilityReport checkArchival(QPDF &pdf, PdfALevel level);

/// The properties of an XMP packet: "prefix:name" (by the namespace's
/// usual prefix, whatever the packet calls it) to its value (the first
/// item of a list). `wellFormed` is false when it is no XML.
struct XmpProperties {
    bool wellFormed = false;
    std::string error;
    std::map<std::string, std::string> values;
    std::vector<std::string> namespaces;        ///< every property's namespace
    std::vector<std::string> declaredNamespaces; ///< pdfaSchema:namespaceURI values
    std::vector<std::string> languages;          ///< the items of dc:language
};
XmpProperties readXmp(const std::string &xmp);

/// The PDF's XMP packet, or empty when it has none.
std::string xmpOf(QPDF &pdf);

/// What finishing a PDF/A file found and did.
struct ArchivalOutcome {
    bool identified = false; ///< Ghostscript wrote the PDF/A identification
    bool claims = false;     ///< it passed and keeps its claim
    AccessibilityReport report;
};

/// Finishes the PDF/A file at `path` in place: the XMP gets the catalogue's
/// language, the declaration of the PDF/UA schema where it names one, and
/// for `level` A conformance A; then the file is checked. Written back only
/// when it passes. Returns false, with `error`, when it cannot be read or
/// written.
bool finishArchivalPdf(const std::string &path, PdfALevel level, ArchivalOutcome &outcome, std::string &error);

} // namespace pdf
