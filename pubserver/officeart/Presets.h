#pragma once

// Preset shapes the reading library has no geometry for, drawn from the
// drawing stream: the wedge callouts (speech bubbles) and the arrow
// callouts ([MS-ODRAW] 2.4.24 MSOSPT: 61 to 63, 77 to 80), with their
// adjust values.

#include "pubserver/officeart/Shape.h"

#include <librevenge/librevenge.h>

namespace pubserver::officeart {

/// Whether `kind` is one of the presets drawn here.
bool drawnHere(uint16_t kind);

/// The outline of `shape` as path actions ("svg:d", in points) for a box
/// at (x, y) of `width` x `height` points, turned and mirrored as the shape
/// is; false for a kind not drawn here.
bool presetOutline(const Shape &shape, double x, double y, double width, double height,
                   librevenge::RVNGPropertyListVector &out);

} // namespace pubserver::officeart
