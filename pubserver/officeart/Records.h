#pragma once

// Office Drawing records ([MS-ODRAW] 2.2.1): the eight-byte header and the
// records of a container, every length checked against what holds it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pubserver::officeart {

/// Record types this reader knows ([MS-ODRAW] 2.2).
namespace rt {
constexpr uint16_t DggContainer = 0xF000;
constexpr uint16_t BStoreContainer = 0xF001;
constexpr uint16_t DgContainer = 0xF002;
constexpr uint16_t SpgrContainer = 0xF003;
constexpr uint16_t SpContainer = 0xF004;
constexpr uint16_t Fbse = 0xF007;
constexpr uint16_t Fdg = 0xF008;
constexpr uint16_t Fspgr = 0xF009;
constexpr uint16_t Fsp = 0xF00A;
constexpr uint16_t Fopt = 0xF00B;
constexpr uint16_t ChildAnchor = 0xF00F;
constexpr uint16_t ClientAnchor = 0xF010;
constexpr uint16_t ClientData = 0xF011;
constexpr uint16_t SecondaryFopt = 0xF121;
constexpr uint16_t TertiaryFopt = 0xF122;
} // namespace rt

/// A view of bytes that never reads outside itself.
class Bytes {
public:
    Bytes() = default;
    Bytes(const unsigned char *data, size_t size) : m_data(data), m_size(data ? size : 0) {}
    size_t size() const { return m_size; }
    const unsigned char *data() const { return m_data; }
    /// Little-endian reads; false, `out` untouched, where they would pass the end.
    bool u16(size_t at, uint16_t &out) const;
    bool u32(size_t at, uint32_t &out) const;
    /// The bytes [at, at + length), cut to what exists.
    Bytes slice(size_t at, size_t length) const;

private:
    const unsigned char *m_data = nullptr;
    size_t m_size = 0;
};

/// The items of `bytes` one after another as `read(bytes, at, item)` reads
/// them, up to the first that does not fit. Each item's `end` is where the
/// next starts and lies past `at`, so the reading ends.
template <typename Item, typename Read>
std::vector<Item> readSequence(const Bytes &bytes, Read read)
{
    std::vector<Item> out;
    Item item;
    for (size_t at = 0; read(bytes, at, item) && item.end > at; at = item.end)
        out.push_back(item);
    return out;
}

/// One record: its header fields and its body.
struct Record {
    uint16_t version = 0;  ///< recVer; 0xF marks a container
    uint16_t instance = 0; ///< recInstance
    uint16_t type = 0;     ///< recType
    Bytes body;            ///< the recLen bytes after the header
    size_t end = 0;        ///< offset just past the record in the bytes it was read from

    bool container() const { return version == 0xF; }
};

/// Reads the record at `at` of `bytes`: false when its header does not fit,
/// names no Office Drawing type (0xF000 to 0xFFFF) or its length runs past
/// the end.
bool readRecord(const Bytes &bytes, size_t at, Record &out);

/// The records of `bytes` one after another; stops at the first that does
/// not fit, so a damaged container yields the records before the damage.
std::vector<Record> children(const Bytes &bytes);

/// The first child of `container` of record type `type`, if any.
bool findChild(const Bytes &container, uint16_t type, Record &out);

} // namespace pubserver::officeart
