#include "pubserver/Images.h"

#include "pubserver/Metafile.h"
#include "pubserver/Props.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace pubserver {

namespace {

bool isJpeg(const unsigned char *p, unsigned long n)
{
    return n >= 3 && p[0] == 0xff && p[1] == 0xd8 && p[2] == 0xff;
}

// Vector pictures are drawn at a size fit for print rather than their
// nominal one; any picture is held to a size that fits in memory.
constexpr double kVectorLongest = 2400;
constexpr double kMaxPixels = 40e6;

void fitSize(GdkPixbufLoader *loader, int width, int height, gpointer vector)
{
    if (width <= 0 || height <= 0)
        return;
    double scale = 1;
    if (vector)
        scale = std::min(kVectorLongest / std::max(width, height), 16.0);
    const double pixels = static_cast<double>(width) * height * scale * scale;
    if (pixels > kMaxPixels)
        scale *= std::sqrt(kMaxPixels / pixels);
    if (scale != 1)
        gdk_pixbuf_loader_set_size(loader, std::max(1, static_cast<int>(width * scale)),
                                   std::max(1, static_cast<int>(height * scale)));
}

GdkPixbuf *load(const unsigned char *p, unsigned long n, const char *mime)
{
    GError *err = nullptr;
    GdkPixbufLoader *loader = mime ? gdk_pixbuf_loader_new_with_mime_type(mime, &err) : gdk_pixbuf_loader_new();
    if (!loader) {
        g_clear_error(&err);
        return nullptr;
    }
    const bool vector = mime && std::strcmp(mime, "image/x-wmf") == 0;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(fitSize), vector ? loader : nullptr);
    GdkPixbuf *pixbuf = nullptr;
    if (gdk_pixbuf_loader_write(loader, p, n, &err) && gdk_pixbuf_loader_close(loader, &err)) {
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        if (pixbuf)
            g_object_ref(pixbuf);
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_clear_error(&err);
    g_object_unref(loader);
    return pixbuf;
}

cairo_surface_t *toSurface(GdkPixbuf *pixbuf)
{
    const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const guchar *src = gdk_pixbuf_read_pixels(pixbuf);
    cairo_surface_t *s = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char *dst = cairo_image_surface_get_data(s);
    const int dstride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        const guchar *in = src + static_cast<size_t>(y) * stride;
        auto *out = reinterpret_cast<uint32_t *>(dst + static_cast<size_t>(y) * dstride);
        if (!alpha) {
            for (int x = 0; x < w; ++x, in += channels)
                out[x] = 0xff000000u | (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
            continue;
        }
        for (int x = 0; x < w; ++x, in += channels) {
            const uint32_t a = in[3];
            const uint32_t r = in[0] * a / 255, g = in[1] * a / 255, b = in[2] * a / 255;
            out[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

} // namespace

cairo_surface_t *decodeImage(const librevenge::RVNGBinaryData &data, const std::string &mimeType)
{
    const unsigned char *p = data.getDataBuffer();
    const unsigned long n = data.size();
    if (!p || n == 0)
        return nullptr;
    GdkPixbuf *pixbuf = nullptr;
    if (isWmf(p, n))
        pixbuf = load(p, n, "image/x-wmf");
    if (!pixbuf)
        pixbuf = load(p, n, nullptr);
    if (!pixbuf && !mimeType.empty())
        pixbuf = load(p, n, mimeType.c_str());
    if (!pixbuf)
        return nullptr;
    cairo_surface_t *s = toSurface(pixbuf);
    g_object_unref(pixbuf);
    if (s && isJpeg(p, n)) {
        auto *copy = static_cast<unsigned char *>(g_memdup2(p, n));
        cairo_surface_set_mime_data(s, CAIRO_MIME_TYPE_JPEG, copy, n, g_free, copy);
    }
    return s;
}

void applyColourMode(cairo_surface_t *img, const librevenge::RVNGPropertyList &style)
{
    const std::string mode = props::string(style, "draw:color-mode");
    if (mode != "greyscale" && mode != "mono")
        return;
    if (!img || cairo_surface_get_type(img) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    const bool mono = mode == "mono";
    const bool recolour = !mono && props::has(style, "draw:red") && props::has(style, "draw:green")
                       && props::has(style, "draw:blue");
    auto share = [&](const char *key) { return std::clamp(props::number(style, key, 0), 0.0, 1.0); };
    const double tint[3] = {recolour ? share("draw:red") : 0, recolour ? share("draw:green") : 0,
                            recolour ? share("draw:blue") : 0};
    cairo_surface_flush(img);
    const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
    const int stride = cairo_image_surface_get_stride(img);
    const bool alpha = cairo_image_surface_get_format(img) == CAIRO_FORMAT_ARGB32;
    unsigned char *data = cairo_image_surface_get_data(img);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t px = row[x];
            const uint32_t a = alpha ? px >> 24 : 255;
            if (a == 0)
                continue;
            // Channels are premultiplied by alpha.
            const double r = ((px >> 16) & 0xff) / double(a), g = ((px >> 8) & 0xff) / double(a),
                         b = (px & 0xff) / double(a);
            double lum = std::clamp(0.299 * r + 0.587 * g + 0.114 * b, 0.0, 1.0);
            if (mono)
                lum = lum < 0.5 ? 0 : 1;
            uint32_t out[3];
            for (int c = 0; c < 3; ++c) {
                const double v = recolour ? tint[c] + (1 - tint[c]) * lum : lum;
                out[c] = static_cast<uint32_t>(std::lround(v * a));
            }
            row[x] = (a << 24) | (out[0] << 16) | (out[1] << 8) | out[2];
        }
    }
    cairo_surface_mark_dirty(img);
    // The original JPEG no longer shows what is drawn.
    cairo_surface_set_mime_data(img, CAIRO_MIME_TYPE_JPEG, nullptr, 0, nullptr, nullptr);
}

void paintImage(cairo_t *cr, cairo_surface_t *img, double x, double y, double w, double h)
{
    const int iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
    if (iw <= 0 || ih <= 0 || w <= 0 || h <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / iw, h / ih);
    cairo_set_source_surface(cr, img, 0, 0);
    // Padding keeps a scaled picture's edges from fading into the
    // transparency around it where pixels are drawn. PostScript has no
    // such fading, and there cairo would pad the picture into a new image
    // one to three pixels larger, losing the JPEG it could copy as it is.
    if (cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_PS)
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

} // namespace pubserver
