#include "pubserver/TextFrame.h"

#include "pubserver/Props.h"

#include <algorithm>
#include <cmath>

namespace pubserver {

TextArea textBoxFrame(const librevenge::RVNGPropertyList &box)
{
    TextArea a {props::length(box, "svg:x"), props::length(box, "svg:y"), props::length(box, "svg:width"),
                props::length(box, "svg:height")};
    // Some readers give a box by a far corner.
    if (a.width < 0) {
        a.x += a.width;
        a.width = -a.width;
    }
    if (a.height < 0) {
        a.y += a.height;
        a.height = -a.height;
    }
    return a;
}

std::vector<TextArea> textColumns(const librevenge::RVNGPropertyList &box)
{
    const TextArea frame = textBoxFrame(box);
    const double left = props::length(box, "fo:padding-left"), right = props::length(box, "fo:padding-right");
    const double top = props::length(box, "fo:padding-top"), bottom = props::length(box, "fo:padding-bottom");
    const TextArea inner {frame.x + left, frame.y + top, std::max(1.0, frame.width - left - right),
                          std::max(0.0, frame.height - top - bottom)};
    // Publisher offers up to 63 columns.
    const int count = std::clamp(props::integer(box, "fo:column-count", 1), 1, 63);
    if (count == 1)
        return {inner};
    // Each column keeps at least a point of width.
    const double gap = std::clamp(props::length(box, "fo:column-gap"), 0.0, (inner.width - count) / (count - 1));
    const double width = (inner.width - gap * (count - 1)) / count;
    std::vector<TextArea> columns;
    for (int i = 0; i < count; ++i)
        columns.push_back({inner.x + i * (width + gap), inner.y, width, inner.height});
    return columns;
}

double verticalShift(const std::string &valign, double height, double block)
{
    const double room = height - block;
    if (room <= 0)
        return 0;
    if (valign == "middle" || valign == "center")
        return room / 2;
    if (valign == "bottom")
        return room;
    return 0;
}

WrapArea wrapArea(const librevenge::RVNGPropertyList &box, const std::vector<TextWrap> *wraps, const TextArea &area)
{
    // A turned box's text does not flow around the page's objects.
    if (!wraps || !props::has(box, "tessal:wrap-index") || std::fabs(props::number(box, "librevenge:rotate")) > 1e-6)
        return {};
    return WrapArea(*wraps, props::integer(box, "tessal:wrap-index", -1), area.x, area.y, area.width, area.height);
}

std::vector<std::vector<Paragraph>> fillColumns(cairo_t *cr, const librevenge::RVNGPropertyList &box,
                                                const std::vector<Paragraph> &paras, std::vector<Paragraph> &rest,
                                                const std::vector<TextWrap> *wraps)
{
    const std::vector<TextArea> columns = textColumns(box);
    std::vector<std::vector<Paragraph>> shares(columns.size());
    rest = paras;
    for (size_t i = 0; i < columns.size() && !rest.empty(); ++i) {
        std::vector<Paragraph> tail;
        splitToFit(cr, rest, columns[i].width, columns[i].height, shares[i], tail, wrapArea(box, wraps, columns[i]));
        rest = std::move(tail);
    }
    return shares;
}

} // namespace pubserver
