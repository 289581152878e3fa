#pragma once

// Our own PostScript in the print file, at a place of the drawing we choose.

#include <cairo.h>

#include <string>

namespace pubserver {

/// Puts `code` into the page that `cr` draws on a PostScript surface, at
/// this point of the drawing: cairo copies the data of an EPS picture into
/// the page as it stands (inside a save and restore of its own), so nothing
/// of cairo's output is ever searched for a place to put it. The one-pixel
/// carrier lies at (`x`, `y`) in device space, whatever the current matrix
/// and clip. Text from a document or a file name must reach `code` only as
/// a PostScript string that cannot end early (pdfTextString). On other
/// surfaces nothing is drawn.
void placePostScript(cairo_t *cr, const std::string &code, double x = 0, double y = 0);

} // namespace pubserver
