#include "pubserver/Recording.h"

#include "pubserver/Props.h"

#include <algorithm>
#include <sstream>

namespace pubserver {

namespace {

// The share of a page's width or height that paper smaller than the page
// may cut off each side, as Publisher cuts it.
constexpr double kSliver = 0.02;

} // namespace

void Recording::pageSize(const RecordedPage &page, double &width, double &height)
{
    // Publisher's own default for a document that names no size.
    width = props::length(page.props, "svg:width", 595.276);
    height = props::length(page.props, "svg:height", 841.89);
    if (width < 1 || height < 1 || width > 14400 || height > 14400) {
        width = 595.276;
        height = 841.89;
    }
}

void Recording::sheet(const RecordedPage &page, double &width, double &height, double &left, double &top) const
{
    pageSize(page, width, height);
    left = top = 0;
    if (paperWidth > 0 && paperHeight > 0) {
        // Publisher centres a page on larger paper. It cuts off what passes
        // the edges of smaller paper (8.5 pt above and below a Letter page on
        // A4), or prints a poster in tiles of it. The sheet is smaller than
        // the page only where that cuts off nothing the page draws, or no
        // more than a sliver of it; else it is the page, cut nowhere.
        auto side = [&](double paper, double extent, double inkFrom, double inkTo) {
            const double cut = (extent - paper) / 2;
            const bool empty = page.inkKnown && inkFrom >= cut - 0.01 && inkTo <= extent - cut + 0.01;
            return paper >= extent || empty || cut <= kSliver * extent ? paper : extent;
        };
        const double sheetWidth = side(paperWidth, width, page.inkLeft, page.inkRight);
        const double sheetHeight = side(paperHeight, height, page.inkTop, page.inkBottom);
        left = (sheetWidth - width) / 2;
        top = (sheetHeight - height) / 2;
        width = sheetWidth;
        height = sheetHeight;
    }
}

void Recorder::startPage(const librevenge::RVNGPropertyList &p)
{
    m_rec.pages.push_back({p, {}, props::string(p, "librevenge:master-page-name"), {}});
    m_current = &m_rec.pages.back();
}

void Recorder::startMasterPage(const librevenge::RVNGPropertyList &p)
{
    m_rec.masters.push_back({p, {}, props::string(p, "librevenge:master-page-name"), {}});
    m_current = &m_rec.masters.back();
}

void Recorder::insertText(const librevenge::RVNGString &text)
{
    if (!m_current)
        return;
    m_current->calls.push_back({DrawCall::Op::Text, {}, text.cstr()});
}

void Recorder::add(DrawCall::Op op, const librevenge::RVNGPropertyList &p)
{
    // Calls outside a page have nowhere to be drawn.
    if (m_current)
        m_current->calls.push_back({op, p, {}});
}

namespace {

const char *opName(DrawCall::Op op)
{
    static const char *names[] = {
        "setStyle", "openGroup", "closeGroup", "startLayer", "endLayer",
        "rectangle", "ellipse", "polygon", "polyline", "path", "graphicObject", "connector",
        "startText", "endText", "openParagraph", "closeParagraph", "openSpan", "closeSpan",
        "openList", "closeList", "openListElement", "closeListElement", "openOrderedList",
        "text", "tab", "space", "lineBreak", "field",
        "startTable", "openRow", "closeRow", "openCell", "closeCell", "coveredCell", "endTable",
        "wordArt", "openLink", "closeLink",
    };
    return names[static_cast<int>(op)];
}

void dumpProps(std::ostringstream &out, const librevenge::RVNGPropertyList &p)
{
    librevenge::RVNGPropertyList::Iter it(p);
    for (it.rewind(); it.next();) {
        std::string key = it.key();
        if (it.child()) {
            out << ' ' << key << "=[";
            for (unsigned long i = 0; i < it.child()->count() && i < 4; ++i) {
                out << '{';
                dumpProps(out, (*it.child())[i]);
                out << " }";
            }
            out << (it.child()->count() > 4 ? " ...]" : "]");
            continue;
        }
        std::string value = it()->getStr().cstr();
        if (key == "office:binary-data")
            value = "<" + std::to_string(value.size() * 3 / 4) + " bytes>";
        else if (value.size() > 120)
            value = value.substr(0, 120) + "...";
        out << ' ' << key << '=' << value;
    }
}

void dumpPage(std::ostringstream &out, const char *kind, size_t index, const RecordedPage &page)
{
    out << kind << ' ' << index << ':';
    dumpProps(out, page.props);
    out << '\n';
    for (const DrawCall &c : page.calls) {
        out << "  " << opName(c.op);
        if (c.op == DrawCall::Op::Text || c.op == DrawCall::Op::WordArt)
            out << " \"" << c.text << '"';
        dumpProps(out, c.props);
        out << '\n';
    }
    for (const TextWrap &w : page.wraps)
        out << "  wrap " << w.x << ' ' << w.y << ' ' << w.width << 'x' << w.height << "pt mode " << w.mode
            << " distances " << w.left << ' ' << w.top << ' ' << w.right << ' ' << w.bottom
            << (w.polygon.empty() ? "" : " polygon") << (w.behindText ? " behind" : "") << (w.drawn ? "" : " not drawn")
            << '\n';
}

} // namespace

std::string dumpRecording(const Recording &rec)
{
    std::ostringstream out;
    if (rec.paperWidth > 0 && rec.paperHeight > 0)
        out << "paper: " << rec.paperWidth << 'x' << rec.paperHeight << "pt\n";
    for (size_t i = 0; i < rec.masters.size(); ++i)
        dumpPage(out, "master", i, rec.masters[i]);
    for (size_t i = 0; i < rec.pages.size(); ++i)
        dumpPage(out, "page", i + 1, rec.pages[i]);
    for (const auto &font : rec.embeddedFonts) {
        out << "font:";
        dumpProps(out, font);
        out << '\n';
    }
    return out.str();
}

} // namespace pubserver
