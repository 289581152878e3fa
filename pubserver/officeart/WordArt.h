#pragma once

// WordArt: geometry text laid out in its shape's box as Publisher lays out
// its "Plain Text" shape, each line stretched to the box's width and an
// equal share of its height, drawn as real text (searchable in the PDF) with
// its fill, outline and shadow.

#include "pubserver/Recording.h"
#include "pubserver/officeart/Colours.h"
#include "pubserver/officeart/Shape.h"

#include <cairo.h>

namespace pubserver::officeart {

/// The drawing call for `shape`'s geometry text on a page of `pageWidth` x
/// `pageHeight` points: box, turn and mirroring, font, fill, outline and
/// shadow as properties, the lines in the call's text.
DrawCall wordArtCall(const Shape &shape, const Scheme &scheme, double pageWidth, double pageHeight);

/// The fill and line of `shape` as a drawing style (draw:fill, svg:stroke-*
/// and the like); pictures, textures and patterns in their fill colour.
librevenge::RVNGPropertyList shapeStyle(const Shape &shape, const Scheme &scheme);

/// Draws a call made by wordArtCall onto `cr`.
void drawWordArt(cairo_t *cr, const DrawCall &call);

} // namespace pubserver::officeart
