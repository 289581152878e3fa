#pragma once

// Text of text boxes and table cells: paragraphs of styled spans, laid out
// with Pango inside a box so that the text stays text in the output.

#include "pubserver/Recording.h"
#include "pubserver/TextWrap.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace pubserver {

/// Thrown where laying text out would not end: each layout loop has a
/// bound that only a damaged document (or a fault of ours) can reach.
class LayoutRunaway : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A run of text with one set of character properties.
struct Span {
    librevenge::RVNGPropertyList props;
    std::string text; ///< UTF-8; tabs as '\t', line breaks as U+2028
};

/// A paragraph with its properties (alignment, margins, spacing, tabs).
struct Paragraph {
    librevenge::RVNGPropertyList props;
    std::vector<Span> spans;
    /// A list paragraph's bullet or number, drawn at the first line's start
    /// in its own font; empty text for none.
    Span marker;
    /// The call that opened the paragraph, for its tags; null for text
    /// outside any paragraph.
    const DrawCall *source = nullptr;
};

/// A Pango context for text drawn on `cr`: one unit per point, glyphs
/// neither hinted nor rounded to whole units, so that text breaks and
/// measures the same at every resolution. The caller unrefs it.
PangoContext *createTextContext(cairo_t *cr);

/// Collects the paragraphs of calls[start, end): paragraphs, list elements,
/// spans, text, tabs, spaces, line breaks and page-number fields. List
/// paragraphs (a bullet in "text:bullet-char", or a "style:num-format"
/// with "style:num-prefix", "style:num-suffix" and "text:start-value", on
/// the paragraph or its list level) get their marker; numbers count on
/// through a run of paragraphs of one format.
std::vector<Paragraph> collectParagraphs(const std::vector<DrawCall> &calls, size_t start, size_t end, int pageNumber);

/// List number `n` in the numbering `format`: "1", "I", "i", "A" or "a"
/// (A..Z, then AA..ZZ and so on).
std::string listNumber(const std::string &format, unsigned n);

/// Draws the paragraphs from the top left (x, y) of a column `width` points
/// wide, shifted down for "middle" or "bottom" `valign` within `height`,
/// around the objects of `area` (then line by line; else each paragraph is
/// laid out once). Lines past the column's bottom (overflow) are drawn
/// while their text ends above `pageBottom`.
void drawParagraphs(cairo_t *cr, const std::vector<Paragraph> &paras, double x, double y, double width, double height,
                    const std::string &valign, const WrapArea &area = {},
                    double pageBottom = std::numeric_limits<double>::infinity());

/// Splits `paras` where they stop fitting a column `width` x `height`
/// points: `head` gets what fits (at least one line), `tail` the rest, its
/// first paragraph continued without a new first-line indent.
void splitToFit(cairo_t *cr, const std::vector<Paragraph> &paras, double width, double height,
                std::vector<Paragraph> &head, std::vector<Paragraph> &tail, const WrapArea &area = {});

/// Draws a text object: `box` carries svg:x/y/width/height, paddings,
/// librevenge:rotate, draw:textarea-vertical-align and its columns; its
/// text runs down the columns in turn and flows around the objects of
/// `wraps` in front of it. What overflows the box is shown down to
/// `pageBottom` (the page's bottom edge), as far as it is not turned.
void drawTextBox(cairo_t *cr, const librevenge::RVNGPropertyList &box, const std::vector<Paragraph> &paras,
                 const std::vector<TextWrap> *wraps = nullptr,
                 double pageBottom = std::numeric_limits<double>::infinity());

} // namespace pubserver
