#include "pubserver/Shapes.h"

#include "pubserver/Images.h"
#include "pubserver/Metafile.h"
#include "pubserver/Props.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace pubserver {

void addPoints(cairo_t *cr, const librevenge::RVNGPropertyList &shape, bool close)
{
    const librevenge::RVNGPropertyListVector *pts = shape.child("svg:points");
    if (!pts || pts->count() == 0)
        return;
    for (unsigned long i = 0; i < pts->count(); ++i) {
        double x = props::length((*pts)[i], "svg:x"), y = props::length((*pts)[i], "svg:y");
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    if (close)
        cairo_close_path(cr);
}

namespace {

// Elliptical arc from the current point, after the SVG implementation notes.
void arcTo(cairo_t *cr, double rx, double ry, double rotDeg, bool large, bool sweep, double x, double y)
{
    double x0 = 0, y0 = 0;
    cairo_get_current_point(cr, &x0, &y0);
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx < 1e-9 || ry < 1e-9 || (x0 == x && y0 == y)) {
        cairo_line_to(cr, x, y);
        return;
    }
    const double phi = rotDeg * M_PI / 180, c = std::cos(phi), s = std::sin(phi);
    const double dx = (x0 - x) / 2, dy = (y0 - y) / 2;
    const double x1 = c * dx + s * dy, y1 = -s * dx + c * dy;
    double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double k = std::sqrt(std::max(0.0, num / den)) * (large == sweep ? -1 : 1);
    double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    double cx = c * cx1 - s * cy1 + (x0 + x) / 2, cy = s * cx1 + c * cy1 + (y0 + y) / 2;
    double a1 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
    double a2 = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx);
    double da = a2 - a1;
    if (sweep && da < 0)
        da += 2 * M_PI;
    if (!sweep && da > 0)
        da -= 2 * M_PI;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, phi);
    cairo_scale(cr, rx, ry);
    if (sweep)
        cairo_arc(cr, 0, 0, 1, a1, a1 + da);
    else
        cairo_arc_negative(cr, 0, 0, 1, a1, a1 + da);
    cairo_restore(cr);
}

} // namespace

bool isWordArtGuide(const librevenge::RVNGPropertyListVector &d)
{
    static const char *const actions[] = {"M", "L", "M", "L"};
    if (d.count() != 4)
        return false;
    for (unsigned long i = 0; i < 4; ++i)
        if (props::string(d[i], "librevenge:path-action") != actions[i])
            return false;
    auto x = [&](unsigned long i) { return props::length(d[i], "svg:x"); };
    auto y = [&](unsigned long i) { return props::length(d[i], "svg:y"); };
    const double tolerance = 0.01; // points
    return std::fabs(y(0) - y(1)) < tolerance && std::fabs(y(2) - y(3)) < tolerance
        && std::fabs(x(0) - x(2)) < tolerance && std::fabs(x(1) - x(3)) < tolerance
        && std::fabs(x(1) - x(0)) > tolerance && std::fabs(y(2) - y(0)) > tolerance;
}

bool addPathData(cairo_t *cr, const librevenge::RVNGPropertyListVector &d)
{
    bool closed = false;
    double lastX = 0, lastY = 0;
    for (unsigned long i = 0; i < d.count(); ++i) {
        const librevenge::RVNGPropertyList &a = d[i];
        const std::string action = props::string(a, "librevenge:path-action");
        const double x = props::length(a, "svg:x"), y = props::length(a, "svg:y");
        const bool haveCurrent = cairo_has_current_point(cr);
        if (action == "M") {
            cairo_move_to(cr, x, y);
            closed = false;
        } else if (action == "Z") {
            if (haveCurrent)
                cairo_close_path(cr);
            closed = true;
            continue;
        } else if (!haveCurrent) {
            cairo_move_to(cr, x, y);
        } else if (action == "L" || action == "H" || action == "V") {
            cairo_line_to(cr, action == "V" ? lastX : x, action == "H" ? lastY : y);
        } else if (action == "C") {
            cairo_curve_to(cr, props::length(a, "svg:x1"), props::length(a, "svg:y1"),
                           props::length(a, "svg:x2"), props::length(a, "svg:y2"), x, y);
        } else if (action == "Q") {
            double qx = props::length(a, "svg:x1"), qy = props::length(a, "svg:y1");
            cairo_curve_to(cr, lastX + 2.0 / 3 * (qx - lastX), lastY + 2.0 / 3 * (qy - lastY),
                           x + 2.0 / 3 * (qx - x), y + 2.0 / 3 * (qy - y), x, y);
        } else if (action == "A") {
            arcTo(cr, props::length(a, "svg:rx"), props::length(a, "svg:ry"), props::number(a, "librevenge:rotate"),
                  props::boolean(a, "librevenge:large-arc"), props::boolean(a, "librevenge:sweep"), x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
        if (cairo_has_current_point(cr))
            cairo_get_current_point(cr, &lastX, &lastY);
        closed = false;
    }
    return closed;
}

void addBox(cairo_t *cr, const librevenge::RVNGPropertyList &shape, bool ellipse)
{
    if (ellipse) {
        double cx = props::length(shape, "svg:cx"), cy = props::length(shape, "svg:cy");
        double rx = props::length(shape, "svg:rx"), ry = props::length(shape, "svg:ry");
        if (rx <= 0 || ry <= 0)
            return;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, -props::number(shape, "librevenge:rotate") * M_PI / 180);
        cairo_scale(cr, rx, ry);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_close_path(cr);
        cairo_restore(cr);
        return;
    }
    cairo_rectangle(cr, props::length(shape, "svg:x"), props::length(shape, "svg:y"),
                    props::length(shape, "svg:width"), props::length(shape, "svg:height"));
}

namespace {

double opacity(const librevenge::RVNGPropertyList &style, const char *key)
{
    double o = props::number(style, key, 1.0);
    return std::clamp(o, 0.0, 1.0);
}

void fillGradient(cairo_t *cr, const librevenge::RVNGPropertyList &style)
{
    double x1, y1, x2, y2;
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    // Angle 0 runs from top to bottom; angles turn counter-clockwise.
    const double a = props::number(style, "draw:angle") * M_PI / 180;
    const double dx = -std::sin(a), dy = std::cos(a);
    const double half = std::fabs(dx) * (x2 - x1) / 2 + std::fabs(dy) * (y2 - y1) / 2;
    cairo_pattern_t *pat = cairo_pattern_create_linear(cx - dx * half, cy - dy * half, cx + dx * half, cy + dy * half);
    const librevenge::RVNGPropertyListVector *stops = style.child("svg:linearGradient");
    if (stops && stops->count() > 0) {
        for (unsigned long i = 0; i < stops->count(); ++i) {
            const auto &s = (*stops)[i];
            props::Colour c = props::colour(s, "svg:stop-color");
            cairo_pattern_add_color_stop_rgba(pat, std::clamp(props::number(s, "svg:offset"), 0.0, 1.0), c.r, c.g, c.b,
                                              opacity(s, "svg:stop-opacity"));
        }
    } else {
        props::Colour start = props::colour(style, "draw:start-color", {1, 1, 1});
        props::Colour end = props::colour(style, "draw:end-color");
        cairo_pattern_add_color_stop_rgb(pat, 0, start.r, start.g, start.b);
        cairo_pattern_add_color_stop_rgb(pat, 1, end.r, end.g, end.b);
    }
    cairo_set_source(cr, pat);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(pat);
}

// A picture cut out with soft edges (a few pixels of partial alpha round a
// shape, as PNG labels and cards have them) has its edges made hard: cairo
// cannot put partial alpha into PostScript and draws the picture's region
// as a bitmap, and with it every text drawn over it, which the PDF then
// lacks. Pixels of at least half opacity become opaque, the others
// transparent, which PostScript masks natively. Pictures with larger
// translucent areas (shadows, glows) keep their alpha.
void hardenSoftEdges(cairo_surface_t *img)
{
    if (cairo_image_surface_get_format(img) != CAIRO_FORMAT_ARGB32)
        return;
    cairo_surface_flush(img);
    const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
    const int stride = cairo_image_surface_get_stride(img);
    unsigned char *data = cairo_image_surface_get_data(img);
    long partial = 0;
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const uint32_t *>(data + static_cast<long>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t a = row[x] >> 24;
            partial += a != 0 && a != 255;
        }
    }
    // Edges only: at most one pixel in fifty.
    if (partial == 0 || partial * 50 > static_cast<long>(w) * h)
        return;
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(data + static_cast<long>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t a = row[x] >> 24;
            if (a == 0 || a == 255)
                continue;
            if (a < 128) {
                row[x] = 0;
                continue;
            }
            // Premultiplied: the colour at full opacity.
            auto channel = [&](int shift) { return std::min<uint32_t>(255, ((row[x] >> shift) & 0xff) * 255 / a); };
            row[x] = 0xff000000u | (channel(16) << 16) | (channel(8) << 8) | channel(0);
        }
    }
    cairo_surface_mark_dirty(img);
}

// A turned picture's frame is the turned rectangle of the current path:
// the drawing is turned so that the frame lies square from (x1, y1) to
// (x2, y2), and the picture (and what its crop cuts off) turns with it.
// Without this a picture turned half round was drawn upright, its crop on
// the wrong sides.
void turnToFrame(cairo_t *cr, double &x1, double &y1, double &x2, double &y2)
{
    cairo_path_t *path = cairo_copy_path_flat(cr);
    std::vector<std::pair<double, double>> corners;
    for (int i = 0; i < path->num_data; i += path->data[i].header.length)
        if (path->data[i].header.type == CAIRO_PATH_MOVE_TO || path->data[i].header.type == CAIRO_PATH_LINE_TO)
            corners.emplace_back(path->data[i + 1].point.x, path->data[i + 1].point.y);
    cairo_path_destroy(path);
    if (corners.size() < 4)
        return;
    const double w = std::hypot(corners[1].first - corners[0].first, corners[1].second - corners[0].second);
    const double h = std::hypot(corners[2].first - corners[1].first, corners[2].second - corners[1].second);
    if (!(w > 0.01 && h > 0.01))
        return;
    const double cx = (corners[0].first + corners[2].first) / 2, cy = (corners[0].second + corners[2].second) / 2;
    // The first corner is the frame's top left, the second its top right.
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, std::atan2(corners[1].second - corners[0].second, corners[1].first - corners[0].first));
    x1 = -w / 2;
    y1 = -h / 2;
    x2 = w / 2;
    y2 = h / 2;
}

void fillBitmap(cairo_t *cr, const librevenge::RVNGPropertyList &style)
{
    const librevenge::RVNGBinaryData data = props::binary(style, "draw:fill-image");
    double x1, y1, x2, y2;
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    // A texture is tiled from the shape's top left, a pixel to a point at
    // its scale 1; a picture is stretched over the shape. libmspub marks
    // pictures "stretch" and gives textures a reference point but no repeat.
    const std::string repeat = props::string(style, "style:repeat");
    const bool tiled = repeat == "repeat" || (repeat.empty() && props::has(style, "draw:fill-image-ref-point"));
    cairo_save(cr);
    cairo_clip_preserve(cr);
    if (!tiled && std::fabs(props::number(style, "librevenge:rotate")) > 1e-6)
        turnToFrame(cr, x1, y1, x2, y2);
    if (!tiled) {
        // A cropped picture: the whole picture is larger than the shape, and
        // the shape shows the part left after the cut.
        const double top = props::number(style, "tessal:crop-top"), bottom = props::number(style, "tessal:crop-bottom");
        const double left = props::number(style, "tessal:crop-left"), right = props::number(style, "tessal:crop-right");
        if (top + bottom < 0.99 && left + right < 0.99) {
            const double w = (x2 - x1) / (1 - left - right), h = (y2 - y1) / (1 - top - bottom);
            x1 -= left * w;
            y1 -= top * h;
            x2 = x1 + w;
            y2 = y1 + h;
        }
    }
    // Metafiles as vectors where libwmf or libemf2svg can play them, else as pixels.
    if (tiled || !drawMetafile(cr, data, x1, y1, x2 - x1, y2 - y1)) {
        if (cairo_surface_t *img = decodeImage(data, props::string(style, "librevenge:mime-type"))) {
            applyColourMode(img, style);
            if (cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_PS)
                hardenSoftEdges(img);
            if (tiled) {
                cairo_pattern_t *tile = cairo_pattern_create_for_surface(img);
                cairo_pattern_set_extend(tile, CAIRO_EXTEND_REPEAT);
                // The drawing stream's tiling scale (tessal:tile-scale-*) shrinks or grows the tile.
                const double sx = props::number(style, "tessal:tile-scale-x", 1), sy = props::number(style, "tessal:tile-scale-y", 1);
                cairo_matrix_t m;
                cairo_matrix_init_scale(&m, sx > 0 ? 1 / sx : 1, sy > 0 ? 1 / sy : 1);
                cairo_matrix_translate(&m, -x1, -y1);
                cairo_pattern_set_matrix(tile, &m);
                cairo_set_source(cr, tile);
                cairo_paint(cr);
                cairo_pattern_destroy(tile);
            } else {
                paintImage(cr, img, x1, y1, x2 - x1, y2 - y1);
            }
            cairo_surface_destroy(img);
        }
    }
    cairo_restore(cr);
}

} // namespace

void fillPath(cairo_t *cr, const librevenge::RVNGPropertyList &style)
{
    const std::string fill = props::string(style, "draw:fill", "none");
    cairo_set_fill_rule(cr, props::string(style, "svg:fill-rule") == "evenodd" ? CAIRO_FILL_RULE_EVEN_ODD
                                                                               : CAIRO_FILL_RULE_WINDING);
    if (fill == "solid") {
        props::Colour c = props::colour(style, "draw:fill-color", {1, 1, 1});
        cairo_set_source_rgba(cr, c.r, c.g, c.b, opacity(style, "draw:opacity"));
        cairo_fill_preserve(cr);
    } else if (fill == "gradient") {
        fillGradient(cr, style);
    } else if (fill == "bitmap") {
        fillBitmap(cr, style);
    }
}

namespace {

void setDash(cairo_t *cr, const librevenge::RVNGPropertyList &style, double width)
{
    std::vector<double> dashes;
    const double unit = std::max(width, 0.5);
    const double gap = props::length(style, "draw:distance", unit * 2);
    for (int n = 1; n <= 2; ++n) {
        std::string countKey = "draw:dots" + std::to_string(n);
        std::string lengthKey = countKey + "-length";
        int count = props::integer(style, countKey.c_str(), 0);
        double len = props::length(style, lengthKey.c_str(), unit);
        if (props::string(style, lengthKey.c_str()).find('%') != std::string::npos)
            len = props::number(style, lengthKey.c_str()) * unit;
        for (int i = 0; i < count && i < 16; ++i) {
            dashes.push_back(std::max(len, 0.1));
            dashes.push_back(std::max(gap, 0.1));
        }
    }
    if (dashes.empty())
        dashes = {unit * 4, unit * 2};
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
}

// The SVG path syntax of marker shapes: M, L, H, V, C and Z, absolute or
// relative; a move followed by more pairs draws lines.
void addSvgPath(cairo_t *cr, const std::string &d)
{
    std::vector<double> nums;
    char cmd = 0;
    double x = 0, y = 0, startX = 0, startY = 0;
    auto flush = [&]() {
        const bool rel = std::islower(static_cast<unsigned char>(cmd));
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
        size_t i = 0;
        bool first = true;
        while (i < nums.size()) {
            const double ox = rel ? x : 0, oy = rel ? y : 0;
            if ((c == 'M' || c == 'L') && i + 1 < nums.size()) {
                x = ox + nums[i];
                y = oy + nums[i + 1];
                if (c == 'M' && first) {
                    cairo_move_to(cr, x, y);
                    startX = x;
                    startY = y;
                } else {
                    cairo_line_to(cr, x, y);
                }
                i += 2;
            } else if (c == 'H' || c == 'V') {
                (c == 'H' ? x : y) = (c == 'H' ? ox : oy) + nums[i];
                cairo_line_to(cr, x, y);
                i += 1;
            } else if (c == 'C' && i + 5 < nums.size()) {
                cairo_curve_to(cr, ox + nums[i], oy + nums[i + 1], ox + nums[i + 2], oy + nums[i + 3], ox + nums[i + 4],
                               oy + nums[i + 5]);
                x = ox + nums[i + 4];
                y = oy + nums[i + 5];
                i += 6;
            } else {
                break;
            }
            first = false;
        }
        nums.clear();
    };
    for (const char *p = d.c_str(); *p;) {
        const unsigned char ch = static_cast<unsigned char>(*p);
        if (std::isalpha(ch) && ch != 'e' && ch != 'E') {
            flush();
            cmd = static_cast<char>(ch);
            if (cmd == 'Z' || cmd == 'z') {
                cairo_close_path(cr);
                x = startX;
                y = startY;
            }
            ++p;
        } else if (std::isdigit(ch) || ch == '-' || ch == '+' || ch == '.') {
            char *end = nullptr;
            nums.push_back(std::strtod(p, &end));
            p = end > p ? end : p + 1;
        } else {
            ++p;
        }
    }
    flush();
}

// An arrow head from a marker path in its view box, pointing along (tx, ty).
void drawMarker(cairo_t *cr, const librevenge::RVNGPropertyList &style, const char *which, double x, double y,
                double tx, double ty)
{
    const std::string base = std::string("draw:marker-") + which;
    const std::string pathKey = base + "-path", boxKey = base + "-viewbox", widthKey = base + "-width";
    const std::string d = props::string(style, pathKey.c_str());
    if (d.empty())
        return;
    double vx = 0, vy = 0, vw = 0, vh = 0;
    if (std::sscanf(props::string(style, boxKey.c_str()).c_str(), "%lf %lf %lf %lf", &vx, &vy, &vw, &vh) != 4 || vw <= 0
        || vh <= 0)
        return;
    const double width = props::length(style, widthKey.c_str(), 6);
    const double len = std::hypot(tx, ty);
    if (len < 1e-9)
        return;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_translate(cr, x, y);
    // The marker points up in its box; its tip goes on the line's end.
    cairo_rotate(cr, std::atan2(ty, tx) + M_PI / 2);
    cairo_scale(cr, width / vw, width / vw);
    cairo_translate(cr, -vx - vw / 2, -vy);
    addSvgPath(cr, d);
    cairo_restore(cr);
    cairo_fill(cr);
}

} // namespace

void strokePath(cairo_t *cr, const librevenge::RVNGPropertyList &style)
{
    const std::string stroke = props::string(style, "draw:stroke", "solid");
    if (stroke == "none")
        return;
    double width = props::length(style, "svg:stroke-width", 0.72);
    if (width <= 0)
        width = 0.24; // hairline
    props::Colour c = props::colour(style, "svg:stroke-color");
    cairo_save(cr);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, opacity(style, "svg:stroke-opacity"));
    cairo_set_line_width(cr, width);
    const std::string join = props::string(style, "draw:stroke-linejoin", props::string(style, "svg:stroke-linejoin"));
    cairo_set_line_join(cr, join == "round" ? CAIRO_LINE_JOIN_ROUND
                            : join == "bevel" ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER);
    const std::string cap = props::string(style, "svg:stroke-linecap");
    cairo_set_line_cap(cr, cap == "round" ? CAIRO_LINE_CAP_ROUND
                           : cap == "square" ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
    if (stroke == "dash")
        setDash(cr, style, width);

    // Arrow heads sit at the ends of the first and last segments.
    cairo_path_t *path = cairo_copy_path_flat(cr);
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; path && i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t &h = path->data[i];
        if (h.header.type == CAIRO_PATH_MOVE_TO || h.header.type == CAIRO_PATH_LINE_TO)
            pts.emplace_back(path->data[i + 1].point.x, path->data[i + 1].point.y);
    }
    if (path)
        cairo_path_destroy(path);
    cairo_stroke_preserve(cr);
    if (pts.size() >= 2) {
        cairo_path_t *keep = cairo_copy_path(cr);
        auto [sx, sy] = pts[0];
        auto [nx, ny] = pts[1];
        drawMarker(cr, style, "start", sx, sy, sx - nx, sy - ny);
        auto [ex, ey] = pts.back();
        auto [px, py] = pts[pts.size() - 2];
        drawMarker(cr, style, "end", ex, ey, ex - px, ey - py);
        cairo_new_path(cr);
        cairo_append_path(cr, keep);
        cairo_path_destroy(keep);
    }
    cairo_restore(cr);
}

namespace {

void extend(Extents &r, bool &any, double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    if (!any) {
        r = {x, y, x, y};
        any = true;
        return;
    }
    r.x0 = std::min(r.x0, x);
    r.y0 = std::min(r.y0, y);
    r.x1 = std::max(r.x1, x);
    r.y1 = std::max(r.y1, y);
}

bool pointsBox(const librevenge::RVNGPropertyListVector *pts, Extents &r)
{
    bool any = false;
    for (unsigned long i = 0; pts && i < pts->count(); ++i)
        extend(r, any, props::length((*pts)[i], "svg:x"), props::length((*pts)[i], "svg:y"));
    return any;
}

} // namespace

bool callExtents(cairo_t *scratch, const DrawCall &c, Extents &r)
{
    const auto &p = c.props;
    switch (c.op) {
    case DrawCall::Op::Rectangle:
    case DrawCall::Op::GraphicObject:
    case DrawCall::Op::StartText: {
        if (!props::has(p, "svg:x") || !props::has(p, "svg:width"))
            return false;
        const double x = props::length(p, "svg:x"), y = props::length(p, "svg:y");
        r = {x, y, x + props::length(p, "svg:width"), y + props::length(p, "svg:height")};
        return true;
    }
    case DrawCall::Op::Ellipse: {
        const double cx = props::length(p, "svg:cx"), cy = props::length(p, "svg:cy");
        const double rx = props::length(p, "svg:rx"), ry = props::length(p, "svg:ry");
        r = {cx - rx, cy - ry, cx + rx, cy + ry};
        return true;
    }
    case DrawCall::Op::Polygon:
    case DrawCall::Op::Polyline: return pointsBox(p.child("svg:points"), r);
    case DrawCall::Op::Path:
    case DrawCall::Op::Connector: {
        const librevenge::RVNGPropertyListVector *d = p.child("svg:d");
        if (!d)
            return false;
        cairo_new_path(scratch);
        addPathData(scratch, *d);
        if (!cairo_has_current_point(scratch))
            return false;
        cairo_path_extents(scratch, &r.x0, &r.y0, &r.x1, &r.y1);
        cairo_new_path(scratch);
        return true;
    }
    default: return false;
    }
}

} // namespace pubserver
