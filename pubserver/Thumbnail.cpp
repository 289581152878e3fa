#include "pubserver/Thumbnail.h"

#include "pubserver/Confinement.h"
#include "pubserver/DocumentLoader.h"
#include "pubserver/PageRenderer.h"
#include "pubserver/Recording.h"
#include "pubserver/WholeIo.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace pubserver {

namespace {

cairo_status_t writeToFd(void *closure, const unsigned char *data, unsigned int length)
{
    return writeAll(*static_cast<int *>(closure), data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// What the confined child's exit code says.
constexpr int kDrawn = 0;
constexpr int kNotDrawn = 1;
constexpr int kUnsupportedVersion = 2;

// Runs in the confined child: kDrawn when the PNG of the document open as
// `input` was written to `fd`.
int drawFirstPage(int input, int size, int fd)
{
    Recording rec;
    std::vector<unsigned char> bytes;
    LoadStatus loaded = readDocument(input, bytes);
    if (loaded == LoadStatus::Ok)
        loaded = loadDocumentBytes(bytes, rec);
    if (loaded == LoadStatus::UnsupportedVersion)
        return kUnsupportedVersion;
    if (loaded != LoadStatus::Ok || rec.pages.empty())
        return kNotDrawn;
    const RecordedPage &page = rec.pages.front();
    double width = 0, height = 0;
    Recording::pageSize(page, width, height);
    if (!(width > 0) || !(height > 0))
        return kNotDrawn;
    const double scale = size / std::max(width, height);
    const int w = std::clamp(static_cast<int>(std::lround(width * scale)), 1, size);
    const int h = std::clamp(static_cast<int>(std::lround(height * scale)), 1, size);
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    // A page draws only inside itself.
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    drawPage(cr, rec, page, 1);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    int out = fd;
    const cairo_status_t status = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS
                                      ? cairo_surface_write_to_png_stream(surface, writeToFd, &out)
                                      : cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? kDrawn : kNotDrawn;
}

} // namespace

Result<> writeThumbnail(const std::string &input, const std::string &output, int size, const Limits &limits)
{
    if (size < kThumbnailMinSize || size > kThumbnailMaxSize)
        return std::string("The size must be from ") + std::to_string(kThumbnailMinSize) + " to "
               + std::to_string(kThumbnailMaxSize) + " pixels.";
    // Written beside the target and renamed into place, so a file manager
    // never takes a half-written file for the thumbnail.
    std::string part = output + ".XXXXXX";
    const int fd = ::mkstemp(part.data());
    if (fd < 0)
        return "Cannot write \"" + output + "\".";
    int inputFd = -1;
    ChildOutcome out;
    if (openDocument(input, inputFd) == LoadStatus::Ok) {
        out = runLimited(limits, [&](int) { return drawFirstPage(inputFd, size, fd); }, {inputFd, fd});
        ::close(inputFd);
    }
    const bool drawn = out.exited && out.exitCode == kDrawn;
    const bool closed = ::close(fd) == 0;
    if (!drawn || !closed || std::rename(part.c_str(), output.c_str()) != 0) {
        ::unlink(part.c_str());
        if (out.timedOut)
            return "Drawing \"" + input + "\" took too long and was stopped.";
        if (out.forbidden)
            return "Drawing \"" + input + "\" was stopped: its drawer made a forbidden system call, "
                   + (out.forbiddenCall >= 0 ? systemCallName(out.forbiddenCall) : std::string("which is not known"))
                   + ".";
        if (out.exited && out.exitCode == kUnsupportedVersion)
            return "\"" + input + "\" cannot be drawn: " + statusReason(LoadStatus::UnsupportedVersion) + ".";
        return drawn ? "Cannot write \"" + output + "\"." : "\"" + input + "\" cannot be drawn: it may be damaged.";
    }
    return {};
}

} // namespace pubserver
