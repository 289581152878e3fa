#pragma once

// Where the text of a column may go when other objects of the page ask
// text to wrap around them: square (their box), tight (their wrap
// polygon), or top and bottom (nothing beside them), each kept the
// object's wrap distances away.

#include "pubserver/Recording.h"

#include <utility>
#include <vector>

namespace pubserver {

/// A stretch of a line, from `left` to `right` points.
using Gap = std::pair<double, double>;

/// The objects text keeps away from, in a column's coordinates (points
/// from its top left).
class WrapArea {
public:
    WrapArea() = default;
    /// The objects of `wraps` that text of the text box with `own` index
    /// goes around (those in front of it that wrap text and overlap it),
    /// seen from a column whose top left is (`x`, `y`) on the page and
    /// which is `width` x `height` points.
    WrapArea(const std::vector<TextWrap> &wraps, int own, double x, double y, double width, double height);

    /// True when nothing keeps text away: the column is laid out as a whole.
    bool empty() const { return m_items.empty(); }

    /// How many objects keep text away.
    size_t count() const { return m_items.size(); }

    /// The free stretches of [0, width] for a line from `top` to `bottom`,
    /// left to right; stretches narrower than `narrowest` are left out.
    std::vector<Gap> gaps(double width, double top, double bottom, double narrowest = 0) const;

    /// The nearest bottom, below `top`, of the objects that block the band
    /// from `top` to `bottom`: where a line that found no room tries again;
    /// infinity when none blocks it.
    double nextTop(double top, double bottom) const;

    /// The column's height: objects never push a line below it.
    double height() const { return m_height; }

private:
    struct Item {
        double x0, y0, x1, y1;   ///< the box with the wrap distances
        double top, bottom;      ///< the object's own top and bottom
        int mode;                ///< as TextWrap::mode
        double left, right;      ///< distances beside a polygon
        std::vector<std::pair<double, double>> polygon;
    };
    /// The stretch of x the item blocks in the band, or false for none.
    static bool blocked(const Item &it, double top, double bottom, double &x0, double &x1);
    std::vector<Item> m_items;
    double m_height = 0;
};

} // namespace pubserver
