// libFuzzer target for the drawing-stream reader of tessal-pubserver: the
// bytes are an "Escher/EscherStm" stream. What the reader yields is joined
// to a page of calls like the reading library's (a WordArt guide and a
// filled shape at each of the first shapes' boxes) and the page is drawn.

#include "pubserver/PageRenderer.h"
#include "pubserver/officeart/Drawing.h"
#include "pubserver/officeart/Matching.h"

#include <cairo.h>

#include <cstddef>
#include <cstdint>

namespace {

librevenge::RVNGPropertyList step(const char *action, double x, double y)
{
    librevenge::RVNGPropertyList p;
    p.insert("librevenge:path-action", action);
    p.insert("svg:x", x, librevenge::RVNG_POINT);
    p.insert("svg:y", y, librevenge::RVNG_POINT);
    return p;
}

// Calls at the box of `s` on a letter page, as the reading library makes them.
void addCallsFor(const pubserver::officeart::Shape &s, pubserver::RecordedPage &page)
{
    using Op = pubserver::DrawCall::Op;
    const double x0 = 306 + s.bounds.left / 12700, y0 = 396 + s.bounds.top / 12700;
    const double x1 = 306 + s.bounds.right / 12700, y1 = 396 + s.bounds.bottom / 12700;
    librevenge::RVNGPropertyList style;
    style.insert("draw:fill", "none");
    style.insert("draw:stroke", "solid");
    librevenge::RVNGPropertyListVector d;
    d.append(step("M", x0, y0));
    d.append(step("L", x1, y0));
    d.append(step("M", x0, y1));
    d.append(step("L", x1, y1));
    librevenge::RVNGPropertyList path;
    path.insert("svg:d", d);
    page.calls.push_back({Op::SetStyle, style, {}});
    page.calls.push_back({Op::Path, path, {}});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace pubserver;
    const officeart::Drawing drawing = officeart::readDrawing(officeart::Bytes(data, size));
    officeart::describe(drawing);
    Recording rec;
    RecordedPage page;
    page.props.insert("svg:width", 8.5);
    page.props.insert("svg:height", 11.0);
    size_t added = 0;
    for (const officeart::DrawingPage &p : drawing.pages)
        for (const officeart::Shape &s : p.shapes)
            if (s.hasBounds && added++ < 8)
                addCallsFor(s, page);
    rec.pages.push_back(page);
    officeart::complete(rec, drawing);
    cairo_surface_t *surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t *cr = cairo_create(surface);
    drawPage(cr, rec, rec.pages[0], 1);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return 0;
}
