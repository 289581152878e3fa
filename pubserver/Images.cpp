#include "pubserver/Images.h"

#include "pubserver/Metafile.h"
#include "pubserver/Props.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <lz4.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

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

// The size a JPEG's frame header declares, from its first SOF segment;
// false when the markers run out before one.
bool jpegFrameSize(const unsigned char *p, unsigned long n, long &width, long &height)
{
    unsigned long at = 2;
    while (at + 4 <= n) {
        if (p[at] != 0xff)
            return false;
        const unsigned char marker = p[at + 1];
        if (marker == 0xff) { // fill byte
            ++at;
            continue;
        }
        const unsigned long length = (static_cast<unsigned long>(p[at + 2]) << 8) | p[at + 3];
        if (length < 2)
            return false;
        // Start of frame: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
            if (length < 7 || at + 9 > n)
                return false;
            height = (static_cast<long>(p[at + 5]) << 8) | p[at + 6];
            width = (static_cast<long>(p[at + 7]) << 8) | p[at + 8];
            return true;
        }
        at += 2 + length;
    }
    return false;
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
    // The JPEG itself goes into the print file only where it is the picture
    // we decoded: one whose header claims more pixels than we decode (we
    // scaled it down) would cost the interpreter the full size again.
    long jpegWidth = 0, jpegHeight = 0;
    if (s && isJpeg(p, n) && jpegFrameSize(p, n, jpegWidth, jpegHeight)
        && jpegWidth == cairo_image_surface_get_width(s) && jpegHeight == cairo_image_surface_get_height(s)
        && static_cast<double>(jpegWidth) * jpegHeight <= kMaxPixels) {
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

namespace {

// A picture's pixels held as one LZ4 block. A PostScript page keeps every
// picture drawn on it until the page is written, and reads a translucent
// one again for each band of its fallback images: a poster's decoded
// pictures took 60 MiB, packed they take a tenth, and unpacking runs at
// memory speed where decoding the PNG again would not.
struct PackedPicture {
    int refs = 1;
    int width = 0, height = 0, stride = 0;
    cairo_format_t format = CAIRO_FORMAT_ARGB32;
    std::unique_ptr<char[]> packed;
    int packedSize = 0;
};

cairo_surface_t *unpackPicture(cairo_pattern_t *, void *data, cairo_surface_t *, const cairo_rectangle_int_t *)
{
    const auto *pic = static_cast<const PackedPicture *>(data);
    cairo_surface_t *img = cairo_image_surface_create(pic->format, pic->width, pic->height);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_stride(img) != pic->stride) {
        cairo_surface_destroy(img);
        return nullptr;
    }
    cairo_surface_flush(img);
    const int size = pic->stride * pic->height;
    auto *pixels = reinterpret_cast<char *>(cairo_image_surface_get_data(img));
    if (LZ4_decompress_safe(pic->packed.get(), pixels, pic->packedSize, size) != size) {
        cairo_surface_destroy(img);
        return nullptr;
    }
    cairo_surface_mark_dirty(img);
    return img;
}

void releasePicture(cairo_pattern_t *, void *, cairo_surface_t *img) { cairo_surface_destroy(img); }

// cairo copies the pattern into the page's recording; both copies share
// the block.
cairo_status_t sharePicture(cairo_pattern_t *, void *data, const cairo_pattern_t *)
{
    ++static_cast<PackedPicture *>(data)->refs;
    return CAIRO_STATUS_SUCCESS;
}

void dropPicture(cairo_pattern_t *, void *data)
{
    auto *pic = static_cast<PackedPicture *>(data);
    if (--pic->refs == 0)
        delete pic;
}

// Smaller pictures cost little to keep; photographs barely pack and stay
// as they are, and so do JPEG pictures, whose data cairo copies into the
// page only from a surface.
constexpr long kPackFrom = 1L << 20;
constexpr double kPackedAtMost = 0.5;

/// A source pattern for `img` that holds its pixels packed, or null where
/// packing does not pay.
cairo_pattern_t *packedSource(cairo_surface_t *img)
{
    const int width = cairo_image_surface_get_width(img), height = cairo_image_surface_get_height(img);
    const int stride = cairo_image_surface_get_stride(img);
    const long size = static_cast<long>(stride) * height;
    if (size < kPackFrom || size > LZ4_MAX_INPUT_SIZE)
        return nullptr;
    const unsigned char *jpeg = nullptr;
    unsigned long jpegSize = 0;
    cairo_surface_get_mime_data(img, CAIRO_MIME_TYPE_JPEG, &jpeg, &jpegSize);
    if (jpeg)
        return nullptr;
    cairo_surface_flush(img);
    auto pic = std::make_unique<PackedPicture>();
    const int bound = LZ4_compressBound(static_cast<int>(size));
    pic->packed.reset(new (std::nothrow) char[bound]);
    if (!pic->packed)
        return nullptr;
    pic->packedSize = LZ4_compress_default(reinterpret_cast<const char *>(cairo_image_surface_get_data(img)),
                                           pic->packed.get(), static_cast<int>(size), bound);
    if (pic->packedSize <= 0 || pic->packedSize > kPackedAtMost * size)
        return nullptr;
    // Keep only what the block needs, not the bound it was written into.
    std::unique_ptr<char[]> fitted(new (std::nothrow) char[pic->packedSize]);
    if (!fitted)
        return nullptr;
    std::memcpy(fitted.get(), pic->packed.get(), pic->packedSize);
    pic->packed = std::move(fitted);
    pic->width = width;
    pic->height = height;
    pic->stride = stride;
    pic->format = cairo_image_surface_get_format(img);
    cairo_pattern_t *source = cairo_pattern_create_raster_source(pic.get(), cairo_surface_get_content(img), width, height);
    cairo_raster_source_pattern_set_acquire(source, unpackPicture, releasePicture);
    cairo_raster_source_pattern_set_copy(source, sharePicture);
    cairo_raster_source_pattern_set_finish(source, dropPicture);
    if (cairo_pattern_status(source) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(source);
        return nullptr;
    }
    pic.release();
    return source;
}

} // namespace

cairo_pattern_t *pictureSource(cairo_surface_t *img, cairo_surface_type_t target)
{
    if (target == CAIRO_SURFACE_TYPE_PS)
        if (cairo_pattern_t *packed = packedSource(img))
            return packed;
    cairo_pattern_t *source = cairo_pattern_create_for_surface(img);
    // Padding keeps a scaled picture's edges from fading into the
    // transparency around it where pixels are drawn. PostScript has no
    // such fading, and there cairo would pad the picture into a new image
    // one to three pixels larger, losing the JPEG it could copy as it is.
    if (target != CAIRO_SURFACE_TYPE_PS)
        cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
    return source;
}

void paintImage(cairo_t *cr, cairo_surface_t *img, double x, double y, double w, double h)
{
    const int iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
    if (iw <= 0 || ih <= 0 || w <= 0 || h <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / iw, h / ih);
    cairo_pattern_t *source = pictureSource(img, cairo_surface_get_type(cairo_get_target(cr)));
    cairo_set_source(cr, source);
    cairo_pattern_destroy(source);
    cairo_paint(cr);
    cairo_restore(cr);
}

} // namespace pubserver
