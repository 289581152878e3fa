#pragma once

// The conditions of an accessible PDF (PDF/UA-1, ISO 14289-1) that a
// program can decide from the file alone. No PDF/UA validator can be
// installed on Debian 12, so this check is the judge: a conversion claims
// PDF/UA-1 only when it passes, and bench/accessibility runs it over the
// corpus. docs/accessibility.md lists what it checks and what it cannot.

#include <qpdf/QPDF.hh>

#include <string>
#include <vector>

namespace pdf {

/// One broken condition: which rule, and where.
struct Finding {
    std::string rule;   ///< one of the rule names of checkAccessible
    std::string detail; ///< what and where, for a person
};

struct AccessibilityReport {
    std::vector<Finding> findings;
    bool passed() const { return findings.empty(); }
    /// The findings of one rule.
    std::vector<Finding> of(const std::string &rule) const;
};

/// The rules, by name:
///  "tagged"       MarkInfo /Marked true and a structure tree whose root has one kid
///  "content"      every painting operator of a page lies in marked content that a
///                 structure element owns (an MCID) or in an artifact; nothing
///                 tagged nests in another tagged sequence
///  "ownership"    every MCID of the content is owned by exactly one element, and
///                 every one the tree names is in the content
///  "parent-tree"  each page with marked content has StructParents, and the
///                 parent tree maps every MCID (and every annotation's
///                 StructParent) to the element that owns it
///  "types"        every structure type is a standard one or role-mapped to one
///  "headings"     numbered headings start at H1 and never skip a level
///  "figures"      every Figure has /Alt or /ActualText
///  "tables"       Table > TR (or THead/TBody/TFoot > TR) > TH/TD, rows of equal width
///  "lists"        L > LI (or L), LI > Lbl/LBody
///  "annotations"  every annotation but popups is tagged (an OBJR in an element,
///                 a Link annotation in a Link element) and a Link has /Contents;
///                 pages with annotations have /Tabs /S
///  "language"     the catalogue's /Lang is a language tag
///  "title"        dc:title in the XMP metadata and DisplayDocTitle true
///  "fonts"        every font is embedded (Type 3 fonts are their own programs)
///                 and has a ToUnicode map
///  "security"     an encrypted PDF lets assistive technology extract its content
AccessibilityReport checkAccessible(QPDF &pdf);

/// The Figures without /Alt or /ActualText: their page (its number in the
/// document where the PDF's page labels give one, else the PDF's 1-based
/// page; 0 when unknown) and their title (/T, the drawing's name for them).
struct FigureWithoutAlt {
    int page = 0;
    std::string title;
};
std::vector<FigureWithoutAlt> figuresWithoutAlt(QPDF &pdf);

} // namespace pdf
