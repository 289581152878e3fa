#pragma once

// Decoding pictures (PNG, JPEG, BMP, GIF, TIFF, WMF through gdk-pixbuf's
// loaders) into cairo surfaces at their full resolution.

#include <librevenge/librevenge.h>

#include <cairo.h>

#include <string>

namespace pubserver {

/// Decodes `data`; the format is sniffed from the bytes, `mimeType` is the
/// fallback hint. Returns a new surface (the caller destroys it) or nullptr.
/// JPEG data stays attached so that PostScript output embeds it unchanged.
cairo_surface_t *decodeImage(const librevenge::RVNGBinaryData &data, const std::string &mimeType);

/// Paints `img` stretched to the box x, y, w, h (points).
void paintImage(cairo_t *cr, cairo_surface_t *img, double x, double y, double w, double h);

} // namespace pubserver
