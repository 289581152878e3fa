#pragma once

// Tables: a grid of columns and rows at the table's position, each cell with
// its background, borders and paragraphs.

#include "pubserver/Recording.h"

#include <cairo.h>

namespace pubserver {

/// Draws the table whose calls run from calls[start] (StartTable) to
/// calls[end] (EndTable).
void drawTable(cairo_t *cr, const std::vector<DrawCall> &calls, size_t start, size_t end, int pageNumber);

} // namespace pubserver
