#pragma once

// Typed reads of librevenge property lists, with units turned into points.

#include <librevenge/librevenge.h>

#include <string>

namespace pubserver::props {

/// True when the list holds the key.
bool has(const librevenge::RVNGPropertyList &p, const char *key);
/// The value as text, or `fallback`.
std::string string(const librevenge::RVNGPropertyList &p, const char *key, const std::string &fallback = {});
/// A length in points (inches, points and twips are converted), or `fallback`.
double length(const librevenge::RVNGPropertyList &p, const char *key, double fallback = 0);
/// A plain number (a percentage as a fraction, 50% gives 0.5), or `fallback`.
double number(const librevenge::RVNGPropertyList &p, const char *key, double fallback = 0);
/// An integer, or `fallback`.
int integer(const librevenge::RVNGPropertyList &p, const char *key, int fallback = 0);
/// A boolean ("true"/"1"), or `fallback`.
bool boolean(const librevenge::RVNGPropertyList &p, const char *key, bool fallback = false);

/// An RGB colour in 0..1.
struct Colour {
    double r = 0, g = 0, b = 0;
};
/// Parses "#rrggbb"; false (and `out` untouched) for anything else.
bool parseColour(const std::string &text, Colour &out);
/// The colour under `key`, or `fallback`.
Colour colour(const librevenge::RVNGPropertyList &p, const char *key, Colour fallback = {});

/// Decoded binary data of `key` (librevenge keeps it base64-encoded as text).
librevenge::RVNGBinaryData binary(const librevenge::RVNGPropertyList &p, const char *key);

} // namespace pubserver::props
