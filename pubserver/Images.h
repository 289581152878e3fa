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

/// Applies a picture's colour mode from `style`: "greyscale" turns it grey,
/// or, with draw:red, draw:green and draw:blue (the reader's recolour, each
/// a share of full intensity), into tints of that colour from the colour in
/// black to white in white; "mono" turns it black and white. Alpha is kept.
void applyColourMode(cairo_surface_t *img, const librevenge::RVNGPropertyList &style);

/// The pattern that paints `img` on a surface of type `target`. On a
/// PostScript page, which keeps its pictures until it is written, a large
/// picture that packs well is held as an LZ4 block and unpacked each time
/// cairo reads it; JPEG pictures stay surfaces so that their data is copied
/// into the page as it is. The caller destroys the pattern.
cairo_pattern_t *pictureSource(cairo_surface_t *img, cairo_surface_type_t target);

/// Paints `img` stretched to the box x, y, w, h (points).
void paintImage(cairo_t *cr, cairo_surface_t *img, double x, double y, double w, double h);

} // namespace pubserver
