#include "pubserver/PageRenderer.h"

#include "pubserver/Fonts.h"
#include "pubserver/GlyphText.h"
#include "pubserver/Painter.h"
#include "pubserver/PostScriptCode.h"
#include "pubserver/TextLayout.h"
#include "pubserver/WholeIo.h"
#include "pubserver/tags/Tagging.h"

#include <cairo-ps.h>

#include <cerrno>
#include <optional>
#include <cstring>
#include <unistd.h>

namespace pubserver {

std::vector<int> pageOrder(int first, int last, int copies, bool collate)
{
    std::vector<int> order;
    if (first < 1 || last < first || copies < 1)
        return order;
    if (collate) {
        for (int c = 0; c < copies; ++c)
            for (int p = first; p <= last; ++p)
                order.push_back(p - 1);
    } else {
        for (int p = first; p <= last; ++p)
            for (int c = 0; c < copies; ++c)
                order.push_back(p - 1);
    }
    return order;
}

void drawPage(cairo_t *cr, const Recording &rec, const RecordedPage &page, int pageNumber)
{
    double width = 0, height = 0, left = 0, top = 0;
    rec.sheet(page, width, height, left, top);
    double pageWidth = 0, pageHeight = 0;
    Recording::pageSize(page, pageWidth, pageHeight);
    cairo_save(cr);
    cairo_translate(cr, left, top);
    Painter painter(cr, pageNumber, pageHeight);
    if (!page.masterName.empty()) {
        for (const RecordedPage &m : rec.masters)
            if (m.masterName == page.masterName)
                painter.play(m.calls, &m.wraps);
    }
    painter.play(page.calls, &page.wraps);
    cairo_restore(cr);
}

namespace {

struct Sink {
    int fd;
    FontDefinitionEdits fonts;
    bool failed = false;
    int error = 0;
    std::string pending; ///< output not yet written: cairo hands it over some 30 bytes at a time

    // Writes in large pieces: a write per piece cairo hands over cost a
    // document with large pictures a tenth of its time in system calls.
    bool put(const char *data, std::size_t length)
    {
        pending.append(data, length);
        return pending.size() < kFlushAt ? !failed : flush();
    }

    bool flush()
    {
        if (!failed && !writeAll(fd, pending.data(), pending.size())) {
            failed = true;
            error = errno;
        }
        pending.clear();
        return !failed;
    }

    static constexpr std::size_t kFlushAt = 1 << 16;
};

cairo_status_t writeToFd(void *closure, const unsigned char *data, unsigned int length)
{
    auto *sink = static_cast<Sink *>(closure);
    const std::string edited = sink->fonts.feed(reinterpret_cast<const char *>(data), length);
    return sink->put(edited.data(), edited.size()) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

Result<> writePostScript(const Recording &rec, const std::vector<int> &order, int fd, const std::string &setup,
                         const Tagging &tagging)
{
    if (order.empty())
        return "There are no pages to print.";
    for (int i : order)
        if (i < 0 || i >= static_cast<int>(rec.pages.size()))
            return "Page " + std::to_string(i + 1) + " does not exist in the document.";

    EmbeddedFonts fonts(rec);
    // The glyph texts' procedures (GlyphText.h) right after cairo's own.
    Sink sink {fd, FontDefinitionEdits(glyphTextProlog()), false, 0, {}};
    double w = 0, h = 0, left = 0, top = 0;
    rec.sheet(rec.pages[order.front()], w, h, left, top);
    cairo_surface_t *surface = cairo_ps_surface_create_for_stream(writeToFd, &sink, w, h);
    cairo_ps_surface_restrict_to_level(surface, CAIRO_PS_LEVEL_3);
    // No text of the document or its file name goes into a header comment:
    // Ghostscript reads those back as document information.
    std::optional<tags::StructureTree> tree;
    if (tagging.on)
        tree.emplace(rec, order, tagging.language);
    for (size_t k = 0; k < order.size(); ++k) {
        const int i = order[k];
        const RecordedPage &page = rec.pages[i];
        rec.sheet(page, w, h, left, top);
        cairo_ps_surface_set_size(surface, w, h);
        cairo_t *cr = cairo_create(surface);
        // cairo takes a fill or paint over the whole page, unclipped, for a
        // fresh start and drops what came before it on the page: our setup
        // code and marks among it. A clip to the sheet keeps them.
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_clip(cr);
        if (k == 0)
            placePostScript(cr, setup);
        if (tree)
            tags::beginPage(cr, *tree, static_cast<int>(k), h);
        try {
            drawPage(cr, rec, page, i + 1);
        } catch (const LayoutRunaway &e) {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
            return "The text of page " + std::to_string(i + 1) + " cannot be laid out (" + e.what()
                   + "). The document may be damaged.";
        }
        if (tree) {
            tags::endPage(cr);
            if (k + 1 == order.size())
                tags::finish(cr);
        }
        cairo_destroy(cr);
        cairo_surface_show_page(surface);
    }
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (const std::string rest = sink.fonts.finish(); !rest.empty())
        sink.put(rest.data(), rest.size());
    sink.flush();
    if (sink.failed)
        return std::string("The print file cannot be written: ") + std::strerror(sink.error) + ".";
    if (status != CAIRO_STATUS_SUCCESS)
        return std::string("Drawing the pages failed: ") + cairo_status_to_string(status) + ".";
    return {};
}

} // namespace pubserver
