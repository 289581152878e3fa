#include "pubserver/officeart/Colours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pubserver::officeart {

void Scheme::learn(unsigned index, const props::Colour &colour)
{
    m_colours.emplace(index, colour);
}

std::optional<props::Colour> Scheme::resolve(ColourRef ref) const
{
    if (ref.none())
        return std::nullopt;
    if (ref.schemeIndex()) {
        auto it = m_colours.find(ref.red());
        if (it == m_colours.end())
            return std::nullopt;
        return it->second;
    }
    // fPaletteRGB and fSystemRGB still carry the colour itself; palette and
    // system indexes name colours this reader does not have.
    if ((ref.flags() & ~0x06) != 0)
        return std::nullopt;
    return props::Colour {ref.red() / 255.0, ref.green() / 255.0, ref.blue() / 255.0};
}

std::string hexColour(const props::Colour &c)
{
    auto byte = [](double v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

} // namespace pubserver::officeart
