#pragma once

// Windows metafiles (WMF) drawn as vectors: libwmf plays the metafile into
// SVG and librsvg draws that with cairo, so shapes stay sharp and text stays
// text in the PostScript.

#include <librevenge/librevenge.h>

#include <cairo.h>

namespace pubserver {

/// True when `data` starts like a WMF (placeable or plain).
bool isWmf(const unsigned char *data, unsigned long size);

/// Draws the WMF stretched to the box x, y, w, h (points). Returns false,
/// drawing nothing, when the metafile cannot be played.
bool drawWmf(cairo_t *cr, const librevenge::RVNGBinaryData &data, double x, double y, double w, double h);

} // namespace pubserver
