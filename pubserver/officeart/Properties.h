#pragma once

// Property tables of shapes ([MS-ODRAW] 2.2.9, 2.3.1): entries of a
// property id and a 32-bit value, the complex ones followed by their data.

#include "pubserver/officeart/Records.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pubserver::officeart {

/// One property.
struct Property {
    uint32_t value = 0;                ///< the value, or the length of the complex data
    bool blip = false;                 ///< fBid: the value is a picture of the picture store
    bool complex = false;              ///< fComplex: data follows the table
    std::vector<unsigned char> data;   ///< the complex data (empty when it did not fit)
};

/// The properties of one table.
class PropertyTable {
public:
    /// Reads the body of an OfficeArtFOPT record holding `count` entries.
    /// Entries past the body's end and complex data that would run past it
    /// are left out, with every entry after them.
    static PropertyTable read(const Bytes &body, unsigned count);

    /// The property `id`, or nullptr.
    const Property *find(uint16_t id) const;
    bool empty() const { return m_props.empty(); }
    size_t size() const { return m_props.size(); }
    const std::map<uint16_t, Property> &all() const { return m_props; }

private:
    std::map<uint16_t, Property> m_props;
};

/// The tables of one shape, looked up in order (primary, secondary, then
/// tertiary table), with the defaults of [MS-ODRAW] where none has a value.
class ShapeProperties {
public:
    void add(PropertyTable table) { m_tables.push_back(std::move(table)); }

    /// The first table's property `id`, or nullptr.
    const Property *find(uint16_t id) const;
    /// The value of `id`, or `fallback`.
    uint32_t value(uint16_t id, uint32_t fallback) const;
    /// The value of `id` read as a signed number.
    int32_t signedValue(uint16_t id, int32_t fallback) const;
    /// A 16.16 fixed-point value as a number.
    double fixed(uint16_t id, double fallback) const;
    /// Bit `bit` (0 to 15) of the Boolean property set `id`: taken from the
    /// first table whose use-bit (`bit` + 16) is set, else `fallback`.
    bool flag(uint16_t id, int bit, bool fallback) const;
    /// A complex property holding UTF-16 text, as UTF-8 up to its first NUL.
    std::string text(uint16_t id) const;

private:
    std::vector<PropertyTable> m_tables;
};

/// UTF-16LE bytes as UTF-8, up to the first NUL; broken pairs become U+FFFD.
std::string utf16ToUtf8(const unsigned char *data, size_t size);

} // namespace pubserver::officeart
