#pragma once

// Ghostscript's pdfwrite keeps the marked content of a tagged print but
// writes each property list as a named resource ("/P /R4 BDC"), which the
// PDF standard allows and poppler does not follow: pdfinfo -struct-text and
// the readers built on poppler then find no text in the structure. The
// lists are put back inline ("/P <</MCID 0>> BDC"), as tagging programs
// write them.

#include <qpdf/QPDF.hh>

namespace pdf {

/// Rewrites every page's content with its marked-content property lists
/// inline and drops those resources; what a page paints after its last
/// marked-content sequence (cairo's images of translucent parts) becomes
/// an artifact. Returns how many lists it put inline.
int inlineMarkedContent(QPDF &pdf);

} // namespace pdf
