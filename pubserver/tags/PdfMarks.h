#pragma once

// The one way our tags reach the print file: pdfmarks built from tokens
// that cannot end early, put into the page's content at the point where
// they are drawn.

#include <cairo.h>

#include <string>
#include <string_view>

namespace pubserver::tags {

/// PostScript for pdfmarks, built token by token: names of letters,
/// digits and "_" only, numbers, text as escaped PDF text strings, and named
/// objects by number. Text from a document reaches the PostScript in no
/// other way, so it can neither end a mark nor run as code.
class PdfMarks {
public:
    /// Text longer than this is cut: far more than an alternative text or a
    /// link needs, far less than a damaged document may claim.
    static constexpr std::size_t kMaxTextChars = 4000;

    PdfMarks &begin() { return raw("["); }
    /// "/name"; characters other than ASCII letters, digits and "_" are left out.
    PdfMarks &name(std::string_view name);
    /// A PDF text string for UTF-8 `utf8`, cut at kMaxTextChars characters.
    PdfMarks &text(const std::string &utf8);
    PdfMarks &integer(long long value);
    PdfMarks &number(double value);
    PdfMarks &boolean(bool value) { return raw(value ? "true" : "false"); }
    /// The named object `{ts<kind><id>}`; `kind` is one of our own letters.
    PdfMarks &object(char kind, int id);
    /// `{PageN}` for the 1-based page `n` of the PDF.
    PdfMarks &page(int n);
    PdfMarks &thisPage() { return raw("{ThisPage}"); }
    PdfMarks &catalog() { return raw("{Catalog}"); }
    PdfMarks &dictBegin() { return raw("<<"); }
    PdfMarks &dictEnd() { return raw(">>"); }
    PdfMarks &arrayBegin() { return raw("["); }
    PdfMarks &arrayEnd() { return raw("]"); }
    /// Ends the mark begun last: "/kind pdfmark" and a line end.
    PdfMarks &end(std::string_view kind);

    /// Coordinates in these marks are the PDF's own (points from the
    /// sheet's bottom left), not the drawing's.
    PdfMarks &inDefaultSpace()
    {
        m_defaultSpace = true;
        return *this;
    }

    const std::string &code() const { return m_code; }
    bool empty() const { return m_code.empty(); }
    bool defaultSpace() const { return m_defaultSpace; }

private:
    PdfMarks &raw(std::string_view token);
    std::string m_code;
    bool m_defaultSpace = false;
};

/// Puts `marks` into the content of the page drawn on `cr` at this point of
/// the drawing; a printer without pdfmark skips them. cairo's PostScript
/// surface takes no PostScript of ours in a page's content but for an
/// embedded EPS picture, which it copies as it stands: the marks go in as a
/// picture one point square at (x, y) of the sheet, painted whatever the
/// clip and transformation. cairo leaves out of its output what lies wholly
/// under a part of the page it has to render as an image (translucent
/// content), and renders content that overlaps other content that way:
/// the square belongs where the page draws nothing.
void emit(cairo_t *cr, const PdfMarks &marks, double x, double y);

} // namespace pubserver::tags
