#include "pubserver/Painter.h"

#include "pubserver/Images.h"
#include "pubserver/Metafile.h"
#include "pubserver/Props.h"
#include "pubserver/Shapes.h"
#include "pubserver/Table.h"
#include "pubserver/TextFrame.h"
#include "pubserver/TextLayout.h"
#include "pubserver/officeart/WordArt.h"
#include "pubserver/tags/Tagging.h"

namespace pubserver {

using Op = DrawCall::Op;

namespace {

// Index of the call that closes the one at `start` (same nesting), or `calls.size()`.
size_t matching(const std::vector<DrawCall> &calls, size_t start, Op open, Op close)
{
    int depth = 0;
    for (size_t i = start + 1; i < calls.size(); ++i) {
        if (calls[i].op == open)
            ++depth;
        else if (calls[i].op == close && depth-- == 0)
            return i;
    }
    return calls.size();
}

} // namespace

std::map<size_t, std::vector<Paragraph>> Painter::linkStories(const std::vector<DrawCall> &calls)
{
    // The reader repeats a story that flows through linked text boxes in
    // each of them; the same long text in several boxes of a page, too long
    // for the first box, is taken for such a story and poured through the
    // boxes in their order.
    std::map<std::string, std::vector<std::pair<size_t, size_t>>> byText;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].op != Op::StartText)
            continue;
        const size_t end = matching(calls, i, Op::StartText, Op::EndText);
        std::string key;
        for (size_t j = i + 1; j < end; ++j)
            if (calls[j].op == Op::Text)
                key += calls[j].text;
        if (key.size() >= 40)
            byText[key].emplace_back(i, end);
        i = end;
    }
    std::map<size_t, std::vector<Paragraph>> portions;
    for (const auto &[key, boxes] : byText) {
        if (boxes.size() < 2)
            continue;
        std::vector<Paragraph> remaining = collectParagraphs(calls, boxes[0].first + 1, boxes[0].second, m_pageNumber);
        // A story that fits its first box is no linked story but copies of
        // one text (labels, cards); those stay as they are.
        std::vector<Paragraph> rest;
        fillColumns(m_cr, calls[boxes[0].first].props, remaining, rest, m_wraps);
        if (rest.empty())
            continue;
        // The story runs through each box's columns in turn. What the last
        // box cannot hold is hidden, as Publisher keeps a story's overflow
        // out of sight.
        for (size_t k = 0; k < boxes.size(); ++k) {
            std::vector<Paragraph> &portion = portions[boxes[k].first];
            for (std::vector<Paragraph> &share : fillColumns(m_cr, calls[boxes[k].first].props, remaining, rest, m_wraps))
                portion.insert(portion.end(), share.begin(), share.end());
            remaining = std::move(rest);
        }
    }
    return portions;
}

void Painter::play(const std::vector<DrawCall> &calls, const std::vector<TextWrap> *wraps)
{
    m_wraps = wraps;
    const std::map<size_t, std::vector<Paragraph>> stories = linkStories(calls);
    for (size_t i = 0; i < calls.size(); ++i) {
        const DrawCall &c = calls[i];
        switch (c.op) {
        case Op::SetStyle: m_style = c.props; break;
        case Op::Rectangle:
        case Op::Ellipse:
        case Op::Polygon:
        case Op::Polyline:
        case Op::Path:
        case Op::Connector: {
            tags::Marked tag(m_cr, &c);
            shape(c);
            break;
        }
        case Op::GraphicObject: {
            tags::Marked tag(m_cr, &c);
            graphic(c);
            break;
        }
        case Op::WordArt: {
            tags::Marked tag(m_cr, &c);
            officeart::drawWordArt(m_cr, c);
            break;
        }
        case Op::StartText: {
            size_t end = matching(calls, i, Op::StartText, Op::EndText);
            auto story = stories.find(i);
            drawTextBox(m_cr, c.props,
                        story != stories.end() ? story->second : collectParagraphs(calls, i + 1, end, m_pageNumber),
                        m_wraps, m_pageHeight);
            i = end;
            break;
        }
        case Op::StartTable: {
            size_t end = matching(calls, i, Op::StartTable, Op::EndTable);
            drawTable(m_cr, calls, i, end, m_pageNumber);
            i = end;
            break;
        }
        default: break;
        }
    }
}

void Painter::shape(const DrawCall &call)
{
    // WordArt reaches us without its text, as its guide lines only.
    if (const librevenge::RVNGPropertyListVector *d = call.props.child("svg:d");
        call.op == Op::Path && d && isWordArtGuide(*d))
        return;
    cairo_t *cr = m_cr;
    cairo_save(cr);
    cairo_new_path(cr);
    bool fillable = true;
    switch (call.op) {
    case Op::Rectangle: addBox(cr, call.props, false); break;
    case Op::Ellipse: addBox(cr, call.props, true); break;
    case Op::Polygon: addPoints(cr, call.props, true); break;
    case Op::Polyline:
        addPoints(cr, call.props, false);
        fillable = false;
        break;
    case Op::Path:
    case Op::Connector:
        if (const librevenge::RVNGPropertyListVector *d = call.props.child("svg:d"))
            addPathData(cr, *d);
        else if (call.op == Op::Connector) {
            cairo_move_to(cr, props::length(call.props, "svg:x1"), props::length(call.props, "svg:y1"));
            cairo_line_to(cr, props::length(call.props, "svg:x2"), props::length(call.props, "svg:y2"));
        }
        fillable = call.op == Op::Path;
        break;
    default: break;
    }
    if (fillable)
        fillPath(cr, m_style);
    strokePath(cr, m_style);
    cairo_new_path(cr);
    cairo_restore(cr);
}

void Painter::graphic(const DrawCall &call)
{
    const double x = props::length(call.props, "svg:x"), y = props::length(call.props, "svg:y");
    const double w = props::length(call.props, "svg:width"), h = props::length(call.props, "svg:height");
    if (drawMetafile(m_cr, props::binary(call.props, "office:binary-data"), x, y, w, h))
        return;
    cairo_surface_t *img = decodeImage(props::binary(call.props, "office:binary-data"),
                                       props::string(call.props, "librevenge:mime-type"));
    if (!img)
        return;
    applyColourMode(img, call.props);
    paintImage(m_cr, img, x, y, w, h);
    cairo_surface_destroy(img);
}

} // namespace pubserver
