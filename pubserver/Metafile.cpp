#include "pubserver/Metafile.h"

#include "pubserver/SvgText.h"

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
#include <librsvg/rsvg.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace pubserver {

bool isWmf(const unsigned char *p, unsigned long n)
{
    return (n >= 4 && p[0] == 0xd7 && p[1] == 0xcd && p[2] == 0xc6 && p[3] == 0x9a)
        || (n >= 4 && (p[0] == 1 || p[0] == 2) && p[1] == 0 && p[2] == 9 && p[3] == 0);
}

bool isEmf(const unsigned char *p, unsigned long n)
{
    // EMR_HEADER (type 1) with " EMF" at offset 40.
    return n >= 88 && p[0] == 1 && p[1] == 0 && p[2] == 0 && p[3] == 0 && p[40] == 0x20 && p[41] == 0x45
        && p[42] == 0x4d && p[43] == 0x46;
}

namespace {

// The enhanced metafile as an SVG document, or empty.
std::string emfToSvg(const librevenge::RVNGBinaryData &data)
{
    // libemf2svg takes a writable buffer; keep our own copy.
    std::vector<char> bytes(data.getDataBuffer(), data.getDataBuffer() + data.size());
    generatorOptions options {};
    char ns[] = "svg";
    options.nameSpace = ns;
    options.svgDelimiter = true;
    options.emfplus = true;
    char *out = nullptr;
    size_t length = 0;
    std::string svg;
    if (emf2svg(bytes.data(), bytes.size(), &out, &length, &options) && out)
        svg.assign(out, length);
    std::free(out);
    return svg;
}

// The metafile as an SVG document, or empty.
std::string wmfToSvg(const librevenge::RVNGBinaryData &data)
{
    wmfAPI *api = nullptr;
    wmfAPI_Options options {};
    options.function = wmf_svg_function;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        return {};
    }
    std::string svg;
    // libwmf reads from a buffer it may not change; keep our own copy.
    std::vector<unsigned char> bytes(data.getDataBuffer(), data.getDataBuffer() + data.size());
    wmfD_Rect bbox {};
    float width = 0, height = 0;
    if (wmf_mem_open(api, bytes.data(), static_cast<long>(bytes.size())) == wmf_E_None
        && wmf_scan(api, 0, &bbox) == wmf_E_None && wmf_size(api, &width, &height) == wmf_E_None && width > 0
        && height > 0) {
        wmf_svg_t *dev = WMF_SVG_GetData(api);
        dev->out = wmf_stream_create(api, nullptr);
        dev->bbox = bbox;
        dev->flags |= WMF_SVG_INLINE_IMAGES;
        // Nominal size in SVG units; the drawing is scaled to its box anyway.
        const double longest = std::max(width, height);
        const double scale = longest > 0 ? 1000.0 / longest : 1;
        dev->width = static_cast<unsigned>(std::max(1.0, width * scale));
        dev->height = static_cast<unsigned>(std::max(1.0, height * scale));
        const bool played = wmf_play(api, 0, &bbox) == wmf_E_None;
        char *text = nullptr;
        unsigned long length = 0;
        wmf_stream_destroy(api, dev->out, &text, &length);
        // The text belongs to the API's memory, freed with it below.
        if (played && text)
            svg.assign(text, length);
        // libwmf writes polylines without a fill, which SVG then fills black.
        for (size_t at = svg.find("<polyline "); at != std::string::npos; at = svg.find("<polyline ", at + 1))
            svg.insert(at + 10, "fill=\"none\" ");
    }
    wmf_mem_close(api);
    wmf_api_destroy(api);
    return svg;
}

} // namespace

bool drawMetafile(cairo_t *cr, const librevenge::RVNGBinaryData &data, double x, double y, double w, double h)
{
    const unsigned char *p = data.getDataBuffer();
    if (!p || w <= 0 || h <= 0)
        return false;
    std::string svg = isWmf(p, data.size()) ? wmfToSvg(data) : isEmf(p, data.size()) ? emfToSvg(data) : "";
    if (svg.empty())
        return false;
    const std::vector<SvgText> texts = liftSvgTexts(svg);
    GError *err = nullptr;
    RsvgHandle *handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8 *>(svg.data()), svg.size(), &err);
    if (!handle) {
        g_clear_error(&err);
        return false;
    }
    gdouble svgW = 0, svgH = 0;
    bool ok = rsvg_handle_get_intrinsic_size_in_pixels(handle, &svgW, &svgH) && svgW > 0 && svgH > 0;
    if (ok) {
        // librsvg adds to the current path; the caller's shape must neither
        // join the picture's first outline nor be lost for its stroke.
        cairo_path_t *shape = cairo_copy_path(cr);
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, w / svgW, h / svgH);
        const RsvgRectangle viewport {0, 0, svgW, svgH};
        ok = rsvg_handle_render_document(handle, cr, &viewport, &err);
        if (ok)
            drawSvgTexts(cr, texts);
        cairo_restore(cr);
        cairo_new_path(cr);
        cairo_append_path(cr, shape);
        cairo_path_destroy(shape);
    }
    g_clear_error(&err);
    g_object_unref(handle);
    return ok;
}

} // namespace pubserver
