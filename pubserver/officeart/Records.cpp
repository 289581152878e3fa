#include "pubserver/officeart/Records.h"

namespace pubserver::officeart {

bool Bytes::u16(size_t at, uint16_t &out) const
{
    if (at > m_size || m_size - at < 2)
        return false;
    out = static_cast<uint16_t>(m_data[at] | (m_data[at + 1] << 8));
    return true;
}

bool Bytes::u32(size_t at, uint32_t &out) const
{
    if (at > m_size || m_size - at < 4)
        return false;
    out = m_data[at] | (m_data[at + 1] << 8) | (m_data[at + 2] << 16) | (static_cast<uint32_t>(m_data[at + 3]) << 24);
    return true;
}

Bytes Bytes::slice(size_t at, size_t length) const
{
    if (at >= m_size)
        return {};
    return Bytes(m_data + at, length < m_size - at ? length : m_size - at);
}

bool readRecord(const Bytes &bytes, size_t at, Record &out)
{
    uint16_t verInstance = 0, type = 0;
    uint32_t length = 0;
    if (!bytes.u16(at, verInstance) || !bytes.u16(at + 2, type) || !bytes.u32(at + 4, length))
        return false;
    if (type < 0xF000)
        return false;
    const size_t bodyAt = at + 8;
    if (length > bytes.size() - bodyAt)
        return false;
    out.version = verInstance & 0xF;
    out.instance = verInstance >> 4;
    out.type = type;
    out.body = bytes.slice(bodyAt, length);
    out.end = bodyAt + length;
    return true;
}

std::vector<Record> children(const Bytes &bytes)
{
    return readSequence<Record>(bytes, readRecord);
}

bool findChild(const Bytes &container, uint16_t type, Record &out)
{
    Record r;
    for (size_t at = 0; readRecord(container, at, r); at = r.end) {
        if (r.type == type) {
            out = r;
            return true;
        }
    }
    return false;
}

} // namespace pubserver::officeart
