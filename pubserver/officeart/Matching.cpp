#include "pubserver/officeart/Matching.h"

#include "pubserver/Props.h"
#include "pubserver/Shapes.h"
#include "pubserver/officeart/Colours.h"
#include "pubserver/officeart/Presets.h"
#include "pubserver/officeart/ShapeStyle.h"
#include "pubserver/officeart/WordArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace pubserver::officeart {

using Op = DrawCall::Op;

namespace {

constexpr double kEmuPerPoint = 12700;
// How far apart, in points, the edges of a shape's box and of the reading
// library's drawing of it may lie: the library moves lines by half their
// width and rounds to hundredths of an inch.
constexpr double kTolerance = 2.5;

using Rect = pubserver::Extents;

// A page of the recording with the boxes of its drawing calls.
struct PageView {
    RecordedPage *page = nullptr;
    double width = 0, height = 0;
    std::vector<std::pair<size_t, Rect>> boxes; // call index, box
    std::unordered_map<uint64_t, std::vector<size_t>> byCentre; // grid cell -> entries of `boxes`
};

// The grid cell of a box's centre; cells are twice the tolerance wide, so a
// box that pairs with another has its centre in the same or a next cell.
uint64_t cell(double x, double y)
{
    const auto q = [](double v) { return static_cast<uint32_t>(static_cast<int32_t>(std::floor(v / (2 * kTolerance)))); };
    return (uint64_t(q(x)) << 32) | q(y);
}

uint64_t centreCell(const Rect &r, int dx = 0, int dy = 0)
{
    return cell((r.x0 + r.x1) / 2 + dx * 2 * kTolerance, (r.y0 + r.y1) / 2 + dy * 2 * kTolerance);
}

PageView view(cairo_t *scratch, RecordedPage &page)
{
    PageView v;
    v.page = &page;
    Recording::pageSize(page, v.width, v.height);
    for (size_t i = 0; i < page.calls.size(); ++i) {
        Rect r;
        if (callExtents(scratch, page.calls[i], r) && std::isfinite(r.x0 + r.y0 + r.x1 + r.y1)) {
            v.byCentre[centreCell(r)].push_back(v.boxes.size());
            v.boxes.emplace_back(i, r);
        }
    }
    return v;
}

Rect pageRect(const Shape &s, const PageView &v)
{
    return {v.width / 2 + s.bounds.left / kEmuPerPoint, v.height / 2 + s.bounds.top / kEmuPerPoint,
            v.width / 2 + s.bounds.right / kEmuPerPoint, v.height / 2 + s.bounds.bottom / kEmuPerPoint};
}

bool pairable(const Shape &s)
{
    return s.hasBounds && !s.group() && !s.hidden;
}

// How far apart two boxes are, or infinity when they are not the same box.
double distance(const Rect &a, const Rect &b, bool turned)
{
    const double cx = std::fabs((a.x0 + a.x1) - (b.x0 + b.x1)) / 2, cy = std::fabs((a.y0 + a.y1) - (b.y0 + b.y1)) / 2;
    if (turned) // the library's points are turned: only the centres compare
        return cx <= kTolerance && cy <= kTolerance ? cx + cy : std::numeric_limits<double>::infinity();
    const double d[4] = {std::fabs(a.x0 - b.x0), std::fabs(a.y0 - b.y0), std::fabs(a.x1 - b.x1), std::fabs(a.y1 - b.y1)};
    for (double e : d)
        if (e > kTolerance)
            return std::numeric_limits<double>::infinity();
    return d[0] + d[1] + d[2] + d[3];
}

bool turned(const Shape &s)
{
    return std::fmod(s.rotation, 90.0) != 0;
}

// Whether a call may be the library's drawing of a shape.
bool compatible(const Shape &s, const DrawCall &c)
{
    if (s.text)
        return c.op == Op::Path || c.op == Op::Polygon || c.op == Op::Polyline;
    if (c.op == Op::StartText)
        return s.kind == 202; // msosptTextBox
    return true;
}

// Pairs each pairable shape of `d` with an unused call of `v`: shape index -> call index.
std::vector<std::pair<size_t, size_t>> pairShapes(const DrawingPage &d, const PageView &v)
{
    std::vector<std::pair<size_t, size_t>> pairs;
    std::vector<bool> used(v.page->calls.size(), false);
    for (size_t si = 0; si < d.shapes.size(); ++si) {
        const Shape &s = d.shapes[si];
        if (!pairable(s))
            continue;
        const Rect want = pageRect(s, v);
        double best = std::numeric_limits<double>::infinity();
        size_t bestCall = 0;
        for (const auto &[ci, box] : v.boxes) {
            if (used[ci] || !compatible(s, v.page->calls[ci]))
                continue;
            const double dist = distance(want, box, turned(s));
            if (dist < best) {
                best = dist;
                bestCall = ci;
            }
        }
        if (std::isfinite(best)) {
            used[bestCall] = true;
            pairs.emplace_back(si, bestCall);
        }
    }
    return pairs;
}

// The style the library set for the shape it draws with the call at
// `index`, or nullptr when that call draws no shape of its own style.
DrawCall *styleFor(RecordedPage &page, size_t index)
{
    const Op op = page.calls[index].op;
    if (op != Op::Rectangle && op != Op::Ellipse && op != Op::Polygon && op != Op::Path)
        return nullptr;
    for (size_t i = index; i-- > 0;) {
        const Op before = page.calls[i].op;
        if (before == Op::SetStyle)
            return &page.calls[i];
        if (before != Op::StartLayer && before != Op::OpenGroup)
            return nullptr; // another shape's call: its style is not this one's
    }
    return nullptr;
}

void learnScheme(const Shape &s, const DrawCall *style, Scheme &scheme)
{
    if (!style)
        return;
    props::Colour c;
    if (s.filled && s.fill.kind == Fill::Kind::Solid && s.fill.colour.schemeIndex()
        && props::string(style->props, "draw:fill") == "solid"
        && props::parseColour(props::string(style->props, "draw:fill-color"), c))
        scheme.learn(s.fill.colour.red(), c);
    if (s.line.visible && s.line.colour.schemeIndex() && props::string(style->props, "draw:stroke") != "none"
        && props::parseColour(props::string(style->props, "svg:stroke-color"), c))
        scheme.learn(s.line.colour.red(), c);
}

// The library fills a shape only when its fill colour is stored; a filled
// shape without one has the default fill, white.
void addDefaultFill(const Shape &s, DrawCall *style)
{
    if (!style || s.text || !s.filled || s.fill.kind != Fill::Kind::Solid || s.fill.colourGiven)
        return;
    if (props::string(style->props, "draw:fill", "none") != "none")
        return;
    style->props.insert("draw:fill", "solid");
    style->props.insert("draw:fill-color", hexColour(props::Colour {1, 1, 1}).c_str());
    style->props.insert("draw:opacity", s.fill.opacity, librevenge::RVNG_PERCENT);
}

// libmspub stretches a picture over its frame whole; the drawing stream
// says which share of each side the frame cuts off.
void addCrop(const Shape &s, DrawCall *style)
{
    if (!style || !s.crop.any() || props::string(style->props, "draw:fill") != "bitmap")
        return;
    style->props.insert("tessal:crop-top", s.crop.top);
    style->props.insert("tessal:crop-bottom", s.crop.bottom);
    style->props.insert("tessal:crop-left", s.crop.left);
    style->props.insert("tessal:crop-right", s.crop.right);
}

bool tiledBitmap(const DrawCall *style)
{
    return style && props::string(style->props, "draw:fill") == "bitmap"
        && props::string(style->props, "style:repeat") != "stretch" && !props::has(style->props, "tessal:tile-scale-x");
}

bool scaledTexture(const Shape &s)
{
    return s.filled && s.fill.kind == Fill::Kind::Texture && (s.fill.tileScaleX != 1 || s.fill.tileScaleY != 1);
}

// A texture's tile is drawn at the scale the drawing stream gives it.
void addTileScale(const Shape &s, DrawCall *style)
{
    if (!scaledTexture(s) || !tiledBitmap(style))
        return;
    style->props.insert("tessal:tile-scale-x", s.fill.tileScaleX);
    style->props.insert("tessal:tile-scale-y", s.fill.tileScaleY);
}

// The name and alternative text the author gave a shape, for the tags of
// the call that draws it.
void addNames(const Shape &s, DrawCall &call)
{
    if (!s.description.empty())
        call.props.insert("tessal:alt", s.description.c_str());
    if (!s.name.empty())
        call.props.insert("tessal:name", s.name.c_str());
}

// Each shape's wrap data, in drawing order (back to front); a text box the
// library draws learns which entry is its own ("tessal:wrap-index"), as
// only the objects in front of it move its text.
void addWraps(const DrawingPage &d, const PageView &v, const std::vector<std::pair<size_t, size_t>> &pairs)
{
    std::vector<size_t> callOf(d.shapes.size(), SIZE_MAX);
    for (auto [si, ci] : pairs)
        callOf[si] = ci;
    for (size_t si = 0; si < d.shapes.size(); ++si) {
        const Shape &s = d.shapes[si];
        if (!pairable(s))
            continue;
        if (callOf[si] != SIZE_MAX && v.page->calls[callOf[si]].op == Op::StartText)
            v.page->calls[callOf[si]].props.insert("tessal:wrap-index", static_cast<int>(v.page->wraps.size()));
        const Rect r = pageRect(s, v);
        TextWrap w;
        w.x = r.x0;
        w.y = r.y0;
        w.width = r.x1 - r.x0;
        w.height = r.y1 - r.y0;
        w.mode = s.wrap.mode;
        w.left = s.wrap.left;
        w.top = s.wrap.top;
        w.right = s.wrap.right;
        w.bottom = s.wrap.bottom;
        w.behindText = s.wrap.behindText;
        w.drawn = callOf[si] != SIZE_MAX || (s.text && !s.text->text.empty());
        for (auto [px, py] : s.wrap.polygon)
            w.polygon.emplace_back(r.x0 + px * w.width, r.y0 + py * w.height);
        v.page->wraps.push_back(std::move(w));
    }
}

// How many shapes of `d` have a call of `v` to pair with (a quick count,
// through the grid: each page is weighed against every drawing).
size_t overlap(const DrawingPage &d, const PageView &v)
{
    size_t n = 0;
    for (const Shape &s : d.shapes) {
        if (!pairable(s))
            continue;
        const Rect want = pageRect(s, v);
        bool found = false;
        for (int dx = -1; dx <= 1 && !found; ++dx)
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                auto it = v.byCentre.find(centreCell(want, dx, dy));
                if (it == v.byCentre.end())
                    continue;
                for (size_t b : it->second)
                    if (compatible(s, v.page->calls[v.boxes[b].first])
                        && std::isfinite(distance(want, v.boxes[b].second, turned(s)))) {
                        found = true;
                        break;
                    }
            }
        n += found;
    }
    return n;
}

struct Pairing {
    PageView view;
    const DrawingPage *drawing = nullptr;
    std::vector<std::pair<size_t, size_t>> shapes;
};

// The shapes of `d` that none of `pairings` paired, in their order.
DrawingPage unpairedShapes(const DrawingPage &d, const std::vector<Pairing> &pairings)
{
    std::unordered_set<uint32_t> paired; // shape ids are unique in a document
    for (const Pairing &p : pairings)
        if (p.drawing->id == d.id)
            for (auto [si, ci] : p.shapes)
                paired.insert(p.drawing->shapes[si].id);
    DrawingPage rest;
    rest.id = d.id;
    for (const Shape &shape : d.shapes)
        if (!paired.count(shape.id))
            rest.shapes.push_back(shape);
    return rest;
}

// Gives each recorded page the drawing whose shapes pair best with its
// calls. Publisher 2010 may keep the shapes of several pages in one
// drawing: a page left without a drawing then takes the shapes no other
// page paired, from the drawing where most of them pair with its calls
// (kept in `leftovers`).
std::vector<Pairing> pairPages(Recording &rec, const Drawing &drawing, std::deque<DrawingPage> &leftovers)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t *scratch = cairo_create(surface);
    std::vector<PageView> views;
    for (RecordedPage &p : rec.masters)
        views.push_back(view(scratch, p));
    for (RecordedPage &p : rec.pages)
        views.push_back(view(scratch, p));
    cairo_destroy(scratch);
    cairo_surface_destroy(surface);
    std::vector<std::tuple<size_t, size_t, size_t>> scores; // shapes paired, view, drawing
    for (size_t vi = 0; vi < views.size(); ++vi)
        for (size_t di = 0; di < drawing.pages.size(); ++di) {
            const size_t n = overlap(drawing.pages[di], views[vi]);
            if (n > 0)
                scores.emplace_back(n, vi, di);
        }
    // Ties go to the earlier page and drawing.
    std::stable_sort(scores.begin(), scores.end(), [](const auto &a, const auto &b) { return std::get<0>(a) > std::get<0>(b); });
    std::vector<bool> viewTaken(views.size()), drawingTaken(drawing.pages.size());
    std::vector<Pairing> out;
    for (const auto &[n, vi, di] : scores) {
        if (viewTaken[vi] || drawingTaken[di])
            continue;
        viewTaken[vi] = drawingTaken[di] = true;
        out.push_back({views[vi], &drawing.pages[di], pairShapes(drawing.pages[di], views[vi])});
    }
    for (size_t vi = 0; vi < views.size(); ++vi) {
        if (viewTaken[vi])
            continue;
        // At least two shapes must pair, so that a lone shape that happens
        // to lie where another page has one does not bring its drawing.
        size_t best = 1;
        const DrawingPage *bestDrawing = nullptr;
        for (const DrawingPage &d : drawing.pages) {
            leftovers.push_back(unpairedShapes(d, out));
            const size_t n = overlap(leftovers.back(), views[vi]);
            if (n > best) {
                best = n;
                bestDrawing = &leftovers.back();
            } else {
                leftovers.pop_back();
            }
        }
        if (bestDrawing)
            out.push_back({views[vi], bestDrawing, pairShapes(*bestDrawing, views[vi])});
    }
    // A drawing shared by pages cannot tell which page a shape that paired
    // with nothing belongs to: each page keeps only the shapes it paired.
    std::unordered_map<unsigned, int> users;
    for (const Pairing &p : out)
        ++users[p.drawing->id];
    for (Pairing &p : out) {
        if (users[p.drawing->id] < 2)
            continue;
        DrawingPage own;
        own.id = p.drawing->id;
        std::sort(p.shapes.begin(), p.shapes.end()); // drawing order
        for (auto &[si, ci] : p.shapes) {
            own.shapes.push_back(p.drawing->shapes[si]);
            si = own.shapes.size() - 1;
        }
        leftovers.push_back(std::move(own));
        p.drawing = &leftovers.back();
    }
    return out;
}

// A page's background is a shape of a drawing of its own, which pairs with
// no page: its texture's scale goes to the tiled fill the library draws
// over the same box.
void addBackgroundTileScales(const Drawing &drawing, std::vector<Pairing> &pairings)
{
    std::unordered_set<uint32_t> paired;
    for (const Pairing &p : pairings)
        for (auto [si, ci] : p.shapes)
            paired.insert(p.drawing->shapes[si].id);
    for (const DrawingPage &d : drawing.pages)
        for (const Shape &s : d.shapes) {
            if (!pairable(s) || !scaledTexture(s) || paired.count(s.id))
                continue;
            for (Pairing &p : pairings)
                for (const auto &[ci, box] : p.view.boxes)
                    if (DrawCall *style = styleFor(*p.view.page, ci);
                        tiledBitmap(style) && std::isfinite(distance(pageRect(s, p.view), box, false)))
                        addTileScale(s, style);
        }
}

// "#rrggbb" of a colour the scheme resolves; empty when it cannot.
std::string colourHex(ColourRef ref, const Scheme &scheme)
{
    const std::optional<props::Colour> c = scheme.resolve(ref);
    if (!c)
        return {};
    auto byte = [](double v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c->r), byte(c->g), byte(c->b));
    return buf;
}

// The parts of each table (cell fills, grid lines) by the number of the
// table's shape.
using TableParts = std::map<uint32_t, std::vector<const Shape *>>;
using Alignments = std::map<uint32_t, std::map<std::pair<uint32_t, uint32_t>, unsigned>>;

TableParts tableParts(const Drawing &drawing)
{
    TableParts parts;
    for (const DrawingPage &d : drawing.pages)
        for (const Shape &s : d.shapes)
            if (s.tablePart)
                parts[s.tablePart->table].push_back(&s);
    return parts;
}

// Puts a table's cell fills and grid lines on the cells of the table call
// at `start`, as the background and borders of each cell. A line runs
// along every cell it borders: row line i is the top of the cells of row i
// and the bottom of those that end above it.
void applyTableParts(std::vector<DrawCall> &calls, size_t start, const std::vector<const Shape *> &parts,
                     const std::map<std::pair<uint32_t, uint32_t>, unsigned> &alignments, const Scheme &scheme)
{
    static const char *const kAlign[] = {"top", "middle", "bottom"};
    const librevenge::RVNGPropertyListVector *columns = calls[start].props.child("librevenge:table-columns");
    const long cols = columns ? static_cast<long>(columns->count()) : 0;
    if (cols <= 0)
        return;
    std::map<uint32_t, std::string> fills, rowLines, columnLines;
    for (const Shape *s : parts) {
        if (!s->filled || s->fill.kind == Fill::Kind::None)
            continue;
        const std::string colour = colourHex(s->fill.colour, scheme);
        if (colour.empty())
            continue;
        char spec[48];
        std::snprintf(spec, sizeof spec, "%.3fpt solid %s", std::max(0.0, s->line.width), colour.c_str());
        switch (s->tablePart->kind) {
        case TablePart::Kind::CellFill: fills[s->tablePart->index] = colour; break;
        case TablePart::Kind::RowLine: rowLines[s->tablePart->index] = spec; break;
        case TablePart::Kind::ColumnLine: columnLines[s->tablePart->index] = spec; break;
        }
    }
    auto put = [](librevenge::RVNGPropertyList &p, const char *key, const std::map<uint32_t, std::string> &from,
                  long index) {
        if (index < 0)
            return;
        if (auto it = from.find(static_cast<uint32_t>(index)); it != from.end())
            p.insert(key, it->second.c_str());
    };
    int depth = 0;
    for (size_t i = start + 1; i < calls.size(); ++i) {
        DrawCall &c = calls[i];
        if (c.op == Op::StartTable)
            ++depth;
        else if (c.op == Op::EndTable && depth-- == 0)
            break;
        if (c.op != Op::OpenCell || depth != 0)
            continue;
        const long r = props::integer(c.props, "librevenge:row", -1);
        const long col = props::integer(c.props, "librevenge:column", -1);
        if (r < 0 || col < 0 || col >= cols)
            continue;
        const long cs = std::max(1, props::integer(c.props, "table:number-columns-spanned", 1));
        const long rs = std::max(1, props::integer(c.props, "table:number-rows-spanned", 1));
        put(c.props, "fo:background-color", fills, r * cols + col);
        put(c.props, "fo:border-top", rowLines, r);
        put(c.props, "fo:border-bottom", rowLines, r + rs);
        put(c.props, "fo:border-left", columnLines, col);
        put(c.props, "fo:border-right", columnLines, col + cs);
        if (auto a = alignments.find({static_cast<uint32_t>(r), static_cast<uint32_t>(col)}); a != alignments.end())
            c.props.insert("style:vertical-align", kAlign[std::min(a->second, 2u)]);
    }
}

// Each table shape of the pairing's drawing that has parts or cell
// alignments gives them to the table call at its place.
void addTableParts(Pairing &p, const TableParts &parts, const Alignments &alignments, const Scheme &scheme)
{
    static const std::vector<const Shape *> noParts;
    static const std::map<std::pair<uint32_t, uint32_t>, unsigned> noAlignments;
    std::vector<DrawCall> &calls = p.view.page->calls;
    std::set<size_t> done;
    for (const Shape &s : p.drawing->shapes) {
        if (!s.seqNum || !pairable(s))
            continue;
        auto pt = parts.find(*s.seqNum);
        auto al = alignments.find(*s.seqNum);
        if (pt == parts.end() && al == alignments.end())
            continue;
        const Rect want = pageRect(s, p.view);
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].op != Op::StartTable || done.count(i))
                continue;
            const librevenge::RVNGPropertyList &tp = calls[i].props;
            const double x = props::length(tp, "svg:x"), y = props::length(tp, "svg:y");
            const Rect box {x, y, x + props::length(tp, "svg:width"), y + props::length(tp, "svg:height")};
            if (!std::isfinite(distance(want, box, turned(s))))
                continue;
            applyTableParts(calls, i, pt != parts.end() ? pt->second : noParts,
                            al != alignments.end() ? al->second : noAlignments, scheme);
            done.insert(i);
            break;
        }
    }
}

void placeWordArt(Pairing &p, const Scheme &scheme)
{
    RecordedPage &page = *p.view.page;
    const DrawingPage &d = *p.drawing;
    std::vector<size_t> callOf(d.shapes.size(), SIZE_MAX);
    for (auto [si, ci] : p.shapes)
        callOf[si] = ci;
    // Added calls go after the call of the shape drawn before them; they
    // are inserted last, from the back, so the indexes stay valid.
    std::vector<std::pair<size_t, DrawCall>> inserts;
    size_t after = page.calls.size();
    bool seenAny = false;
    for (size_t si = 0; si < d.shapes.size(); ++si) {
        const Shape &s = d.shapes[si];
        const size_t ci = callOf[si];
        if (s.text && !s.text->text.empty() && s.hasBounds && !s.hidden) {
            DrawCall call = wordArtCall(s, scheme, p.view.width, p.view.height);
            if (ci != SIZE_MAX && page.calls[ci].op == Op::Path) {
                page.calls[ci] = std::move(call);
            } else if (ci != SIZE_MAX) {
                inserts.emplace_back(ci + 1, std::move(call));
            } else {
                inserts.emplace_back(seenAny ? after + 1 : page.calls.size(), std::move(call));
            }
        } else if (ci == SIZE_MAX && s.hasBounds && !s.hidden && !s.group() && !s.tablePart && drawnHere(s.kind)) {
            // A preset the library has no geometry for: it drew nothing.
            // Its style, its outline, then the style in force there before,
            // for the calls after it; inserted from the back, so listed
            // last to first.
            const Rect r = pageRect(s, p.view);
            DrawCall path {Op::Path, {}, {}};
            librevenge::RVNGPropertyListVector outline;
            if (presetOutline(s, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, outline)) {
                path.props.insert("svg:d", outline);
                addNames(s, path);
                // Before anything was drawn: in front of the style of the
                // next shape drawn, else last.
                size_t at = seenAny ? after + 1 : page.calls.size();
                if (!seenAny) {
                    for (size_t later = si + 1; later < d.shapes.size(); ++later)
                        if (callOf[later] != SIZE_MAX)
                            at = std::min(at, callOf[later]);
                    while (at > 0 && at < page.calls.size() && page.calls[at - 1].op == Op::SetStyle)
                        --at;
                }
                DrawCall restore {Op::SetStyle, {}, {}};
                for (size_t k = std::min(at, page.calls.size()); k-- > 0;)
                    if (page.calls[k].op == Op::SetStyle) {
                        restore.props = page.calls[k].props;
                        break;
                    }
                inserts.emplace_back(at, std::move(restore));
                inserts.emplace_back(at, std::move(path));
                inserts.emplace_back(at, DrawCall {Op::SetStyle, shapeStyle(s, scheme), {}});
            }
        }
        if (ci != SIZE_MAX) {
            after = ci;
            seenAny = true;
        }
    }
    std::stable_sort(inserts.begin(), inserts.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (auto &[at, call] : inserts)
        page.calls.insert(page.calls.begin() + static_cast<std::ptrdiff_t>(std::min(at, page.calls.size())), std::move(call));
}

// A drawing that holds the shapes of several pages, as "Contents" lists
// them, split into one drawing for each (the shapes no page lists in one
// more): identical shapes on several pages (a banner in the same place on
// each) pair with the right page only so. A group's members go with it.
Drawing splitByPage(const Drawing &drawing, const std::vector<std::vector<uint32_t>> &pageShapes)
{
    std::unordered_map<uint32_t, size_t> pageOf;
    for (size_t p = 0; p < pageShapes.size(); ++p)
        for (uint32_t seq : pageShapes[p])
            pageOf.emplace(seq, p);
    Drawing out;
    out.blips = drawing.blips;
    unsigned nextId = 0x80000000u;
    for (const DrawingPage &d : drawing.pages) {
        std::vector<size_t> part(d.shapes.size(), SIZE_MAX); // page of each shape; SIZE_MAX: none
        size_t current = SIZE_MAX;
        std::set<size_t> pages;
        for (size_t i = 0; i < d.shapes.size(); ++i) {
            const Shape &s = d.shapes[i];
            if (s.depth == 0) {
                auto it = s.seqNum ? pageOf.find(*s.seqNum) : pageOf.end();
                current = it == pageOf.end() ? SIZE_MAX : it->second;
                if (current != SIZE_MAX)
                    pages.insert(current);
            }
            part[i] = current;
        }
        if (pages.size() < 2) {
            out.pages.push_back(d);
            continue;
        }
        std::map<size_t, DrawingPage> pieces;
        for (size_t i = 0; i < d.shapes.size(); ++i)
            pieces[part[i]].shapes.push_back(d.shapes[i]);
        for (auto &[page, piece] : pieces) {
            piece.id = nextId++;
            piece.background = d.background;
            out.pages.push_back(std::move(piece));
        }
    }
    return out;
}

} // namespace

void complete(Recording &rec, const Drawing &whole, const std::vector<std::vector<uint32_t>> &pageShapes,
              const Alignments &cellAlignments)
{
    if (whole.pages.empty())
        return;
    const Drawing drawing = splitByPage(whole, pageShapes);
    std::deque<DrawingPage> leftovers;
    std::vector<Pairing> pairings = pairPages(rec, drawing, leftovers);
    Scheme scheme;
    for (Pairing &p : pairings)
        for (auto [si, ci] : p.shapes)
            learnScheme(p.drawing->shapes[si], styleFor(*p.view.page, ci), scheme);
    for (Pairing &p : pairings)
        for (auto [si, ci] : p.shapes) {
            addDefaultFill(p.drawing->shapes[si], styleFor(*p.view.page, ci));
            addCrop(p.drawing->shapes[si], styleFor(*p.view.page, ci));
            addTileScale(p.drawing->shapes[si], styleFor(*p.view.page, ci));
            addNames(p.drawing->shapes[si], p.view.page->calls[ci]);
        }
    addBackgroundTileScales(drawing, pairings);
    const TableParts parts = tableParts(whole);
    if (!parts.empty() || !cellAlignments.empty())
        for (Pairing &p : pairings)
            addTableParts(p, parts, cellAlignments, scheme);
    // WordArt inserts calls: the views' call indexes hold only up to here.
    for (Pairing &p : pairings) {
        addWraps(*p.drawing, p.view, p.shapes);
        placeWordArt(p, scheme);
    }
}

} // namespace pubserver::officeart
