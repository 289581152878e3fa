#pragma once

// pdfwrite gives a font a ToUnicode map only where its encoding does not
// already say which characters it draws; a font in WinAnsiEncoding gets
// none. An accessible PDF maps every font's codes to Unicode explicitly,
// so those fonts get the map their encoding implies.

#include <qpdf/QPDF.hh>

#include <cstdint>
#include <map>

namespace pdf {

/// The Unicode character of each code `font`'s encoding names (WinAnsi,
/// with its /Differences where they name glyphs by standard or "uniXXXX"
/// names); empty when the encoding is another or a glyph cannot be named.
std::map<int, uint32_t> encodingUnicode(QPDFObjectHandle font);

/// Adds a ToUnicode map to every font of the pages (and their forms) that
/// lacks one and whose encoding names its characters. Returns how many.
int addToUnicodeMaps(QPDF &pdf);

} // namespace pdf
