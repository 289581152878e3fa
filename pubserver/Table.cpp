#include "pubserver/Table.h"

#include "pubserver/Props.h"
#include "pubserver/TextLayout.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace pubserver {

using Op = DrawCall::Op;

namespace {

// "0.0104in solid #000000" and the like.
void strokeBorder(cairo_t *cr, const std::string &spec, double x1, double y1, double x2, double y2)
{
    if (spec.empty() || spec.find("none") != std::string::npos)
        return;
    double width = 0.72;
    char unit[8] = {0};
    if (std::sscanf(spec.c_str(), "%lf%7[a-z]", &width, unit) >= 1) {
        std::string u = unit;
        if (u == "in")
            width *= 72;
        else if (u == "cm")
            width *= 72 / 2.54;
        else if (u == "mm")
            width *= 72 / 25.4;
    }
    props::Colour c;
    if (size_t hash = spec.find('#'); hash != std::string::npos)
        props::parseColour(spec.substr(hash, 7), c);
    cairo_save(cr);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_set_line_width(cr, std::max(width, 0.24));
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace

void drawTable(cairo_t *cr, const std::vector<DrawCall> &calls, size_t start, size_t end, int pageNumber)
{
    const librevenge::RVNGPropertyList &tp = calls[start].props;
    const double x0 = props::length(tp, "svg:x"), y0 = props::length(tp, "svg:y");
    std::vector<double> colX {x0};
    if (const librevenge::RVNGPropertyListVector *cols = tp.child("librevenge:table-columns"))
        for (unsigned long i = 0; i < cols->count(); ++i)
            colX.push_back(colX.back() + std::max(0.0, props::length((*cols)[i], "style:column-width")));
    std::vector<double> rowY {y0};
    for (size_t i = start; i < end; ++i)
        if (calls[i].op == Op::OpenRow) {
            double h = props::length(calls[i].props, "librevenge:row-height",
                                     props::length(calls[i].props, "style:row-height",
                                                   props::length(calls[i].props, "style:min-row-height", 14)));
            rowY.push_back(rowY.back() + std::max(0.0, h));
        }

    int row = -1;
    for (size_t i = start + 1; i < end; ++i) {
        const DrawCall &c = calls[i];
        if (c.op == Op::OpenRow) {
            ++row;
            continue;
        }
        if (c.op != Op::OpenCell)
            continue;
        size_t close = i + 1;
        for (int depth = 0; close < end; ++close) {
            if (calls[close].op == Op::OpenCell)
                ++depth;
            else if (calls[close].op == Op::CloseCell && depth-- == 0)
                break;
        }
        const int r = props::integer(c.props, "librevenge:row", std::max(row, 0));
        const int col = props::integer(c.props, "librevenge:column", 0);
        const int cs = std::max(1, props::integer(c.props, "table:number-columns-spanned", 1));
        const int rs = std::max(1, props::integer(c.props, "table:number-rows-spanned", 1));
        const int lastCol = static_cast<int>(colX.size()) - 1, lastRow = static_cast<int>(rowY.size()) - 1;
        if (r < 0 || col < 0 || col >= lastCol || r >= lastRow) {
            i = close;
            continue;
        }
        const double x = colX[col], y = rowY[r];
        const double w = colX[std::min(col + cs, lastCol)] - x, h = rowY[std::min(r + rs, lastRow)] - y;
        props::Colour bg;
        if (props::parseColour(props::string(c.props, "fo:background-color"), bg)) {
            cairo_set_source_rgb(cr, bg.r, bg.g, bg.b);
            cairo_rectangle(cr, x, y, w, h);
            cairo_fill(cr);
        }
        const double pad = 0.04 * 72;
        std::vector<Paragraph> paras = collectParagraphs(calls, i + 1, close, pageNumber);
        drawParagraphs(cr, paras, x + pad, y + pad, std::max(1.0, w - 2 * pad), std::max(0.0, h - 2 * pad),
                       props::string(c.props, "style:vertical-align", "top"));
        const std::string all = props::string(c.props, "fo:border");
        auto border = [&](const char *key) { return props::string(c.props, key, all); };
        strokeBorder(cr, border("fo:border-top"), x, y, x + w, y);
        strokeBorder(cr, border("fo:border-bottom"), x, y + h, x + w, y + h);
        strokeBorder(cr, border("fo:border-left"), x, y, x, y + h);
        strokeBorder(cr, border("fo:border-right"), x + w, y, x + w, y + h);
        i = close;
    }
}

} // namespace pubserver
