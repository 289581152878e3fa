#pragma once

// What a shape's property tables say about its look, with the defaults of
// [MS-ODRAW] for whatever they leave out.

#include "pubserver/officeart/Properties.h"
#include "pubserver/officeart/Shape.h"

namespace pubserver::officeart {

/// Fills in the fill, line, shadow, geometry text, wrap, picture crop,
/// rotation, name and alternative text of `shape` from its tables.
void applyProperties(const ShapeProperties &props, Shape &shape);

/// The shape types that lay out geometry text along a path ("Plain Text"
/// is 136, arches and waves follow up to 175).
bool isTextEffect(uint16_t kind);

} // namespace pubserver::officeart
