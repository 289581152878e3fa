#include "pubserver/DocumentLoader.h"

#include "pubserver/CompoundFile.h"
#include "pubserver/ContentsStream.h"
#include "pubserver/Diagnostics.h"
#include "pubserver/HidingInputStream.h"
#include "pubserver/Hyphenation.h"
#include "pubserver/Props.h"
#include "pubserver/Publisher2.h"
#include "pubserver/Shapes.h"
#include "pubserver/officeart/Drawing.h"
#include "pubserver/officeart/Matching.h"
#include "pubserver/quill/Paragraphs.h"

#include <libmspub/libmspub.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pubserver {

const char *statusReason(LoadStatus status)
{
    switch (status) {
    case LoadStatus::Ok: return "ok";
    case LoadStatus::NotFound: return "the file does not exist";
    case LoadStatus::Unreadable: return "the file cannot be read";
    case LoadStatus::Empty: return "the file is empty";
    case LoadStatus::NotPublisher: return "not a Publisher document";
    case LoadStatus::UnsupportedVersion: return "unsupported Publisher version (Publisher 1.0)";
    case LoadStatus::Damaged: return "damaged document";
    case LoadStatus::Crashed: return "damaged document (reading it failed or took too long)";
    case LoadStatus::Forbidden: return "damaged or hostile document (its reader tried something forbidden and was stopped)";
    }
    return "damaged document";
}

namespace {

const unsigned char kOleMagic[8] = {0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1};

bool parseInto(librevenge::RVNGInputStream &input, Recording &out)
{
    input.seek(0, librevenge::RVNG_SEEK_SET);
    Recorder recorder;
    if (!libmspub::MSPUBDocument::parse(&input, &recorder))
        return false;
    out = std::move(recorder.recording());
    return true;
}

// The stream format of Publisher 2013 and later, which set lines by the
// fonts' typographic metrics where earlier versions took the horizontal
// header (measured on Publisher 2010 and 2016 PDFs of the same fonts).
constexpr unsigned kFormat2013 = 0x1a;

// Publisher's largest page is 200 inches a side. A page declared larger is
// no document Publisher wrote: its shapes, placed from the page's centre,
// would land off any sheet and print as a blank page.
constexpr double kLargestPage = 200 * 72;

bool pagesFit(const Recording &rec)
{
    for (const std::vector<RecordedPage> *pages : {&rec.pages, &rec.masters})
        for (const RecordedPage &page : *pages)
            if (props::length(page.props, "svg:width") > kLargestPage
                || props::length(page.props, "svg:height") > kLargestPage)
                return false;
    return true;
}

bool drawsNothing(const Recording &rec)
{
    for (const RecordedPage &page : rec.pages)
        if (!page.calls.empty())
            return false;
    return true;
}

bool visible(const std::string &text)
{
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return !std::isspace(c); });
}

bool holdsText(const quill::TextStream &text)
{
    for (const quill::Story &story : text.stories)
        for (const quill::Paragraph &p : story.paragraphs)
            if (visible(p.text))
                return true;
    return false;
}

bool drawsText(const Recording &rec)
{
    for (const std::vector<RecordedPage> *pages : {&rec.pages, &rec.masters})
        for (const RecordedPage &page : *pages)
            for (const DrawCall &c : page.calls)
                if ((c.op == DrawCall::Op::Text || c.op == DrawCall::Op::WordArt) && visible(c.text))
                    return true;
    return false;
}

// Whether any page (or master) draws something that reaches onto it. A
// drawing whose extents are not known counts as on its page.
bool drawsOnAPage(const Recording &rec)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t *scratch = cairo_create(surface);
    bool on = false;
    for (const std::vector<RecordedPage> *pages : {&rec.pages, &rec.masters})
        for (const RecordedPage &page : *pages) {
            double w = 0, h = 0;
            Recording::pageSize(page, w, h);
            for (const DrawCall &c : page.calls) {
                switch (c.op) {
                case DrawCall::Op::Rectangle: case DrawCall::Op::Ellipse: case DrawCall::Op::Polygon:
                case DrawCall::Op::Polyline: case DrawCall::Op::Path: case DrawCall::Op::GraphicObject:
                case DrawCall::Op::Connector: case DrawCall::Op::StartText: case DrawCall::Op::StartTable:
                case DrawCall::Op::WordArt: break;
                default: continue;
                }
                Extents e;
                if (!callExtents(scratch, c, e) || !(e.x1 < 0 || e.y1 < 0 || e.x0 > w || e.y0 > h))
                    on = true;
            }
        }
    cairo_destroy(scratch);
    cairo_surface_destroy(surface);
    return on;
}

// Where each page draws (its master's calls too), as far as on the page:
// paper smaller than a page may cut off only what holds nothing.
void measureInk(Recording &rec)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t *scratch = cairo_create(surface);
    for (RecordedPage &page : rec.pages) {
        double w = 0, h = 0;
        Recording::pageSize(page, w, h);
        double x0 = w, y0 = h, x1 = 0, y1 = 0;
        auto add = [&](const RecordedPage &layer) {
            for (const DrawCall &c : layer.calls) {
                Extents e;
                if (!callExtents(scratch, c, e) || !std::isfinite(e.x0 + e.y0 + e.x1 + e.y1))
                    continue;
                x0 = std::min(x0, std::max(0.0, e.x0));
                y0 = std::min(y0, std::max(0.0, e.y0));
                x1 = std::max(x1, std::min(w, e.x1));
                y1 = std::max(y1, std::min(h, e.y1));
            }
        };
        add(page);
        for (const RecordedPage &m : rec.masters)
            if (!page.masterName.empty() && m.masterName == page.masterName)
                add(m);
        page.inkKnown = true;
        page.inkLeft = x0;
        page.inkTop = y0;
        page.inkRight = std::max(x0, x1);
        page.inkBottom = std::max(y0, y1);
    }
    cairo_destroy(scratch);
    cairo_surface_destroy(surface);
}

void markTypographicLines(Recording &rec)
{
    for (std::vector<RecordedPage> *pages : {&rec.pages, &rec.masters})
        for (RecordedPage &page : *pages)
            for (DrawCall &c : page.calls)
                if (c.op == DrawCall::Op::OpenParagraph || c.op == DrawCall::Op::OpenListElement)
                    c.props.insert("tessal:line-metrics", "typographic");
}

} // namespace

LoadStatus loadDocument(librevenge::RVNGInputStream &input, Recording &out)
{
    input.seek(0, librevenge::RVNG_SEEK_SET);
    unsigned long got = 0;
    const unsigned char *head = input.read(8, got);
    if (!head || got == 0)
        return LoadStatus::Empty;
    // Publisher 1.0 wrote a flat file of its own that starts like this.
    if (got >= 2 && head[0] == 0xe7 && head[1] == 0xac)
        return LoadStatus::UnsupportedVersion;
    if (got < 8 || std::memcmp(head, kOleMagic, 8) != 0)
        return LoadStatus::NotPublisher;
    // What is missing would be read as nothing and drawn as blank pages.
    if (Result<> whole = compound::check(input); !whole) {
        note("damaged container: " + whole.error());
        return LoadStatus::Damaged;
    }
    if (!input.isStructured())
        return LoadStatus::Damaged;
    if (!input.existsSubStream("Contents"))
        return LoadStatus::NotPublisher;
    input.seek(0, librevenge::RVNG_SEEK_SET);
    if (!libmspub::MSPUBDocument::isSupported(&input))
        return LoadStatus::Damaged;

    // Publisher prints on the paper of the document's print settings;
    // "Contents" also tells which text boxes hyphenate.
    const std::vector<unsigned char> contentsBytes = contents::readContents(input);
    const officeart::Bytes contentsStream(contentsBytes.data(), contentsBytes.size());
    const contents::Setup setup = contents::readSetup(contentsStream);
    if (setup.groupDepth > contents::kMaxGroupDepth) {
        note("groups are nested more than " + std::to_string(contents::kMaxGroupDepth) + " deep");
        return LoadStatus::Damaged;
    }
    // libmspub reads Publisher 2's shapes in the layout of Publisher 3.
    std::vector<unsigned char> relaid = publisher2AsPublisher3(contentsStream);
    const bool publisher2 = !relaid.empty();
    ContentsReplacingStream relaidInput(&input, std::move(relaid));
    librevenge::RVNGInputStream &source = publisher2 ? relaidInput : input;
    if (!parseInto(source, out)) {
        HidingInputStream hiding(&source);
        if (!parseInto(hiding, out))
            return LoadStatus::Damaged;
    }
    if (!pagesFit(out)) {
        note("a page is larger than 200 inches");
        return LoadStatus::Damaged;
    }
    // What libmspub leaves out of the drawing streams (WordArt, default
    // fills, wrap data) is read from them directly.
    officeart::complete(out, officeart::loadDrawing(input), setup.pageShapes, setup.cellAlignments);
    // So are lists and the spacing paragraphs inherit from their styles.
    quill::TextStream text = quill::loadTextStream(input);
    // libmspub goes by the stories' lengths alone: where they do not add up
    // to the text, it lost text (or read other bytes as text) and reports
    // success.
    if (!text.storiesCoverText) {
        note("the stories of the text stream do not add up to its text");
        return LoadStatus::Damaged;
    }
    // Zeros where the text was: the stories' lengths still add up, and
    // libmspub draws empty text boxes.
    if (text.nulCharacters > 0 && text.visibleCharacters == 0) {
        note("the text of the text stream is zeros");
        return LoadStatus::Damaged;
    }
    for (quill::Story &story : text.stories)
        story.hyphenate = !story.id || !setup.storiesNotHyphenated.count(*story.id);
    quill::complete(out, text);
    // libmspub leaves out the text boxes whose shape chunks it cannot read
    // and reports success. Text in the text stream with none of it drawn,
    // and nothing else on any page, is what is left of a damaged document;
    // a page that shows anything keeps it, as text boxes may lie off pages.
    if (holdsText(text) && !drawsText(out) && !drawsOnAPage(out)) {
        note("the text stream holds text, but no page shows it or anything else");
        return LoadStatus::Damaged;
    }
    // libmspub leaves out the pages whose shapes it could not read; pages
    // that list shapes but come out as nothing are a damaged document, not
    // blank pages (documents that hold only properties list none).
    if (drawsNothing(out) && setup.pagesWithShapes != 0) {
        note(setup.pagesWithShapes > 0 ? "the pages list shapes, but none could be read"
                                        : "the chunks of \"Contents\" cannot be read");
        return LoadStatus::Damaged;
    }
    out.paperWidth = setup.paper.width;
    out.paperHeight = setup.paper.height;
    measureInk(out);
    if (setup.format >= kFormat2013)
        markTypographicLines(out);
    keepHeadingsWhole(out);
    if (out.pages.empty())
        out.pages.push_back({});
    return LoadStatus::Ok;
}

LoadStatus openDocument(const std::string &path, int &fd)
{
    fd = -1;
    // Not blocking: a pipe or device named as a document must not stall the open.
    const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (opened < 0)
        return errno == EACCES || errno == EPERM ? LoadStatus::Unreadable
               : errno == ENOENT || errno == ENOTDIR ? LoadStatus::NotFound
                                                      : LoadStatus::Unreadable;
    struct stat st {};
    // A folder, device or pipe exists but is no document.
    if (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(opened);
        return LoadStatus::NotPublisher;
    }
    ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    fd = opened;
    return LoadStatus::Ok;
}

LoadStatus readDocument(int fd, std::vector<unsigned char> &bytes)
{
    bytes.clear();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return LoadStatus::NotPublisher;
    if (st.st_size == 0)
        return LoadStatus::Empty;
    // librevenge holds a stream's length in 32 bits.
    if (st.st_size >= (1ll << 31))
        return LoadStatus::Damaged;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // A file cut short while it is read ends where it ends.
    bytes.resize(got);
    return bytes.empty() ? LoadStatus::Unreadable : LoadStatus::Ok;
}

LoadStatus loadDocumentBytes(const std::vector<unsigned char> &bytes, Recording &out)
{
    if (bytes.empty())
        return LoadStatus::Empty;
    librevenge::RVNGStringStream input(bytes.data(), static_cast<unsigned>(bytes.size()));
    return loadDocument(input, out);
}

LoadStatus loadDocumentFile(const std::string &path, Recording &out)
{
    int fd = -1;
    LoadStatus status = openDocument(path, fd);
    if (status != LoadStatus::Ok)
        return status;
    std::vector<unsigned char> bytes;
    status = readDocument(fd, bytes);
    ::close(fd);
    return status == LoadStatus::Ok ? loadDocumentBytes(bytes, out) : status;
}

} // namespace pubserver
