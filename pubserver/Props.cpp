#include "pubserver/Props.h"

#include <cstdlib>
#include <cstring>

namespace pubserver::props {

bool has(const librevenge::RVNGPropertyList &p, const char *key)
{
    return p[key] != nullptr;
}

std::string string(const librevenge::RVNGPropertyList &p, const char *key, const std::string &fallback)
{
    const librevenge::RVNGProperty *v = p[key];
    return v ? std::string(v->getStr().cstr()) : fallback;
}

double length(const librevenge::RVNGPropertyList &p, const char *key, double fallback)
{
    const librevenge::RVNGProperty *v = p[key];
    if (!v)
        return fallback;
    switch (v->getUnit()) {
    case librevenge::RVNG_INCH: return v->getDouble() * 72.0;
    case librevenge::RVNG_POINT: return v->getDouble();
    case librevenge::RVNG_TWIP: return v->getDouble() / 20.0;
    case librevenge::RVNG_GENERIC: return v->getDouble();
    default: return fallback;
    }
}

double number(const librevenge::RVNGPropertyList &p, const char *key, double fallback)
{
    const librevenge::RVNGProperty *v = p[key];
    return v ? v->getDouble() : fallback;
}

int integer(const librevenge::RVNGPropertyList &p, const char *key, int fallback)
{
    const librevenge::RVNGProperty *v = p[key];
    return v ? v->getInt() : fallback;
}

bool boolean(const librevenge::RVNGPropertyList &p, const char *key, bool fallback)
{
    const librevenge::RVNGProperty *v = p[key];
    if (!v)
        return fallback;
    std::string s = v->getStr().cstr();
    return s == "true" || s == "1";
}

bool parseColour(const std::string &text, Colour &out)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    char *end = nullptr;
    unsigned long rgb = std::strtoul(text.c_str() + 1, &end, 16);
    if (*end != '\0')
        return false;
    out.r = ((rgb >> 16) & 0xff) / 255.0;
    out.g = ((rgb >> 8) & 0xff) / 255.0;
    out.b = (rgb & 0xff) / 255.0;
    return true;
}

Colour colour(const librevenge::RVNGPropertyList &p, const char *key, Colour fallback)
{
    Colour c = fallback;
    parseColour(string(p, key), c);
    return c;
}

librevenge::RVNGBinaryData binary(const librevenge::RVNGPropertyList &p, const char *key)
{
    const librevenge::RVNGProperty *v = p[key];
    if (!v)
        return {};
    return librevenge::RVNGBinaryData(v->getStr());
}

} // namespace pubserver::props
