#include "pubserver/officeart/Properties.h"

namespace pubserver::officeart {

PropertyTable PropertyTable::read(const Bytes &body, unsigned count)
{
    PropertyTable table;
    struct Entry {
        uint16_t id;
        Property prop;
    };
    std::vector<Entry> entries;
    // A table that claims more entries than its bytes hold stops where they end.
    const size_t fits = body.size() / 6;
    if (count > fits)
        count = static_cast<unsigned>(fits);
    entries.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        uint16_t opid = 0;
        uint32_t value = 0;
        body.u16(i * 6, opid);
        body.u32(i * 6 + 2, value);
        Entry e {static_cast<uint16_t>(opid & 0x3FFF), {}};
        e.prop.value = value;
        e.prop.blip = opid & 0x4000;
        e.prop.complex = opid & 0x8000;
        entries.push_back(std::move(e));
    }
    // Complex data follows the table in the order of the entries.
    size_t at = size_t(count) * 6;
    for (Entry &e : entries) {
        if (e.prop.complex) {
            if (e.prop.value > body.size() - at)
                break; // overruns the record: this entry and those after it are lost
            e.prop.data.assign(body.data() + at, body.data() + at + e.prop.value);
            at += e.prop.value;
        }
        table.m_props.emplace(e.id, std::move(e.prop));
    }
    return table;
}

const Property *PropertyTable::find(uint16_t id) const
{
    auto it = m_props.find(id);
    return it == m_props.end() ? nullptr : &it->second;
}

const Property *ShapeProperties::find(uint16_t id) const
{
    for (const PropertyTable &t : m_tables)
        if (const Property *p = t.find(id))
            return p;
    return nullptr;
}

uint32_t ShapeProperties::value(uint16_t id, uint32_t fallback) const
{
    const Property *p = find(id);
    return p && !p->complex ? p->value : fallback;
}

int32_t ShapeProperties::signedValue(uint16_t id, int32_t fallback) const
{
    const Property *p = find(id);
    return p && !p->complex ? static_cast<int32_t>(p->value) : fallback;
}

double ShapeProperties::fixed(uint16_t id, double fallback) const
{
    const Property *p = find(id);
    return p && !p->complex ? static_cast<int32_t>(p->value) / 65536.0 : fallback;
}

bool ShapeProperties::flag(uint16_t id, int bit, bool fallback) const
{
    for (const PropertyTable &t : m_tables) {
        const Property *p = t.find(id);
        if (p && !p->complex && (p->value >> (bit + 16)) & 1)
            return (p->value >> bit) & 1;
    }
    return fallback;
}

std::string ShapeProperties::text(uint16_t id) const
{
    const Property *p = find(id);
    if (!p || !p->complex)
        return {};
    return utf16ToUtf8(p->data.data(), p->data.size());
}

namespace {

void putUtf8(std::string &out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string utf16ToUtf8(const unsigned char *data, size_t size)
{
    std::string out;
    const size_t units = size / 2;
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = data[2 * i] | (data[2 * i + 1] << 8);
        if (c == 0)
            break;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
            const uint32_t low = data[2 * i + 2] | (data[2 * i + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        putUtf8(out, c);
    }
    return out;
}

} // namespace pubserver::officeart
