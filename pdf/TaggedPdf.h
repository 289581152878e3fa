#pragma once

// The step after Ghostscript for a tagged PDF. pdfwrite writes the
// structure tree our print carries (pdfmarks), but not in every detail the
// way readers need it: the marked content's property lists go inline, fonts
// get the ToUnicode maps their encodings imply, and the PDF claims PDF/UA-1
// in its XMP metadata only when it passes every check of
// pdf/AccessibilityCheck.h. Plain C++ on libqpdf.

#include "pdf/AccessibilityCheck.h"

#include <cstddef>
#include <string>
#include <vector>

namespace pdf {

/// What finishing a PDF found and did.
struct TaggedPdfOutcome {
    bool tagged = false;          ///< it has a structure tree
    bool claimsUniversalAccess = false; ///< it passed every check and says so in its XMP
    AccessibilityReport report;   ///< the checks, after finishing
    std::vector<FigureWithoutAlt> figuresWithoutAlt;
};

/// Finishes the PDF at `path` in place; an encrypted one is opened with
/// `password` (the user password, empty for none) and stays encrypted as
/// it was. Returns false, with `error` saying why, when the file cannot be
/// read or written: a failed write may leave it cut short, so the caller
/// keeps no such file. A PDF without a structure tree is left as it is.
bool finishTaggedPdf(const std::string &path, const std::string &password, TaggedPdfOutcome &outcome,
                     std::string &error);

/// The XMP packet `xmp` with the PDF/UA-1 identification (pdfuaid:part 1)
/// added before its RDF ends; unchanged when it has one or no RDF.
std::string withUniversalAccessId(const std::string &xmp);

/// Writes `size` bytes over the file at `path` (opened again by its name,
/// truncated). False, with `error`, when that fails.
bool writeWholeFile(const std::string &path, const unsigned char *data, size_t size, std::string &error);

} // namespace pdf
