#include "pubserver/CompoundFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pubserver::compound {

namespace {

// Sector numbers with a meaning of their own ([MS-CFB] 2.1).
constexpr uint32_t kMaxRegularSector = 0xfffffffa;
constexpr uint32_t kEndOfChain = 0xfffffffe;
constexpr uint32_t kNoStream = 0xffffffff;

constexpr size_t kHeaderSize = 512;
constexpr size_t kHeaderDifatEntries = 109;
constexpr size_t kEntrySize = 128;

enum EntryType : uint8_t { Storage = 1, Stream = 2, Root = 5 };

uint16_t u16(const unsigned char *p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const unsigned char *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t u64(const unsigned char *p) { return u32(p) | uint64_t(u32(p + 4)) << 32; }

/// The file's bytes, read on demand through the librevenge stream.
class Bytes {
public:
    explicit Bytes(librevenge::RVNGInputStream &in) : m_in(in)
    {
        if (m_in.seek(0, librevenge::RVNG_SEEK_END) == 0)
            m_size = static_cast<uint64_t>(m_in.tell());
    }
    uint64_t size() const { return m_size; }
    /// Copies `n` bytes at `offset`; false when they are not all there.
    bool read(uint64_t offset, size_t n, unsigned char *out)
    {
        if (offset > m_size || m_size - offset < n)
            return false;
        if (m_in.seek(static_cast<long>(offset), librevenge::RVNG_SEEK_SET) != 0)
            return false;
        unsigned long got = 0;
        const unsigned char *p = m_in.read(n, got);
        if (!p || got != n)
            return false;
        std::memcpy(out, p, n);
        return true;
    }

private:
    librevenge::RVNGInputStream &m_in;
    uint64_t m_size = 0;
};

struct Entry {
    std::string name;
    uint8_t type = 0;
    uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
    uint32_t start = 0;
    uint64_t size = 0;
};

std::string quoted(const std::string &name) { return "\"" + name + "\""; }

class Checker {
public:
    explicit Checker(librevenge::RVNGInputStream &in) : m_bytes(in) {}

    Result<> run()
    {
        if (Result<> r = readHeader(); !r)
            return r;
        if (Result<> r = readFat(); !r)
            return r;
        if (Result<> r = readDirectory(); !r)
            return r;
        if (Result<> r = readMiniFat(); !r)
            return r;
        return walkTree();
    }

private:
    uint64_t sectorOffset(uint32_t id) const { return (uint64_t(id) + 1) << m_shift; }
    // Whether `bytes` bytes of sector `id` lie inside the file.
    bool present(uint32_t id, uint64_t bytes) const
    {
        return sectorOffset(id) <= m_bytes.size() && m_bytes.size() - sectorOffset(id) >= bytes;
    }
    bool readSector(uint32_t id, std::vector<unsigned char> &out)
    {
        out.resize(m_sectorSize);
        return id <= kMaxRegularSector && m_bytes.read(sectorOffset(id), m_sectorSize, out.data());
    }

    Result<> readHeader()
    {
        unsigned char h[kHeaderSize];
        if (!m_bytes.read(0, kHeaderSize, h))
            return "the file ends inside its header";
        m_major = u16(h + 26);
        m_shift = u16(h + 30);
        m_miniShift = u16(h + 32);
        if (u16(h + 28) != 0xfffe || m_shift < 7 || m_shift > 16 || m_miniShift < 1 || m_miniShift >= m_shift)
            return "the header of the file is not valid";
        m_sectorSize = size_t(1) << m_shift;
        m_miniSize = size_t(1) << m_miniShift;
        m_fatSectors = u32(h + 44);
        m_firstDirectory = u32(h + 48);
        m_miniCutoff = u32(h + 56);
        m_firstMiniFat = u32(h + 60);
        m_miniFatSectors = u32(h + 64);
        m_firstDifat = u32(h + 68);
        m_difatSectors = u32(h + 72);
        for (size_t i = 0; i < kHeaderDifatEntries; ++i)
            m_difat.push_back(u32(h + 76 + 4 * i));
        // Every sector of the file is at most one sector of a table.
        m_fileSectors = m_bytes.size() >> m_shift;
        if (m_fatSectors > m_fileSectors || m_difatSectors > m_fileSectors || m_miniFatSectors > m_fileSectors)
            return "the file is shorter than its header declares";
        return {};
    }

    Result<> readFat()
    {
        // The sectors of the table beyond the first 109 are listed in a
        // chain of their own, each ending with the number of the next.
        std::vector<unsigned char> sector;
        uint32_t next = m_firstDifat;
        const size_t perDifat = m_sectorSize / 4 - 1;
        for (uint32_t i = 0; i < m_difatSectors && m_difat.size() < m_fatSectors; ++i) {
            if (!readSector(next, sector))
                return "the file ends before its table of sectors";
            for (size_t k = 0; k < perDifat; ++k)
                m_difat.push_back(u32(sector.data() + 4 * k));
            next = u32(sector.data() + 4 * perDifat);
        }
        if (m_difat.size() < m_fatSectors)
            return "the table of sectors is incomplete";
        for (uint32_t i = 0; i < m_fatSectors; ++i) {
            if (!readSector(m_difat[i], sector))
                return "the file ends before its table of sectors";
            for (size_t k = 0; k < m_sectorSize / 4; ++k)
                m_fat.push_back(u32(sector.data() + 4 * k));
        }
        m_seen.assign(m_fat.size(), 0);
        return {};
    }

    // Follows a chain in `table` from `start` for `count` links, calling
    // `visit(id, index)` on each; fails when the chain ends early, leaves
    // the table or comes back to a link it passed. `stamp` tells this walk
    // from earlier ones in `seen`.
    template <typename Visit>
    Result<> follow(const std::vector<uint32_t> &table, std::vector<uint32_t> &seen, uint32_t start,
                    uint64_t count, const std::string &what, Visit visit)
    {
        const uint32_t stamp = ++m_stamp;
        uint32_t id = start;
        for (uint64_t i = 0; i < count; ++i) {
            if (id == kEndOfChain)
                return what + " ends before its declared size";
            if (id >= table.size())
                return what + " points past the end of the file";
            if (seen[id] == stamp)
                return what + " runs in a loop";
            seen[id] = stamp;
            if (Result<> r = visit(id, i); !r)
                return r;
            id = table[id];
        }
        return {};
    }

    Result<> readDirectory()
    {
        std::vector<unsigned char> sector;
        const uint32_t stamp = ++m_stamp;
        for (uint32_t id = m_firstDirectory; id != kEndOfChain; id = m_fat[id]) {
            if (id >= m_fat.size() || !readSector(id, sector))
                return "the directory of the file points past its end";
            if (m_seen[id] == stamp)
                return "the directory of the file runs in a loop";
            m_seen[id] = stamp;
            for (size_t at = 0; at + kEntrySize <= m_sectorSize; at += kEntrySize)
                m_entries.push_back(entry(sector.data() + at));
        }
        if (m_entries.empty() || m_entries[0].type != Root)
            return "the directory of the file has no root";
        return {};
    }

    Entry entry(const unsigned char *p) const
    {
        Entry e;
        const size_t nameBytes = std::min<size_t>(u16(p + 64), 64);
        for (size_t i = 0; i + 1 < nameBytes; i += 2) {
            const uint16_t c = u16(p + i);
            if (c == 0)
                break;
            e.name += c >= 0x20 && c < 0x7f ? char(c) : '?';
        }
        e.type = p[66];
        e.left = u32(p + 68);
        e.right = u32(p + 72);
        e.child = u32(p + 76);
        e.start = u32(p + 116);
        // Version 3 files may leave junk in the upper half of the size.
        e.size = m_major == 3 ? u32(p + 120) : u64(p + 120);
        return e;
    }

    Result<> readMiniFat()
    {
        const Entry &root = m_entries[0];
        if (Result<> r = checkRegularStream(root.start, root.size, "the storage of small streams"); !r)
            return r;
        m_miniStreamSize = root.size;
        if (m_miniFatSectors == 0)
            return {};
        std::vector<unsigned char> sector;
        Result<> r = follow(m_fat, m_seen, m_firstMiniFat, m_miniFatSectors, "the table of small sectors",
                            [&](uint32_t id, uint64_t) -> Result<> {
                                if (!readSector(id, sector))
                                    return "the table of small sectors points past the end of the file";
                                for (size_t k = 0; k < m_sectorSize / 4; ++k)
                                    m_miniFat.push_back(u32(sector.data() + 4 * k));
                                return {};
                            });
        m_miniSeen.assign(m_miniFat.size(), 0);
        return r;
    }

    Result<> checkRegularStream(uint32_t start, uint64_t size, const std::string &what)
    {
        if (size == 0)
            return {};
        if (size > m_bytes.size())
            return what + " is declared larger than the whole file";
        const uint64_t count = (size + m_sectorSize - 1) >> m_shift;
        return follow(m_fat, m_seen, start, count, what, [&](uint32_t id, uint64_t i) -> Result<> {
            const uint64_t needed = i + 1 < count ? m_sectorSize : size - (i << m_shift);
            if (!present(id, needed))
                return what + " runs past the end of the file";
            return {};
        });
    }

    Result<> checkMiniStream(uint32_t start, uint64_t size, const std::string &what)
    {
        const uint64_t count = (size + m_miniSize - 1) >> m_miniShift;
        return follow(m_miniFat, m_miniSeen, start, count, what, [&](uint32_t id, uint64_t) -> Result<> {
            if ((uint64_t(id) + 1) << m_miniShift > m_miniStreamSize)
                return what + " points past the end of the storage of small streams";
            return {};
        });
    }

    Result<> walkTree()
    {
        std::vector<bool> visited(m_entries.size());
        std::vector<uint32_t> pending {m_entries[0].child};
        while (!pending.empty()) {
            const uint32_t index = pending.back();
            pending.pop_back();
            if (index == kNoStream)
                continue;
            if (index >= m_entries.size())
                return "an entry of the directory points past its end";
            if (visited[index])
                return "the directory of the file runs in a loop";
            visited[index] = true;
            const Entry &e = m_entries[index];
            pending.push_back(e.left);
            pending.push_back(e.right);
            if (e.type == Storage)
                pending.push_back(e.child);
            if (e.type != Stream || e.size == 0)
                continue;
            const std::string what = "the stream " + quoted(e.name);
            Result<> r = e.size < m_miniCutoff ? checkMiniStream(e.start, e.size, what)
                                               : checkRegularStream(e.start, e.size, what);
            if (!r)
                return r;
        }
        return {};
    }

    Bytes m_bytes;
    uint16_t m_major = 0, m_shift = 0, m_miniShift = 0;
    size_t m_sectorSize = 0, m_miniSize = 0;
    uint32_t m_fatSectors = 0, m_firstDirectory = 0, m_miniCutoff = 0, m_firstMiniFat = 0, m_miniFatSectors = 0,
             m_firstDifat = 0, m_difatSectors = 0;
    uint64_t m_fileSectors = 0, m_miniStreamSize = 0;
    std::vector<uint32_t> m_difat, m_fat, m_miniFat;
    std::vector<uint32_t> m_seen, m_miniSeen;
    uint32_t m_stamp = 0;
    std::vector<Entry> m_entries;
};

} // namespace

Result<> check(librevenge::RVNGInputStream &input)
{
    Result<> r = Checker(input).run();
    input.seek(0, librevenge::RVNG_SEEK_SET);
    return r;
}

} // namespace pubserver::compound
