#include "pubserver/officeart/Presets.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace pubserver::officeart {

namespace {

// Preset geometry is given in a square of 21600 units stretched over the box.
constexpr double kUnits = 21600;
constexpr double kHalf = kUnits / 2;
constexpr double kPi = 3.14159265358979323846;

using Point = std::pair<double, double>;

enum Kind : uint16_t {
    WedgeRectCallout = 61,
    WedgeRoundRectCallout = 62,
    WedgeEllipseCallout = 63,
    LeftArrowCallout = 77,
    RightArrowCallout = 78,
    UpArrowCallout = 79,
    DownArrowCallout = 80,
};

double adjust(const Shape &s, size_t i, double fallback)
{
    return i < s.adjust.size() && s.adjust[i] ? double(*s.adjust[i]) : fallback;
}

// The tail of a wedge callout: where it leaves the body and its tip. The
// tail starts on the side the tip lies beyond, on the half of that side
// nearer the tip, a quarter of the side wide. False when the tip lies in
// the body (no tail).
bool wedgeBase(double tx, double ty, int &side, double &from, double &to)
{
    if (tx >= 0 && tx <= kUnits && ty >= 0 && ty <= kUnits)
        return false;
    const double dx = tx - kHalf, dy = ty - kHalf;
    side = std::fabs(dy) >= std::fabs(dx) ? (dy < 0 ? 0 : 2) : (dx < 0 ? 3 : 1); // top, right, bottom, left
    const double along = side == 0 || side == 2 ? tx : ty;
    if (along < kHalf) {
        from = kUnits / 6;
        to = from + kUnits / 4;
    } else {
        to = kUnits * 5 / 6;
        from = to - kUnits / 4;
    }
    return true;
}

// A rectangle's outline, clockwise from the top left, with corners rounded
// by `radius` units (as short segments) and the tail put in on its side.
std::vector<Point> wedgeBox(double tx, double ty, double radius)
{
    int side = -1;
    double from = 0, to = 0;
    const bool tail = wedgeBase(tx, ty, side, from, to);
    std::vector<Point> pts;
    auto corner = [&](double cx, double cy, double startDeg) {
        if (radius <= 0) {
            pts.emplace_back(cx + radius * std::cos(startDeg * kPi / 180), cy + radius * std::sin(startDeg * kPi / 180));
            return;
        }
        for (int i = 0; i <= 8; ++i) {
            const double a = (startDeg + 90.0 * i / 8) * kPi / 180;
            pts.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
        }
    };
    const double r = radius;
    // Top edge, left to right.
    corner(r, r, 180);
    if (tail && side == 0) {
        pts.emplace_back(from, 0);
        pts.emplace_back(tx, ty);
        pts.emplace_back(to, 0);
    }
    corner(kUnits - r, r, 270);
    if (tail && side == 1) {
        pts.emplace_back(kUnits, from);
        pts.emplace_back(tx, ty);
        pts.emplace_back(kUnits, to);
    }
    corner(kUnits - r, kUnits - r, 0);
    if (tail && side == 2) {
        pts.emplace_back(to, kUnits);
        pts.emplace_back(tx, ty);
        pts.emplace_back(from, kUnits);
    }
    corner(r, kUnits - r, 90);
    if (tail && side == 3) {
        pts.emplace_back(0, to);
        pts.emplace_back(tx, ty);
        pts.emplace_back(0, from);
    }
    return pts;
}

// An ellipse's outline with the tail leaving it towards the tip, a sixth
// of a turn wide at its base.
std::vector<Point> wedgeEllipse(double tx, double ty)
{
    std::vector<Point> pts;
    const double dx = tx - kHalf, dy = ty - kHalf;
    const bool tail = (dx * dx + dy * dy) > kHalf * kHalf;
    const double towards = std::atan2(dy, dx), spread = tail ? kPi / 12 : 0;
    constexpr int kSteps = 72;
    for (int i = 0; i <= kSteps; ++i) {
        const double a = towards + spread + (2 * kPi - 2 * spread) * i / kSteps;
        pts.emplace_back(kHalf + kHalf * std::cos(a), kHalf + kHalf * std::sin(a));
    }
    if (tail)
        pts.emplace_back(tx, ty);
    return pts;
}

// An arrow callout pointing right: the box up to a1, the shaft between a4
// and its mirror, the head from a3 with its barbs at a2 and its mirror.
std::vector<Point> rightArrowCallout(double a1, double a2, double a3, double a4)
{
    const double u = kUnits;
    return {{0, 0}, {a1, 0}, {a1, a4}, {a3, a4}, {a3, a2}, {u, kHalf}, {a3, u - a2}, {a3, u - a4}, {a1, u - a4},
            {a1, u}, {0, u}};
}

// The same pointing left: the box from a1, the head's tip at 0.
std::vector<Point> leftArrowCallout(double a1, double a2, double a3, double a4)
{
    const double u = kUnits;
    return {{a1, 0}, {u, 0}, {u, u}, {a1, u}, {a1, u - a4}, {a3, u - a4}, {a3, u - a2}, {0, kHalf}, {a3, a2},
            {a3, a4}, {a1, a4}};
}

std::vector<Point> transposed(std::vector<Point> pts)
{
    for (Point &p : pts)
        std::swap(p.first, p.second);
    return pts;
}

} // namespace

bool drawnHere(uint16_t kind)
{
    switch (kind) {
    case WedgeRectCallout:
    case WedgeRoundRectCallout:
    case WedgeEllipseCallout:
    case LeftArrowCallout:
    case RightArrowCallout:
    case UpArrowCallout:
    case DownArrowCallout: return true;
    default: return false;
    }
}

bool presetOutline(const Shape &s, double x, double y, double width, double height, librevenge::RVNGPropertyListVector &out)
{
    // Handles far outside the square are damage; they are kept within reach.
    auto adj = [&](size_t i, double fallback) { return std::clamp(adjust(s, i, fallback), -10 * kUnits, 11 * kUnits); };
    auto inside = [&](size_t i, double fallback) { return std::clamp(adjust(s, i, fallback), 0.0, kUnits); };
    std::vector<Point> pts;
    switch (s.kind) {
    case WedgeRectCallout: pts = wedgeBox(adj(0, 1350), adj(1, 25920), 0); break;
    case WedgeRoundRectCallout: pts = wedgeBox(adj(0, 1350), adj(1, 25920), kUnits / 6); break;
    case WedgeEllipseCallout: pts = wedgeEllipse(adj(0, 1350), adj(1, 25920)); break;
    case RightArrowCallout:
        pts = rightArrowCallout(inside(0, 14400), inside(1, 5400), inside(2, 18000), inside(3, 8100));
        break;
    case LeftArrowCallout: pts = leftArrowCallout(inside(0, 7200), inside(1, 5400), inside(2, 3600), inside(3, 8100)); break;
    // Up and down are left and right with x and y swapped.
    case DownArrowCallout:
        pts = transposed(rightArrowCallout(inside(0, 14400), inside(1, 5400), inside(2, 18000), inside(3, 8100)));
        break;
    case UpArrowCallout:
        pts = transposed(leftArrowCallout(inside(0, 7200), inside(1, 5400), inside(2, 3600), inside(3, 8100)));
        break;
    default: return false;
    }
    if (!(width > 0) || !(height > 0) || !std::isfinite(x + y + width + height))
        return false;
    const double cx = x + width / 2, cy = y + height / 2;
    const double turn = s.rotation * kPi / 180, c = std::cos(turn), sn = std::sin(turn);
    bool first = true;
    for (auto [u, v] : pts) {
        if (s.flipH())
            u = kUnits - u;
        if (s.flipV())
            v = kUnits - v;
        const double px = x + u / kUnits * width - cx, py = y + v / kUnits * height - cy;
        librevenge::RVNGPropertyList a;
        a.insert("librevenge:path-action", first ? "M" : "L");
        a.insert("svg:x", cx + px * c - py * sn, librevenge::RVNG_POINT);
        a.insert("svg:y", cy + px * sn + py * c, librevenge::RVNG_POINT);
        out.append(a);
        first = false;
    }
    librevenge::RVNGPropertyList close;
    close.insert("librevenge:path-action", "Z");
    out.append(close);
    return true;
}

} // namespace pubserver::officeart
