// libFuzzer target for the document-loading path of tessal-pubserver: the
// bytes go through libmspub into a recording, and a recording that loads is
// drawn, as the server would print it.

#include "pubserver/DocumentLoader.h"
#include "pubserver/PageRenderer.h"

#include <cairo.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    librevenge::RVNGStringStream input(data, static_cast<unsigned>(size));
    pubserver::Recording rec;
    if (pubserver::loadDocument(input, rec) != pubserver::LoadStatus::Ok)
        return 0;
    // Drawing onto a recording surface runs the whole painter without output.
    for (size_t i = 0; i < rec.pages.size() && i < 8; ++i) {
        cairo_surface_t *surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
        cairo_t *cr = cairo_create(surface);
        pubserver::drawPage(cr, rec, rec.pages[i], static_cast<int>(i) + 1);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    return 0;
}
