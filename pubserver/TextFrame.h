#pragma once

// The geometry of a text box around its text: the area inside its inner
// margins, its columns, where a block of lines sits in a column for the
// box's vertical alignment, and how a story pours through the columns.

#include "pubserver/TextLayout.h"

#include <librevenge/librevenge.h>

#include <string>
#include <vector>

namespace pubserver {

/// A rectangle in points.
struct TextArea {
    double x = 0, y = 0, width = 0, height = 0;
};

/// The box of a text object (svg:x/y/width/height), a box given by a far
/// corner turned into one of positive size.
TextArea textBoxFrame(const librevenge::RVNGPropertyList &box);

/// The columns of a text object inside its paddings, left to right:
/// fo:column-count columns (one when it names none) of equal width with
/// fo:column-gap between them. Never empty; a gap that leaves no room for
/// the columns is narrowed.
std::vector<TextArea> textColumns(const librevenge::RVNGPropertyList &box);

/// How far below an area's top a block of text `block` points high starts
/// for `valign` ("top", "middle" or "bottom") in an area `height` points
/// high. A block taller than the area starts at its top: overflowing text
/// runs out at the bottom, never over the box's top.
double verticalShift(const std::string &valign, double height, double block);

/// What keeps the text of the text object `box` out of its column `area`:
/// the objects of its page's `wraps` in front of it (the box names its own
/// entry in "tessal:wrap-index"); nothing for a turned box or without
/// `wraps`.
WrapArea wrapArea(const librevenge::RVNGPropertyList &box, const std::vector<TextWrap> *wraps, const TextArea &area);

/// Pours `paras` through the columns of `box`, each column taking what
/// fits (at least one line) around the objects of `wraps` in front of the
/// box. Returns one share per column (empty shares for columns the story
/// does not reach); `rest` gets what none can hold.
std::vector<std::vector<Paragraph>> fillColumns(cairo_t *cr, const librevenge::RVNGPropertyList &box,
                                                const std::vector<Paragraph> &paras, std::vector<Paragraph> &rest,
                                                const std::vector<TextWrap> *wraps = nullptr);

} // namespace pubserver
