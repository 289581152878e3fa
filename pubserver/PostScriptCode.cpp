#include "pubserver/PostScriptCode.h"


namespace pubserver {

namespace {

void attach(cairo_surface_t *surface, const char *mime, const std::string &data)
{
    auto *copy = new std::string(data);
    cairo_surface_set_mime_data(surface, mime, reinterpret_cast<const unsigned char *>(copy->data()), copy->size(),
                                [](void *p) { delete static_cast<std::string *>(p); }, copy);
}

} // namespace

void placePostScript(cairo_t *cr, const std::string &code, double x, double y)
{
    if (code.empty() || cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_PS)
        return;
    // One transparent pixel stands for the code; cairo writes the EPS in
    // its place only where it draws natively, which the first thing drawn
    // on a page always is.
    cairo_surface_t *pixel = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    // The code ends its own last line: whatever cairo writes after it
    // starts on a line of its own.
    attach(pixel, CAIRO_MIME_TYPE_EPS, code.back() == '\n' ? code : code + "\n");
    attach(pixel, CAIRO_MIME_TYPE_EPS_PARAMS, "bbox=[0 0 1 1]");
    cairo_save(cr);
    // A clip that left the pixel out would drop the code with it.
    cairo_identity_matrix(cr);
    cairo_reset_clip(cr);
    cairo_set_source_surface(cr, pixel, x, y);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(pixel);
}

} // namespace pubserver
