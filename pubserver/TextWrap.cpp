#include "pubserver/TextWrap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pubserver {

WrapArea::WrapArea(const std::vector<TextWrap> &wraps, int own, double x, double y, double width, double height)
    : m_height(height)
{
    // Only objects in front of the text box move its text; a text box of
    // its own number is not found when the drawing stream did not pair it.
    if (own < 0)
        return;
    for (size_t i = static_cast<size_t>(own) + 1; i < wraps.size(); ++i) {
        const TextWrap &w = wraps[i];
        if (!w.drawn || w.behindText || w.mode == 2 || !(w.width > 0) || !(w.height > 0))
            continue;
        Item it {w.x - w.left - x, w.y - w.top - y, w.x + w.width + w.right - x, w.y + w.height + w.bottom - y,
                 w.y - y, w.y + w.height - y, w.mode, w.left, w.right, {}};
        if (!std::isfinite(it.x0 + it.y0 + it.x1 + it.y1))
            continue;
        // An object moves the text only where it lies over the column
        // itself; its wrap distances alone do not bring it in (a label
        // just above a box leaves the box's first line as it is).
        const double ox = w.x - x, oy = w.y - y;
        if (ox + w.width <= 0 || ox >= width || oy + w.height <= 0 || oy >= height)
            continue;
        // An object around the whole column (a border drawn in front of a
        // poster's boxes) would leave no line any room; Publisher sets the
        // text as if it were not there.
        if (ox <= 0 && oy <= 0 && ox + w.width >= width && oy + w.height >= height)
            continue;
        if ((w.mode == 1 || w.mode == 4) && w.polygon.size() >= 3)
            for (auto [px, py] : w.polygon)
                it.polygon.emplace_back(px - x, py - y);
        m_items.push_back(std::move(it));
    }
}

bool WrapArea::blocked(const Item &it, double top, double bottom, double &x0, double &x1)
{
    // A line meets the object itself: its distances above and below keep
    // the next line off it, and do not push a line whose text clears it
    // (a title just over its subtitle stays on one line in Publisher's).
    if (bottom <= it.top || top >= it.bottom)
        return false;
    if (it.mode == 3) { // top and bottom: nothing beside it
        x0 = -1e9;
        x1 = 1e9;
        return true;
    }
    if (it.polygon.empty()) {
        x0 = it.x0;
        x1 = it.x1;
        return true;
    }
    // The polygon's extent within the band: its edges cut to the band, and
    // its corners inside it.
    bool any = false;
    x0 = 1e9;
    x1 = -1e9;
    const size_t n = it.polygon.size();
    for (size_t i = 0; i < n; ++i) {
        auto [ax, ay] = it.polygon[i];
        auto [bx, by] = it.polygon[(i + 1) % n];
        if (ay > by) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        const double lo = std::max(ay, top), hi = std::min(by, bottom);
        if (lo > hi)
            continue;
        if (by - ay < 1e-9) { // a level edge inside the band
            x0 = std::min({x0, ax, bx});
            x1 = std::max({x1, ax, bx});
        } else {
            for (double yy : {lo, hi}) {
                const double xx = ax + (bx - ax) * (yy - ay) / (by - ay);
                x0 = std::min(x0, xx);
                x1 = std::max(x1, xx);
            }
        }
        any = true;
    }
    if (!any)
        return false;
    x0 -= it.left;
    x1 += it.right;
    return true;
}

std::vector<Gap> WrapArea::gaps(double width, double top, double bottom, double narrowest) const
{
    std::vector<Gap> free {{0, width}};
    for (const Item &it : m_items) {
        double b0 = 0, b1 = 0;
        if (!blocked(it, top, bottom, b0, b1))
            continue;
        std::vector<Gap> next;
        for (const Gap &g : free) {
            if (b1 <= g.first || b0 >= g.second) {
                next.push_back(g);
                continue;
            }
            if (b0 > g.first)
                next.emplace_back(g.first, b0);
            if (b1 < g.second)
                next.emplace_back(b1, g.second);
        }
        free = std::move(next);
    }
    free.erase(std::remove_if(free.begin(), free.end(),
                              [&](const Gap &g) { return g.second - g.first < std::max(narrowest, 1.0); }),
               free.end());
    return free;
}

double WrapArea::nextTop(double top, double bottom) const
{
    double next = std::numeric_limits<double>::infinity();
    for (const Item &it : m_items) {
        double b0 = 0, b1 = 0;
        if (blocked(it, top, bottom, b0, b1))
            next = std::min(next, it.y1);
    }
    return next > top ? next : std::numeric_limits<double>::infinity();
}

} // namespace pubserver
