#include "pubserver/ContentsStream.h"

#include "pubserver/officeart/Drawing.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_map>

namespace pubserver::contents {

using officeart::Bytes;
using officeart::readSequence;

namespace {

// Documents keep their structure in a few hundred KiB; a larger stream is
// read up to this much.
constexpr size_t kMaxStreamBytes = 16u << 20;
constexpr double kEmuPerPoint = 12700;

// The data length that a block type implies: fixed sizes, or -1 where the
// data starts with its own length (which counts those four bytes).
int dataLength(uint8_t type)
{
    switch (type) {
    case 0x10: case 0x12: case 0x18: case 0x1a: case 0x07: return 2;
    case 0x20: case 0x22: case 0x58: case 0x68: case 0x70: case 0xb8: return 4;
    case 0x28: return 8;
    case 0x38: return 16;
    case 0x48: return 24;
    case 0x80: case 0x82: case 0x88: case 0x8a: case 0x90: case 0x98: case 0xa0: case 0xc0: return -1;
    default: return 0; // markers without data
    }
}

} // namespace

bool knownBlockType(uint8_t type)
{
    switch (type) {
    case 0x05: case 0x08: case 0x0a: case 0x78: return true; // markers without data
    default: return dataLength(type) != 0;
    }
}

namespace {

namespace type {
constexpr uint8_t TrailerDirectory = 0x90;
constexpr uint8_t Container = 0x88;
} // namespace type

constexpr uint32_t kMagic2002 = 0x002cace8;

// Chunk types and block ids of the trailer and the print settings.
constexpr uint32_t kPrintSettingsChunk = 0x8f;
constexpr uint8_t kChunkType = 0x02, kChunkOffset = 0x04;
constexpr uint8_t kPaperWidth = 0x0b, kPaperHeight = 0x0c;
// A page chunk, its list of shapes and the name it has when it is a master.
constexpr uint32_t kPageChunk = 0x43;
constexpr uint8_t kPageShapes = 0x02, kMasterName = 0x0e;
// A shape chunk (or its alternative form), the id of its story, its place
// among the story's linked boxes and the marker of a box that hyphenates.
constexpr uint32_t kShapeChunk = 0x01, kAltShapeChunk = 0x20;
constexpr uint8_t kShapeTextId = 0x27, kShapeTextLink = 0x28, kHyphenates = 0x02;

} // namespace

bool readBlock(const Bytes &bytes, size_t at, Block &out)
{
    if (at > bytes.size() || bytes.size() - at < 2)
        return false;
    out = {};
    out.id = bytes.data()[at];
    out.type = bytes.data()[at + 1];
    const size_t dataAt = at + 2;
    const int length = dataLength(out.type);
    if (length < 0) {
        uint32_t total = 0;
        if (!bytes.u32(dataAt, total) || total < 4 || total > bytes.size() - dataAt)
            return false;
        out.variable = true;
        out.body = bytes.slice(dataAt + 4, total - 4);
        out.end = dataAt + total;
        return true;
    }
    if (static_cast<size_t>(length) > bytes.size() - dataAt)
        return false;
    if (length == 2) {
        uint16_t v = 0;
        bytes.u16(dataAt, v);
        out.value = v;
    } else if (length == 4) {
        bytes.u32(dataAt, out.value);
    }
    out.end = dataAt + length;
    return true;
}

std::vector<Block> blocks(const Bytes &bytes)
{
    return readSequence<Block>(bytes, readBlock);
}

std::vector<Chunk> chunks(const Bytes &stream)
{
    std::vector<Chunk> out;
    // Publisher 2002 and later; older versions lay the stream out otherwise.
    uint32_t magic = 0, trailerAt = 0, trailerLength = 0;
    if (!stream.u32(0, magic) || magic != kMagic2002)
        return out;
    if (!stream.u32(0x1a, trailerAt) || !stream.u32(trailerAt, trailerLength) || trailerLength < 4)
        return out;
    // Lengths count their own four bytes. The trailer's parts follow its
    // length; the directory lists the chunks.
    for (const Block &part : blocks(stream.slice(size_t(trailerAt) + 4, trailerLength - 4))) {
        if (part.type != type::TrailerDirectory)
            continue;
        uint32_t number = 0;
        for (const Block &ref : blocks(part.body)) {
            // Every block of the directory counts, chunk or not.
            const uint32_t thisNumber = number++;
            if (ref.type != type::Container)
                continue;
            bool typed = false, placed = false;
            Chunk chunk;
            chunk.number = thisNumber;
            uint32_t offset = 0;
            for (const Block &field : blocks(ref.body)) {
                if (field.id == kChunkType && !field.variable) {
                    chunk.type = field.value;
                    typed = true;
                } else if (field.id == kChunkOffset && !field.variable) {
                    offset = field.value;
                    placed = true;
                }
            }
            if (!typed || !placed)
                continue;
            uint32_t length = 0;
            // A chunk that claims more than the stream holds is damaged.
            if (!stream.u32(offset, length) || length < 4 || length > stream.size() - offset)
                chunk.whole = false;
            else
                chunk.body = stream.slice(size_t(offset) + 4, length - 4);
            out.push_back(chunk);
        }
    }
    return out;
}

Paper paper(const Bytes &stream)
{
    for (const Chunk &chunk : chunks(stream)) {
        if (chunk.type != kPrintSettingsChunk)
            continue;
        Paper p;
        for (const Block &b : blocks(chunk.body)) {
            if (b.id == kPaperWidth && b.type == 0x20)
                p.width = b.value / kEmuPerPoint;
            else if (b.id == kPaperHeight && b.type == 0x20)
                p.height = b.value / kEmuPerPoint;
        }
        // Up to 200 inches, Publisher's largest page.
        if (p.width >= 1 && p.height >= 1 && p.width <= 14400 && p.height <= 14400)
            return p;
    }
    return {};
}

unsigned format(const Bytes &stream)
{
    uint32_t magic = 0;
    uint16_t version = 0;
    if (!stream.u32(0, magic) || magic != kMagic2002 || !stream.u16(12, version))
        return 0;
    return version;
}

int pagesWithShapes(const Bytes &stream)
{
    uint32_t magic = 0;
    if (!stream.u32(0, magic) || magic != kMagic2002)
        return 0;
    const std::vector<Chunk> all = chunks(stream);
    if (all.empty())
        return -1;
    int count = 0;
    for (const Chunk &chunk : all) {
        if (chunk.type != kPageChunk)
            continue;
        if (!chunk.whole)
            return -1;
        bool master = false, shapes = false;
        for (const Block &b : blocks(chunk.body)) {
            if (b.id == kMasterName && b.variable)
                for (size_t i = 0; i < b.body.size(); ++i)
                    master = master || b.body.data()[i] != 0;
            if (b.id == kPageShapes && b.variable)
                shapes = shapes || !blocks(b.body).empty();
        }
        count += shapes && !master;
    }
    return count;
}

std::vector<std::vector<uint32_t>> pageShapes(const Bytes &stream)
{
    std::vector<std::vector<uint32_t>> out;
    for (const Chunk &chunk : chunks(stream)) {
        if (chunk.type != kPageChunk)
            continue;
        std::vector<uint32_t> shapes;
        for (const Block &b : blocks(chunk.body))
            if (b.id == kPageShapes && b.variable)
                for (const Block &ref : blocks(b.body))
                    if (!ref.variable && ref.type == 0x70)
                        shapes.push_back(ref.value);
        out.push_back(std::move(shapes));
    }
    return out;
}

std::set<uint32_t> storiesNotHyphenated(const Bytes &stream)
{
    std::set<uint32_t> off, seen;
    for (const Chunk &chunk : chunks(stream)) {
        if (chunk.type != kShapeChunk && chunk.type != kAltShapeChunk)
            continue;
        std::optional<uint32_t> story;
        bool linked = false, hyphenates = false;
        for (const Block &b : blocks(chunk.body)) {
            if (b.id == kShapeTextId && b.type == 0x20)
                story = b.value;
            else if (b.id == kShapeTextLink && !b.variable)
                linked = b.value != 0;
            else if (b.id == kHyphenates && b.type == 0x08)
                hyphenates = true;
        }
        if (!story || linked || !seen.insert(*story).second)
            continue;
        if (!hyphenates)
            off.insert(*story);
    }
    return off;
}

std::vector<OlderChunk> olderChunks(const Bytes &stream, bool *whole)
{
    std::vector<OlderChunk> out;
    if (whole)
        *whole = false;
    uint32_t magic = 0, directoryAt = 0;
    uint16_t count = 0;
    if (!stream.u32(0, magic) || magic == kMagic2002 || !stream.u32(0x16, directoryAt)
        || !stream.u16(directoryAt, count))
        return out;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = size_t(directoryAt) + 2 + 10 * i;
        OlderChunk c;
        if (!stream.u16(at, c.flags) || !stream.u16(at + 2, c.num) || !stream.u16(at + 4, c.parent)
            || !stream.u32(at + 6, c.offset))
            return out;
        out.push_back(c);
    }
    if (whole)
        *whole = true;
    return out;
}

int groupDepth(const Bytes &stream, int limit)
{
    struct Ref {
        uint16_t num = 0, parent = 0, kind = 0xffff;
    };
    std::vector<Ref> refs;
    std::unordered_multimap<uint16_t, size_t> children;
    for (const OlderChunk &c : olderChunks(stream)) {
        Ref r{c.num, c.parent};
        stream.u16(c.offset, r.kind);
        children.emplace(r.parent, refs.size());
        refs.push_back(r);
    }
    constexpr uint16_t kPage = 0x14, kGroup = 0x0f;
    // Level by level down from the pages, as libmspub reads them. A chunk
    // has one parent, but numbers may repeat, so each is taken once.
    std::vector<bool> seen(refs.size());
    std::deque<std::pair<size_t, int>> todo;
    for (size_t i = 0; i < refs.size(); ++i)
        if (refs[i].kind == kPage) {
            seen[i] = true;
            todo.emplace_back(i, 0);
        }
    int deepest = 0;
    while (!todo.empty()) {
        const auto [i, depth] = todo.front();
        todo.pop_front();
        deepest = std::max(deepest, depth);
        if (depth > limit)
            break;
        auto [from, to] = children.equal_range(refs[i].num);
        for (auto it = from; it != to; ++it)
            if (!seen[it->second] && refs[it->second].kind == kGroup) {
                seen[it->second] = true;
                todo.emplace_back(it->second, depth + 1);
            }
    }
    return deepest;
}

std::vector<unsigned char> readContents(librevenge::RVNGInputStream &document)
{
    return officeart::readSubStream(document, "Contents", kMaxStreamBytes);
}

CellAlignments cellAlignments(const Bytes &stream)
{
    // A table chunk names the chunk of its cells; that one holds a list of
    // cells, each with its first and last row and column and its settings.
    constexpr uint32_t kTableChunk = 0x10, kCellsChunk = 0x63;
    constexpr uint8_t kTableCells = 0x6b, kCellList = 0x02;
    constexpr uint8_t kFirstRow = 0x01, kFirstColumn = 0x03, kVerticalAlign = 0x07;
    const std::vector<Chunk> all = chunks(stream);
    std::unordered_map<uint32_t, const Chunk *> cellsByNumber;
    for (const Chunk &c : all)
        if (c.type == kCellsChunk)
            cellsByNumber.emplace(c.number, &c);
    CellAlignments out;
    for (const Chunk &table : all) {
        if (table.type != kTableChunk)
            continue;
        for (const Block &b : blocks(table.body)) {
            if (b.id != kTableCells || b.variable)
                continue;
            auto cells = cellsByNumber.find(b.value);
            if (cells == cellsByNumber.end())
                continue;
            for (const Block &list : blocks(cells->second->body)) {
                if (list.id != kCellList || !list.variable)
                    continue;
                for (const Block &cell : blocks(list.body)) {
                    if (!cell.variable)
                        continue;
                    uint32_t row = 0, column = 0;
                    std::optional<unsigned> align;
                    for (const Block &f : blocks(cell.body)) {
                        if (f.variable)
                            continue;
                        if (f.id == kFirstRow)
                            row = f.value;
                        else if (f.id == kFirstColumn)
                            column = f.value;
                        else if (f.id == kVerticalAlign && f.value <= 2)
                            align = f.value;
                    }
                    if (align)
                        out[table.number][{row, column}] = *align;
                }
            }
        }
    }
    return out;
}

Setup readSetup(const Bytes &stream)
{
    return {paper(stream), format(stream), pagesWithShapes(stream), storiesNotHyphenated(stream),
            groupDepth(stream, kMaxGroupDepth), pageShapes(stream), cellAlignments(stream)};
}

} // namespace pubserver::contents
