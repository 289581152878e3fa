#pragma once

// Windows metafiles drawn as vectors: libwmf (WMF) or libemf2svg (EMF)
// turns the metafile into SVG and librsvg draws that with cairo, so shapes
// stay sharp and text stays text in the PostScript.

#include <librevenge/librevenge.h>

#include <cairo.h>

namespace pubserver {

/// True when `data` starts like a WMF (placeable or plain).
bool isWmf(const unsigned char *data, unsigned long size);

/// True when `data` starts like an EMF (header record with its signature).
bool isEmf(const unsigned char *data, unsigned long size);

/// Draws the WMF or EMF stretched to the box x, y, w, h (points). Returns
/// false, drawing nothing, when the data is no metafile that can be played.
bool drawMetafile(cairo_t *cr, const librevenge::RVNGBinaryData &data, double x, double y, double w, double h);

} // namespace pubserver
