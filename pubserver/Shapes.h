#pragma once

// Geometry and paint of shapes: paths from librevenge's point lists and path
// actions, fills (solid, gradient, picture) and strokes (width, colour,
// dashes, arrow heads).

#include "pubserver/Recording.h"

#include <librevenge/librevenge.h>

#include <cairo.h>

namespace pubserver {

/// Adds the outline under "svg:points" (closed when `close`) to the current path.
void addPoints(cairo_t *cr, const librevenge::RVNGPropertyList &shape, bool close);

/// Adds the path under "svg:d" to the current path. Returns true when the
/// path ends closed (a Z action), so it may be filled.
bool addPathData(cairo_t *cr, const librevenge::RVNGPropertyListVector &d);

/// True for the guide of a WordArt text path as libmspub gives it without
/// its text: two parallel horizontal lines of one length (the top and bottom
/// of the text), which Publisher never draws.
bool isWordArtGuide(const librevenge::RVNGPropertyListVector &d);

/// Adds a rectangle or ellipse from svg:x/y/width/height (or svg:cx/cy/rx/ry).
void addBox(cairo_t *cr, const librevenge::RVNGPropertyList &shape, bool ellipse);

/// A box in points, from its top left to its bottom right.
struct Extents {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

/// The extents of what a drawing call draws, for the calls that draw shapes, pictures
/// and text boxes; false for the others. Paths are measured by cairo on
/// `scratch`, as their arcs reach past their points.
bool callExtents(cairo_t *scratch, const DrawCall &c, Extents &r);

/// Fills the current path (kept) with the style's fill, if any.
void fillPath(cairo_t *cr, const librevenge::RVNGPropertyList &style);

/// Strokes the current path (kept) with the style's line, if any, and draws
/// the arrow heads at the ends of an open path.
void strokePath(cairo_t *cr, const librevenge::RVNGPropertyList &style);

} // namespace pubserver
