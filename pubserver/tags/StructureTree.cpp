#include "pubserver/tags/StructureTree.h"

#include "pubserver/DocumentProperties.h"
#include "pubserver/Props.h"
#include "pubserver/Shapes.h"
#include "pubserver/TextLayout.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <set>

namespace pubserver::tags {

using Op = DrawCall::Op;

namespace {

// Object names of the marks: E elements, R the root, T the parent tree, P
// a page's array in it, A annotations.
constexpr char kElement = 'E', kRoot = 'R', kParentTree = 'T', kPageArray = 'P', kAnnotation = 'A';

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

bool blank(const std::string &text)
{
    for (const char *p = text.c_str(); *p; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (!g_unichar_isspace(c) && c != 0x2028 && c != 0x2029 && c != 0xFFFC && c != 0xAD)
            return false;
    }
    return true;
}

std::string textOf(const Paragraph &p)
{
    std::string out;
    for (const Span &s : p.spans)
        out += s.text;
    return out;
}

std::string spanLanguage(const librevenge::RVNGPropertyList &p)
{
    std::string tag = props::string(p, "fo:language");
    const std::string country = props::string(p, "fo:country");
    if (!tag.empty() && !country.empty())
        tag += "-" + country;
    return isLanguageTag(tag) ? tag : std::string();
}

// The language most of a paragraph's text is in, when its spans name one.
std::string paragraphLanguage(const Paragraph &p)
{
    std::map<std::string, size_t> weight;
    for (const Span &s : p.spans)
        if (std::string tag = spanLanguage(s.props); !tag.empty())
            weight[tag] += s.text.size();
    std::string best;
    size_t most = 0;
    for (const auto &[tag, chars] : weight)
        if (chars > most) {
            best = tag;
            most = chars;
        }
    return best;
}

// Tags name the same language whatever the letter case ("en-us", "en-US").
bool sameLanguage(const std::string &a, const std::string &b)
{
    return g_ascii_strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A text object whose only text is page-number fields numbers the page:
// pagination, not content.
bool onlyPageNumbers(const std::vector<DrawCall> &calls, size_t start, size_t end)
{
    bool field = false;
    for (size_t i = start + 1; i < end; ++i) {
        if (calls[i].op == Op::Text && !blank(calls[i].text))
            return false;
        if (calls[i].op == Op::Field)
            field = true;
    }
    return field;
}

} // namespace

StructureTree::StructureTree(const Recording &rec, const std::vector<int> &order, const std::string &language)
    : m_language(language)
{
    Element document;
    document.type = "Document";
    m_elements.push_back(std::move(document));
    if (isLanguageTag(language))
        m_elements[0].lang = language;
    m_byCall.resize(order.size());
    m_mcidOwners.resize(order.size());
    m_spots.resize(order.size());
    m_wholeDocument = order.size() == rec.pages.size();
    for (size_t k = 0; k < order.size(); ++k)
        m_wholeDocument = m_wholeDocument && order[k] == static_cast<int>(k);
    for (size_t k = 0; k < order.size(); ++k) {
        m_pageNumbers.push_back(order[k] + 1);
        if (order[k] >= 0 && static_cast<size_t>(order[k]) < rec.pages.size()) {
            m_page = static_cast<int>(k);
            const RecordedPage &page = rec.pages[static_cast<size_t>(order[k])];
            buildPage(page, static_cast<int>(k), order[k] + 1);
            m_spots[k] = quietSpot(rec, page);
        }
    }
    m_page = -1;
}

int StructureTree::add(const std::string &type, int parent)
{
    Element e;
    e.type = type;
    e.parent = parent;
    e.page = m_page;
    m_elements.push_back(std::move(e));
    const int index = static_cast<int>(m_elements.size()) - 1;
    m_elements[static_cast<size_t>(parent)].kids.push_back({Kid::Kind::Element, index});
    return index;
}

void StructureTree::buildPage(const RecordedPage &page, int instance, int pageNumber)
{
    Recording::pageSize(page, m_pageWidth, m_pageHeight);
    const int div = add("Div", 0);
    librevenge::RVNGPropertyList style;
    const std::vector<DrawCall> &calls = page.calls;
    for (size_t i = 0; i < calls.size(); ++i) {
        const DrawCall &c = calls[i];
        switch (c.op) {
        case Op::SetStyle: style = c.props; break;
        case Op::StartText: {
            const size_t end = matching(calls, i, Op::StartText, Op::EndText);
            if (!onlyPageNumbers(calls, i, end))
                textObject(calls, i, end, div, pageNumber);
            i = end;
            break;
        }
        case Op::StartTable: {
            const size_t end = matching(calls, i, Op::StartTable, Op::EndTable);
            table(calls, i, end, div, pageNumber);
            i = end;
            break;
        }
        case Op::GraphicObject: figure(c, div, false); break;
        case Op::WordArt: figure(c, div, true); break;
        case Op::Rectangle:
        case Op::Ellipse:
        case Op::Polygon:
        case Op::Path:
            // A shape filled with a picture is a picture; any shape the
            // author described is a figure. The rest is decoration.
            if (props::has(c.props, "tessal:alt") || props::string(style, "draw:fill") == "bitmap")
                figure(c, div, false);
            break;
        default: break;
        }
    }
    (void)instance;
}

std::pair<double, double> StructureTree::markSpot(int instance) const
{
    return instance >= 0 && static_cast<size_t>(instance) < m_spots.size() ? m_spots[static_cast<size_t>(instance)]
                                                                           : std::pair<double, double> {0, 0};
}

std::pair<double, double> StructureTree::quietSpot(const Recording &rec, const RecordedPage &page)
{
    double width = 0, height = 0, left = 0, top = 0;
    rec.sheet(page, width, height, left, top);
    // What the page and its master draw, on the sheet: shapes and pictures
    // may be translucent (rendered as images), text and tables hardly.
    struct Box {
        Extents e;
        bool weak;
    };
    std::vector<Box> boxes;
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t *scratch = cairo_create(surface);
    auto collect = [&](const RecordedPage &p) {
        for (const DrawCall &c : p.calls) {
            Extents e;
            if (c.op == Op::WordArt) {
                const double x = props::length(c.props, "svg:x"), y = props::length(c.props, "svg:y");
                e = {x, y, x + props::length(c.props, "svg:width"), y + props::length(c.props, "svg:height")};
            } else if (c.op == Op::StartTable) {
                // Its columns' widths are not summed here: to the sheet's edges.
                e = {props::length(c.props, "svg:x"), props::length(c.props, "svg:y"), width, height};
            } else if (!callExtents(scratch, c, e)) {
                continue;
            }
            const bool text = c.op == Op::StartText || c.op == Op::StartTable;
            // Text may run out of its box, a stroke past its path.
            boxes.push_back({{left + e.x0 - 2, top + e.y0 - 2, left + e.x1 + 2, top + e.y1 + (text ? height : 2)}, text});
        }
    };
    if (!page.masterName.empty())
        for (const RecordedPage &m : rec.masters)
            if (m.masterName == page.masterName)
                collect(m);
    collect(page);
    cairo_destroy(scratch);
    cairo_surface_destroy(surface);
    // The sheet's corners first, then a grid over it.
    std::vector<std::pair<double, double>> candidates = {
        {0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}};
    for (int i = 1; i < 32; ++i)
        for (int j = 1; j < 32; ++j)
            candidates.emplace_back(std::floor(width * i / 32), std::floor(height * j / 32));
    std::pair<double, double> best {0, 0};
    size_t lowest = SIZE_MAX;
    for (const auto &[x, y] : candidates) {
        size_t score = 0;
        for (const Box &b : boxes)
            if (x + 1 > b.e.x0 && x < b.e.x1 && y + 1 > b.e.y0 && y < b.e.y1)
                score += b.weak ? 1 : 1000;
        if (score < lowest) {
            lowest = score;
            best = {x, y};
        }
        if (score == 0)
            break;
    }
    return best;
}

void StructureTree::figure(const DrawCall &call, int div, bool wordArt)
{
    const std::string alt = props::string(call.props, "tessal:alt");
    if (!wordArt && alt.empty()) {
        // A picture over the whole page is its background.
        const double w = props::length(call.props, "svg:width"), h = props::length(call.props, "svg:height");
        if (w * h >= 0.9 * m_pageWidth * m_pageHeight)
            return;
    }
    if (wordArt && blank(call.text))
        return;
    const int e = add("Figure", div);
    Element &el = m_elements[static_cast<size_t>(e)];
    el.alt = alt;
    el.title = props::string(call.props, "tessal:name");
    if (wordArt) {
        // Words to a reader, a picture to the eye.
        el.actualText = call.text;
        std::replace(el.actualText.begin(), el.actualText.end(), '\n', ' ');
        if (el.alt.empty())
            el.alt = el.actualText;
    }
    m_byCall[static_cast<size_t>(m_page)][{&call, Part::Text}] = e;
}

void StructureTree::textObject(const std::vector<DrawCall> &calls, size_t start, size_t end, int div, int pageNumber)
{
    const std::vector<Paragraph> paras = collectParagraphs(calls, start + 1, end, pageNumber);
    int sect = -1, list = -1;
    auto &byCall = m_byCall[static_cast<size_t>(m_page)];
    for (const Paragraph &p : paras) {
        if (!p.source || blank(textOf(p))) {
            list = -1;
            continue;
        }
        if (sect < 0)
            sect = add("Sect", add("Art", div));
        int owner = -1;
        if (!p.marker.text.empty()) {
            if (list < 0)
                list = add("L", sect);
            const int item = add("LI", list);
            byCall[{p.source, Part::Label}] = add("Lbl", item);
            owner = add("LBody", item);
        } else {
            list = -1;
            const int level = std::clamp(props::integer(p.props, "tessal:outline-level"), 0, 9);
            owner = add(level > 0 ? "H" + std::to_string(std::min(level, 6)) : std::string("P"), sect);
            m_elements[static_cast<size_t>(owner)].headingStyle = level;
        }
        if (const std::string lang = paragraphLanguage(p); !lang.empty() && !sameLanguage(lang, m_language))
            m_elements[static_cast<size_t>(owner)].lang = lang;
        byCall[{p.source, Part::Text}] = owner;
    }
}

void StructureTree::table(const std::vector<DrawCall> &calls, size_t start, size_t end, int div, int pageNumber)
{
    const int table = add("Table", div);
    int row = -1;
    bool headerRow = false;
    auto &byCall = m_byCall[static_cast<size_t>(m_page)];
    for (size_t i = start + 1; i < end; ++i) {
        const DrawCall &c = calls[i];
        if (c.op == Op::OpenRow) {
            row = add("TR", table);
            headerRow = props::boolean(c.props, "librevenge:is-header-row");
            continue;
        }
        if (c.op != Op::OpenCell)
            continue;
        const size_t close = matching(calls, i, Op::OpenCell, Op::CloseCell);
        if (row < 0)
            row = add("TR", table);
        const int cell = add(headerRow ? "TH" : "TD", row);
        Element &el = m_elements[static_cast<size_t>(cell)];
        el.header = headerRow;
        el.colSpan = std::clamp(props::integer(c.props, "table:number-columns-spanned", 1), 1, 1000);
        el.rowSpan = std::clamp(props::integer(c.props, "table:number-rows-spanned", 1), 1, 1000);
        for (const Paragraph &p : collectParagraphs(calls, i + 1, close, pageNumber))
            if (p.source && !blank(textOf(p)))
                byCall[{p.source, Part::Text}] = add("P", cell);
        i = close;
    }
}

void StructureTree::beginPage(int instance)
{
    m_page = instance >= 0 && static_cast<size_t>(instance) < m_byCall.size() ? instance : -1;
}

int StructureTree::elementFor(const DrawCall *source, Part part) const
{
    if (m_page < 0 || !source)
        return -1;
    const auto &byCall = m_byCall[static_cast<size_t>(m_page)];
    auto it = byCall.find({source, part});
    return it == byCall.end() ? -1 : it->second;
}

int StructureTree::addContent(int element)
{
    std::vector<int> &owners = m_mcidOwners[static_cast<size_t>(m_page)];
    const int mcid = static_cast<int>(owners.size());
    owners.push_back(element);
    m_elements[static_cast<size_t>(element)].kids.push_back({Kid::Kind::Content, -1, m_page, mcid});
    return mcid;
}

PdfMarks StructureTree::addLink(int element, const std::string &uri, const std::string &text, double x0, double y0,
                                double x1, double y1)
{
    PdfMarks marks;
    if (m_page < 0 || element < 0)
        return marks;
    const int link = add("Link", element);
    Annotation a {m_page, x0, y0, x1, y1, uri, text, link};
    m_annotations.push_back(a);
    const int index = static_cast<int>(m_annotations.size()) - 1;
    m_elements[static_cast<size_t>(link)].kids.push_back({Kid::Kind::Annotation, index, m_page});
    // The annotation's key in the parent tree follows the pages'.
    const int key = static_cast<int>(m_byCall.size()) + index;
    // Printed (flag 4), as an archival PDF wants every annotation.
    marks.inDefaultSpace().begin().name("_objdef").object(kAnnotation, index).name("Rect").arrayBegin().number(x0).number(y0).number(x1)
        .number(y1).arrayEnd().name("Border").arrayBegin().integer(0).integer(0).integer(0).arrayEnd()
        .name("Subtype").name("Link").name("F").integer(4).name("Contents").text(text.empty() ? uri : text)
        .name("StructParent").integer(key).name("A").dictBegin().name("S").name("URI").name("URI").text(uri)
        .dictEnd().end("ANN");
    return marks;
}

PdfMarks StructureTree::endPage() const
{
    PdfMarks marks;
    if (m_page < 0)
        return marks;
    // Annotations are read in the order of the structure.
    marks.begin().thisPage().dictBegin().name("StructParents").integer(m_page).name("Tabs").name("S").dictEnd()
        .end("PUT");
    // A part of the document is labelled with its pages' own numbers.
    if (!m_wholeDocument)
        marks.begin().name("Label").text(std::to_string(m_pageNumbers[static_cast<size_t>(m_page)])).end("PAGELABEL");
    return marks;
}

bool StructureTree::keep(int element, std::vector<char> &kept) const
{
    const Element &el = m_elements[static_cast<size_t>(element)];
    bool any = false;
    for (const Kid &k : el.kids)
        any = (k.kind == Kid::Kind::Element ? keep(k.index, kept) : true) || any;
    kept[static_cast<size_t>(element)] = any;
    // A table keeps its empty cells: its rows stay as wide as it is.
    if (any && el.type == "Table")
        for (const Kid &row : el.kids)
            if (row.kind == Kid::Kind::Element) {
                kept[static_cast<size_t>(row.index)] = 1;
                for (const Kid &cell : m_elements[static_cast<size_t>(row.index)].kids)
                    if (cell.kind == Kid::Kind::Element)
                        kept[static_cast<size_t>(cell.index)] = 1;
            }
    return any;
}

void StructureTree::nestHeadings(const std::vector<char> &kept)
{
    // The document's heading styles, highest first, become H1, H2, ...; in
    // reading order none is more than one level below the one before.
    std::set<int> styles;
    std::vector<int> order;
    std::vector<int> stack {0};
    while (!stack.empty()) {
        const int e = stack.back();
        stack.pop_back();
        if (!kept[static_cast<size_t>(e)])
            continue;
        order.push_back(e);
        const auto &kids = m_elements[static_cast<size_t>(e)].kids;
        for (auto k = kids.rbegin(); k != kids.rend(); ++k)
            if (k->kind == Kid::Kind::Element)
                stack.push_back(k->index);
    }
    for (int e : order)
        if (m_elements[static_cast<size_t>(e)].headingStyle > 0)
            styles.insert(m_elements[static_cast<size_t>(e)].headingStyle);
    int previous = 0;
    for (int e : order) {
        Element &el = m_elements[static_cast<size_t>(e)];
        if (el.headingStyle <= 0)
            continue;
        const int rank = static_cast<int>(std::distance(styles.begin(), styles.find(el.headingStyle))) + 1;
        const int level = std::min({rank, previous + 1, 6});
        el.type = "H" + std::to_string(level);
        previous = level;
    }
}

PdfMarks StructureTree::finish()
{
    std::vector<char> kept(m_elements.size(), 0);
    keep(0, kept);
    kept[0] = 1;
    nestHeadings(kept);

    PdfMarks marks;
    marks.begin().name("_objdef").object(kRoot, 0).name("type").name("dict").end("OBJ");
    marks.begin().name("_objdef").object(kParentTree, 0).name("type").name("dict").end("OBJ");
    for (size_t e = 0; e < m_elements.size(); ++e)
        if (kept[e])
            marks.begin().name("_objdef").object(kElement, static_cast<int>(e)).name("type").name("dict").end("OBJ");
    for (size_t p = 0; p < m_mcidOwners.size(); ++p)
        marks.begin().name("_objdef").object(kPageArray, static_cast<int>(p)).name("type").name("array").end("OBJ");

    for (size_t e = 0; e < m_elements.size(); ++e) {
        if (!kept[e])
            continue;
        const Element &el = m_elements[e];
        // /Type is optional, and an element's bytes count: a text-heavy
        // document has hundreds of them.
        marks.begin().object(kElement, static_cast<int>(e)).dictBegin().name("S").name(el.type).name("P");
        if (e == 0)
            marks.object(kRoot, 0);
        else
            marks.object(kElement, el.parent);
        // Content all on one page names that page once.
        int onePage = -2;
        for (const Kid &k : el.kids)
            if (k.kind == Kid::Kind::Content)
                onePage = onePage == -2 || onePage == k.page ? k.page : -1;
        if (onePage >= 0)
            marks.name("Pg").page(onePage + 1);
        marks.name("K").arrayBegin();
        for (const Kid &k : el.kids) {
            switch (k.kind) {
            case Kid::Kind::Element:
                if (kept[static_cast<size_t>(k.index)])
                    marks.object(kElement, k.index);
                break;
            case Kid::Kind::Content:
                if (onePage >= 0)
                    marks.integer(k.mcid);
                else
                    marks.dictBegin().name("Type").name("MCR").name("Pg").page(k.page + 1).name("MCID").integer(k.mcid)
                        .dictEnd();
                break;
            case Kid::Kind::Annotation:
                marks.dictBegin().name("Type").name("OBJR").name("Obj").object(kAnnotation, k.index).name("Pg")
                    .page(k.page + 1).dictEnd();
                break;
            }
        }
        marks.arrayEnd();
        if (!el.alt.empty())
            marks.name("Alt").text(el.alt);
        if (!el.actualText.empty())
            marks.name("ActualText").text(el.actualText);
        if (!el.lang.empty())
            marks.name("Lang").text(el.lang);
        if (!el.title.empty())
            marks.name("T").text(el.title);
        if (el.type == "TH" || el.type == "TD") {
            marks.name("A").dictBegin().name("O").name("Table");
            if (el.header)
                marks.name("Scope").name("Column");
            if (el.rowSpan > 1)
                marks.name("RowSpan").integer(el.rowSpan);
            if (el.colSpan > 1)
                marks.name("ColSpan").integer(el.colSpan);
            marks.dictEnd();
        }
        marks.dictEnd().end("PUT");
    }

    // The parent tree: each page's marked content by MCID, then each
    // annotation, to the element that owns it.
    for (size_t p = 0; p < m_mcidOwners.size(); ++p) {
        if (m_mcidOwners[p].empty())
            continue;
        marks.begin().object(kPageArray, static_cast<int>(p)).integer(0).arrayBegin();
        for (int owner : m_mcidOwners[p])
            marks.object(kElement, owner);
        marks.arrayEnd().end("PUTINTERVAL");
    }
    marks.begin().object(kParentTree, 0).dictBegin().name("Nums").arrayBegin();
    for (size_t p = 0; p < m_mcidOwners.size(); ++p)
        marks.integer(static_cast<long long>(p)).object(kPageArray, static_cast<int>(p));
    for (size_t a = 0; a < m_annotations.size(); ++a)
        marks.integer(static_cast<long long>(m_mcidOwners.size() + a)).object(kElement, m_annotations[a].element);
    marks.arrayEnd().dictEnd().end("PUT");
    marks.begin().object(kRoot, 0).dictBegin().name("Type").name("StructTreeRoot").name("K").object(kElement, 0)
        .name("ParentTree").object(kParentTree, 0).name("ParentTreeNextKey")
        .integer(static_cast<long long>(m_mcidOwners.size() + m_annotations.size())).dictEnd().end("PUT");
    marks.begin().catalog().dictBegin().name("StructTreeRoot").object(kRoot, 0).name("MarkInfo").dictBegin()
        .name("Marked").boolean(true).dictEnd().name("ViewerPreferences").dictBegin().name("DisplayDocTitle")
        .boolean(true).dictEnd().dictEnd().end("PUT");
    return marks;
}

std::vector<MissingAlt> StructureTree::missingAlt() const
{
    std::vector<MissingAlt> out;
    for (const Element &e : m_elements) {
        if (e.type != "Figure" || !e.alt.empty())
            continue;
        bool drawn = false;
        for (const Kid &k : e.kids)
            drawn = drawn || k.kind == Kid::Kind::Content;
        if (drawn)
            out.push_back({e.page >= 0 ? m_pageNumbers[static_cast<size_t>(e.page)] : 0, e.title});
    }
    return out;
}

} // namespace pubserver::tags
