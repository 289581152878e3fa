#include "pubserver/tags/Tagging.h"

#include <algorithm>
#include <cmath>

namespace pubserver::tags {

namespace {

// The tagging of one page's cairo context.
struct Session {
    StructureTree *tree = nullptr;
    double sheetHeight = 0; ///< of the page's sheet, points
    double x = 0, y = 0;    ///< where the marks go (StructureTree::markSpot)
    int depth = 0;          ///< Marked scopes open
    bool artifact = false;  ///< an artifact sequence is open

    void emit(cairo_t *cr, const PdfMarks &marks) const { tags::emit(cr, marks, x, y); }
};

const cairo_user_data_key_t kSessionKey {};

Session *session(cairo_t *cr)
{
    return static_cast<Session *>(cairo_get_user_data(cr, &kSessionKey));
}

void deleteSession(void *data)
{
    delete static_cast<Session *>(data);
}

PdfMarks &openArtifact(PdfMarks &marks)
{
    return marks.begin().name("Artifact").end("BMC");
}

PdfMarks &close(PdfMarks &marks)
{
    return marks.begin().end("EMC");
}

} // namespace

bool active(cairo_t *cr)
{
    return session(cr) != nullptr;
}

void beginPage(cairo_t *cr, StructureTree &tree, int instance, double sheetHeight)
{
    // No artifact is opened here: cairo drops what is drawn ahead of an
    // opaque paint of the whole page (a background), marks included, so
    // what comes before the first tagged content is left outside any and
    // made an artifact after Ghostscript (pdf/MarkedContent.h).
    const auto [x, y] = tree.markSpot(instance);
    auto *s = new Session {&tree, sheetHeight, x, y, 0, false};
    cairo_set_user_data(cr, &kSessionKey, s, deleteSession);
    tree.beginPage(instance);
}

void endPage(cairo_t *cr)
{
    Session *s = session(cr);
    if (!s)
        return;
    PdfMarks marks;
    if (s->artifact)
        close(marks);
    s->artifact = false;
    const PdfMarks end = s->tree->endPage();
    s->emit(cr, marks);
    s->emit(cr, end);
}

void finish(cairo_t *cr)
{
    if (Session *s = session(cr))
        s->emit(cr, s->tree->finish());
}

Marked::Marked(cairo_t *cr, const DrawCall *source, Part part) : m_cr(cr)
{
    Session *s = session(cr);
    if (!s)
        return;
    m_counted = true;
    if (s->depth++ > 0)
        return;
    m_element = s->tree->elementFor(source, part);
    if (m_element < 0)
        return;
    PdfMarks marks;
    if (s->artifact)
        close(marks);
    s->artifact = false;
    const int mcid = s->tree->addContent(m_element);
    marks.begin().name(s->tree->typeOf(m_element)).dictBegin().name("MCID").integer(mcid).dictEnd().end("BDC");
    s->emit(cr, marks);
}

Marked::~Marked()
{
    if (!m_counted)
        return;
    Session *s = session(m_cr);
    --s->depth;
    if (m_element < 0)
        return;
    // Whatever is drawn next, until tagged, is an artifact.
    PdfMarks marks;
    close(marks);
    openArtifact(marks);
    s->artifact = true;
    s->emit(m_cr, marks);
}

void link(cairo_t *cr, const DrawCall *source, const std::string &uri, const std::string &text, double x, double y,
          double width, double height)
{
    Session *s = session(cr);
    if (!s || uri.empty())
        return;
    const int element = s->tree->elementFor(source, Part::Text);
    if (element < 0)
        return;
    // The box in device space, which is the sheet's, in points from its top
    // left; the annotation wants them from the bottom left.
    double xs[4] = {x, x + width, x, x + width}, ys[4] = {y, y, y + height, y + height};
    for (int i = 0; i < 4; ++i)
        cairo_user_to_device(cr, &xs[i], &ys[i]);
    const double sheetHeight = s->sheetHeight;
    const double x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
    const double y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
    s->emit(cr, s->tree->addLink(element, uri, text, x0, sheetHeight - y1, x1, sheetHeight - y0));
}

} // namespace pubserver::tags
