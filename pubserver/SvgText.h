#pragma once

// Texts of the SVG made from a metafile. librsvg draws text as outlines, which
// leaves nothing to select or search in the PDF; so the text elements are
// lifted out of the SVG before librsvg draws it and drawn here with Pango.

#include "pubserver/Props.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace pubserver {

/// One text element with the transform of the groups around it.
struct SvgText {
    cairo_matrix_t transform; ///< from the text's own user space to the SVG's
    double x = 0, y = 0;      ///< start of the baseline
    double size = 12;         ///< font size in user units
    std::string family, weight, style, anchor;
    props::Colour colour;
    std::string content; ///< UTF-8, entities decoded
};

/// Removes the text elements from `svg` and returns them. Nothing is taken
/// from an SVG whose root has a viewBox (its user units would need mapping).
std::vector<SvgText> liftSvgTexts(std::string &svg);

/// Draws the texts; `cr`'s transform maps the SVG's user space to the page.
void drawSvgTexts(cairo_t *cr, const std::vector<SvgText> &texts);

} // namespace pubserver
