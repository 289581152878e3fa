#include "pubserver/PageRenderer.h"

#include "pubserver/Fonts.h"
#include "pubserver/Painter.h"
#include "pubserver/WholeIo.h"
#include "pubserver/tags/Tagging.h"

#include <cairo-ps.h>

#include <cerrno>
#include <optional>
#include <cstdio>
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
    cairo_save(cr);
    cairo_translate(cr, left, top);
    Painter painter(cr, pageNumber);
    if (!page.masterName.empty()) {
        for (const RecordedPage &m : rec.masters)
            if (m.masterName == page.masterName)
                painter.play(m.calls, &m.wraps);
    }
    painter.play(page.calls, &page.wraps);
    cairo_restore(cr);
}

namespace {

// The comment that stands in the setup section for the caller's PostScript;
// cairo takes only comments there, so the sink puts the code in its place.
constexpr char kSetupMarker[] = "%TessalineSetup";

struct Sink {
    int fd;
    std::string setup; ///< replaces the marker; empty once written
    bool failed = false;
    int error = 0;
    std::string held;    ///< output that may be the start of the marker
    std::string pending; ///< output not yet written: cairo hands it over some 30 bytes at a time

    // Writes in large pieces: a write per piece cairo hands over cost a
    // document with large pictures a tenth of its time in system calls.
    bool put(const char *data, std::size_t length)
    {
        pending.append(data, length);
        return pending.size() < kFlushAt ? !failed : flush();
    }
    bool put(const std::string &text) { return put(text.data(), text.size()); }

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
    const char *bytes = reinterpret_cast<const char *>(data);
    bool ok = true;
    if (sink->setup.empty()) {
        ok = sink->put(bytes, length);
    } else {
        // The marker may be split across writes: keep back what could begin it.
        sink->held.append(bytes, length);
        const std::size_t at = sink->held.find(kSetupMarker);
        if (at != std::string::npos) {
            ok = sink->put(sink->held.data(), at) && sink->put(sink->setup)
                 && sink->put(sink->held.substr(at + sizeof kSetupMarker - 1));
            sink->setup.clear();
            sink->held.clear();
        } else if (sink->held.size() >= sizeof kSetupMarker) {
            const std::size_t keep = sizeof kSetupMarker - 2;
            ok = sink->put(sink->held.data(), sink->held.size() - keep);
            sink->held.erase(0, sink->held.size() - keep);
        }
    }
    return ok ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

std::string titleComment(const std::string &title)
{
    if (title.empty())
        return {};
    std::string out = "%%Title: ";
    auto put = [&](unsigned code) {
        if (code == '\\' || (code >= 0x80 && code <= 0xff)) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", code);
            out += escape;
        } else if (code < 0x20 || code == 0x7f) {
            out += ' '; // a line break would end the comment and start PostScript
        } else {
            out += code <= 0x7f ? static_cast<char>(code) : '?';
        }
    };
    // cairo takes header comments of up to 255 characters; an escape is 4.
    for (std::size_t i = 0; i < title.size() && out.size() + 4 <= 255;) {
        const auto byte = static_cast<unsigned char>(title[i]);
        // UTF-8 sequences; a malformed byte stands for itself as "?".
        const int length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > title.size()) {
            put('?');
            ++i;
            continue;
        }
        unsigned code = length == 1 ? byte : byte & (0x7f >> length);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(title[i + k]);
            valid = valid && (next & 0xc0) == 0x80;
            code = (code << 6) | (next & 0x3f);
        }
        put(valid ? code : '?');
        i += valid ? length : 1;
    }
    return out;
}

Result<> writePostScript(const Recording &rec, const std::vector<int> &order, int fd, const std::string &title,
                         const std::string &setup, const Tagging &tagging)
{
    if (order.empty())
        return "There are no pages to print.";
    for (int i : order)
        if (i < 0 || i >= static_cast<int>(rec.pages.size()))
            return "Page " + std::to_string(i + 1) + " does not exist in the document.";

    EmbeddedFonts fonts(rec);
    Sink sink {fd, setup, false, 0, {}};
    double w = 0, h = 0, left = 0, top = 0;
    rec.sheet(rec.pages[order.front()], w, h, left, top);
    cairo_surface_t *surface = cairo_ps_surface_create_for_stream(writeToFd, &sink, w, h);
    cairo_ps_surface_restrict_to_level(surface, CAIRO_PS_LEVEL_3);
    if (const std::string comment = titleComment(title); !comment.empty())
        cairo_ps_surface_dsc_comment(surface, comment.c_str());
    if (!setup.empty()) {
        cairo_ps_surface_dsc_begin_setup(surface);
        cairo_ps_surface_dsc_comment(surface, kSetupMarker);
    }
    std::optional<tags::StructureTree> tree;
    if (tagging.on)
        tree.emplace(rec, order, tagging.language);
    for (size_t k = 0; k < order.size(); ++k) {
        const int i = order[k];
        const RecordedPage &page = rec.pages[i];
        rec.sheet(page, w, h, left, top);
        cairo_ps_surface_set_size(surface, w, h);
        cairo_t *cr = cairo_create(surface);
        if (tree)
            tags::beginPage(cr, *tree, static_cast<int>(k), h);
        drawPage(cr, rec, page, i + 1);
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
    if (!sink.failed && !sink.held.empty())
        sink.put(sink.held);
    sink.flush();
    if (sink.failed)
        return std::string("The print file cannot be written: ") + std::strerror(sink.error) + ".";
    if (status != CAIRO_STATUS_SUCCESS)
        return std::string("Drawing the pages failed: ") + cairo_status_to_string(status) + ".";
    return {};
}

} // namespace pubserver
