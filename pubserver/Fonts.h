#pragma once

// Font choice: the families Publisher documents name most, each with the
// installed look-alikes to try before fontconfig's own fallback, and the
// fonts a document embeds.

#include "pubserver/Recording.h"

#include <string>
#include <vector>

namespace pubserver {

/// A Pango family list for `family`: the family itself first (a user who has
/// it installed gets it), then look-alikes of the same widths where known.
/// A family drawn with a look-alike of other proportions (`sizeFactor`)
/// gives the look-alike alone when the family is not installed.
std::string familyList(const std::string &family);

/// The size to draw `family` at, as a share of the size the document
/// gives: 1 but for families whose look-alike is the same design at
/// another scale (Laksaman is TH Sarabun enlarged by half), when the
/// family itself is not installed.
double sizeFactor(const std::string &family);

/// Whether fontconfig has `family` itself (or one the document embeds),
/// not a substitute.
bool fontInstalled(const std::string &family);

/// A font's vertical line metrics in ems.
struct FontLineMetrics {
    double ascent = 0, descent = 0, gap = 0;
};

/// The line metrics of `family` as Publisher's users have the font, for
/// families whose font here (the look-alike drawn for it, or another
/// version under the same name) has other ones: its horizontal header, or
/// with `typographic` its typographic metrics, in ems of the size the
/// document gives. False for other families.
bool originalLineMetrics(const std::string &family, bool typographic, FontLineMetrics &out);

/// The document's embedded TrueType/OpenType fonts, made available to
/// fontconfig for this process while the object lives (files in memory,
/// closed by the destructor).
class EmbeddedFonts {
public:
    /// Adds the fonts of `rec`.
    explicit EmbeddedFonts(const Recording &rec);
    ~EmbeddedFonts();
    EmbeddedFonts(const EmbeddedFonts &) = delete;
    EmbeddedFonts &operator=(const EmbeddedFonts &) = delete;
    /// How many fonts fontconfig accepted.
    int count() const { return m_added; }

private:
    std::vector<int> m_files; // each font in a file in memory
    int m_added = 0;
};

} // namespace pubserver
