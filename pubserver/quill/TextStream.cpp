#include "pubserver/quill/TextStream.h"

#include "pubserver/ContentsStream.h"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <set>

namespace pubserver::quill {

using officeart::Bytes;

namespace {

constexpr size_t kMaxStreamBytes = 64u << 20;
constexpr size_t kMaxChunks = 1u << 16;

struct Chunk {
    std::string name;
    uint32_t offset = 0, length = 0;
    uint16_t index = 0; ///< which of its kind (a "TOKN" chunk: the story it belongs to)
};

// The chunk directory: lists of 24-byte references chained from 0x18.
std::vector<Chunk> chunks(const Bytes &b)
{
    std::vector<Chunk> out;
    std::set<uint32_t> seen;
    uint32_t list = 0x18;
    while (list != 0xFFFFFFFF && seen.insert(list).second && out.size() < kMaxChunks) {
        uint16_t count = 0;
        uint32_t next = 0;
        if (!b.u16(list + 2, count) || !b.u32(list + 4, next))
            break;
        for (size_t i = 0; i < count && out.size() < kMaxChunks; ++i) {
            const size_t at = list + 8 + 24 * i;
            Chunk c;
            if (!b.u32(at + 16, c.offset) || !b.u32(at + 20, c.length) || !b.u16(at + 6, c.index))
                return out;
            c.name.assign(reinterpret_cast<const char *>(b.data() + at + 2), 4);
            out.push_back(c);
        }
        list = next;
    }
    return out;
}

std::string utf8(const Bytes &b, size_t at, size_t units)
{
    std::u16string s;
    uint16_t u = 0;
    for (size_t i = 0; i < units && b.u16(at + 2 * i, u); ++i)
        s.push_back(static_cast<char16_t>(u));
    gchar *text = g_utf16_to_utf8(reinterpret_cast<const gunichar2 *>(s.data()), static_cast<glong>(s.size()), nullptr,
                                  nullptr, nullptr);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

using contents::Block;

// The blocks of `b`, one after another; stops at the first that does not
// fit or is of a type whose length is not known.
std::vector<Block> blockList(const Bytes &b)
{
    std::vector<Block> out;
    Block k;
    for (size_t at = 0; at + 2 <= b.size() && contents::knownBlockType(b.data()[at + 1])
                        && contents::readBlock(b, at, k);
         at = k.end)
        out.push_back(k);
    return out;
}

// The blocks of a property set: a length that counts itself, then blocks.
std::vector<Block> blocks(const Bytes &set)
{
    uint32_t length = 0;
    if (!set.u32(0, length) || length < 4)
        return {};
    return blockList(set.slice(4, length - 4));
}

ListMarker listMarker(const Bytes &inner)
{
    ListMarker m;
    for (const Block &k : blockList(inner)) {
        if (k.id == 0x00)
            m.numbering = k.value;
        else if (k.id == 0x01)
            m.bulletChar = k.value;
    }
    return m;
}

ParagraphProps paragraphProps(const Bytes &set)
{
    ParagraphProps p;
    std::optional<unsigned> delimiter;
    for (const Block &k : blocks(set)) {
        const auto signedValue = static_cast<int32_t>(k.value);
        switch (k.id) {
        case 0x02: p.markerSize = signedValue; break;
        case 0x03: p.markerFont = k.value; break;
        case 0x04: p.align = k.value & 0xFF; break;
        case 0x0C: p.firstIndent = signedValue; break;
        case 0x0D: p.leftIndent = signedValue; break;
        case 0x0E: p.rightIndent = signedValue; break;
        case 0x12: p.spaceBefore = signedValue; break;
        case 0x13: p.spaceAfter = signedValue; break;
        case 0x15: p.restartAt = k.value; break;
        case 0x19: p.style = k.value; break;
        case 0x34: p.lineSpacing = k.value; break;
        case 0x57:
            if (k.type == 0x8a)
                p.list = listMarker(k.body);
            break;
        case 0x58: delimiter = k.value >> 16; break;
        default: break;
        }
    }
    if (p.list)
        p.list->delimiter = delimiter;
    return p;
}

// Where each run of paragraph properties ends in the text (a byte offset
// into the stream) and its properties.
struct Run {
    uint32_t end = 0;
    ParagraphProps props;
};

void readParagraphRuns(const Bytes &b, const Chunk &c, std::vector<Run> &runs)
{
    const Bytes chunk = b.slice(c.offset, c.length);
    uint16_t count = 0;
    if (!chunk.u16(0, count))
        return;
    for (size_t i = 0; i < count; ++i) {
        Run r;
        uint16_t at = 0;
        if (!chunk.u32(8 + 4 * i, r.end) || !chunk.u16(8 + 4 * count + 2 * i, at))
            return;
        if (at != 0)
            r.props = paragraphProps(chunk.slice(at, chunk.size()));
        runs.push_back(r);
    }
}

// The paragraph styles: the second style sheet holds a character and a
// paragraph style for each index, one after the other.
std::vector<ParagraphProps> readStyles(const Bytes &b, const Chunk &c)
{
    std::vector<ParagraphProps> out;
    const Bytes chunk = b.slice(c.offset, c.length);
    uint32_t count = 0;
    if (!chunk.u32(4, count))
        return out;
    count = std::min<uint32_t>(count, static_cast<uint32_t>(chunk.size() / 4));
    for (uint32_t i = 1; i < count; i += 2) {
        uint32_t at = 0;
        if (!chunk.u32(20 + 4 * size_t(i), at))
            break;
        out.push_back(paragraphProps(chunk.slice(size_t(20) + at + 2, chunk.size())));
    }
    return out;
}

// What each paragraph style is: the first style sheet gives each index a
// name of the document's own or the number of a built-in style. An entry
// is a count of UTF-16 units, then that many units of name, or none and a
// 32-bit style number.
std::vector<int32_t> readBuiltInStyles(const Bytes &b, const Chunk &c)
{
    std::vector<int32_t> out;
    const Bytes chunk = b.slice(c.offset, c.length);
    uint32_t count = 0;
    if (!chunk.u32(4, count))
        return out;
    count = std::min<uint32_t>(count, static_cast<uint32_t>(chunk.size() / 4));
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = 0, id = 0;
        uint16_t units = 1;
        if (!chunk.u32(20 + 4 * size_t(i), at))
            break;
        if (!chunk.u16(size_t(20) + at, units) || units != 0 || !chunk.u32(size_t(20) + at + 2, id))
            id = 0;
        out.push_back(static_cast<int32_t>(id));
    }
    return out;
}

std::vector<std::string> readFonts(const Bytes &b, const Chunk &c)
{
    std::vector<std::string> out;
    const Bytes chunk = b.slice(c.offset, c.length);
    uint32_t count = 0;
    if (!chunk.u32(4, count))
        return out;
    size_t at = 8 + 12 + 4 * size_t(std::min<uint32_t>(count, static_cast<uint32_t>(chunk.size())));
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t units = 0;
        if (!chunk.u16(at, units) || 2 + 2 * size_t(units) + 4 > chunk.size() - at)
            break;
        out.push_back(utf8(chunk, at + 2, units));
        at += 2 + 2 * size_t(units) + 4;
    }
    return out;
}

} // namespace

int headingLevel(int32_t builtInStyle)
{
    return builtInStyle <= -2 && builtInStyle >= -10 ? -builtInStyle - 1 : 0;
}

ParagraphProps ParagraphProps::over(const ParagraphProps &s) const
{
    ParagraphProps p = *this;
    auto take = [](auto &mine, const auto &theirs) {
        if (!mine)
            mine = theirs;
    };
    take(p.align, s.align);
    take(p.lineSpacing, s.lineSpacing);
    take(p.spaceBefore, s.spaceBefore);
    take(p.spaceAfter, s.spaceAfter);
    take(p.firstIndent, s.firstIndent);
    take(p.leftIndent, s.leftIndent);
    take(p.rightIndent, s.rightIndent);
    take(p.list, s.list);
    take(p.markerFont, s.markerFont);
    take(p.markerSize, s.markerSize);
    return p;
}

// A "TOKN" chunk, as the documents with hyperlinks hold one for each story
// with links: u32 n, u32 12, u16 0xFFFF, u16 1, then n + 1 positions in
// the story's text (UTF-16 units; link i begins at the i-th, the last is
// the story's end); blocks of
// properties (u32 length, then u16 id and u32 value pairs) follow, and
// after them the addresses: u32 size, u32 n, three u32, n offsets of the
// strings from the start of those offsets, and the strings (u16 length,
// UTF-16), to the chunk's end. Anything that does not add up gives no
// links.
std::vector<Hyperlink> readHyperlinks(const Bytes &b, const Chunk &c)
{
    std::vector<Hyperlink> out;
    const Bytes chunk = b.slice(c.offset, c.length);
    uint32_t n = 0, twelve = 0;
    uint16_t marker = 0;
    if (!chunk.u32(0, n) || !chunk.u32(4, twelve) || !chunk.u16(8, marker) || twelve != 12 || marker != 0xFFFF
        || n == 0 || n > chunk.size() / 8)
        return out;
    std::vector<uint32_t> starts(n);
    for (uint32_t i = 0; i < n; ++i)
        if (!chunk.u32(12 + 4 * size_t(i), starts[i]) || (i > 0 && starts[i] < starts[i - 1]))
            return out;
    // The property blocks, up to the address table: a block as long as the
    // rest of the chunk's addresses would need is that table.
    size_t at = 12 + 4 * (size_t(n) + 1);
    for (int guard = 0; guard < 4096; ++guard) {
        uint32_t length = 0, count = 0;
        if (!chunk.u32(at, length))
            return out;
        if (chunk.u32(at + 4, count) && count == n && length >= 20 + 4 * size_t(n)
            && at + 20 + 4 * size_t(n) <= chunk.size()) {
            const size_t offsets = at + 20;
            for (uint32_t i = 0; i < n; ++i) {
                uint32_t rel = 0;
                uint16_t units = 0;
                if (!chunk.u32(offsets + 4 * size_t(i), rel) || !chunk.u16(offsets + rel, units)
                    || offsets + rel + 2 + 2 * size_t(units) > chunk.size())
                    return {};
                out.push_back({starts[i], utf8(chunk, offsets + rel + 2, units)});
            }
            return out;
        }
        if (length < 4 || at + length > chunk.size())
            return out;
        at += length;
    }
    return out;
}

TextStream readTextStream(const Bytes &b)
{
    TextStream out;
    const Chunk *text = nullptr;
    std::vector<uint32_t> lengths; // of the stories, in UTF-16 units
    std::vector<uint32_t> ids;     // of the stories, in the same order
    std::vector<Run> runs;
    std::vector<std::pair<uint16_t, std::vector<Hyperlink>>> storyLinks; // by story index, positions in the story
    int styleSheets = 0, texts = 0;
    const std::vector<Chunk> all = chunks(b);
    for (const Chunk &c : all) {
        if (c.name == "TEXT" && texts++ == 0) {
            text = &c;
        } else if (c.name == "STRS") {
            const Bytes chunk = b.slice(c.offset, c.length);
            uint32_t count = 0, skip = 0;
            if (!chunk.u32(0, count) || !chunk.u32(4, skip))
                continue;
            for (uint32_t i = 0, len = 0; i < count && chunk.u32(4 + size_t(skip) + 4 * size_t(i), len); ++i)
                lengths.push_back(len);
        } else if (c.name == "SYID") {
            const Bytes chunk = b.slice(c.offset, c.length);
            uint32_t count = 0;
            chunk.u32(4, count);
            for (uint32_t i = 0, id = 0; i < count && chunk.u32(8 + 4 * size_t(i), id); ++i)
                ids.push_back(id);
        } else if (c.name == "FDPP") {
            readParagraphRuns(b, c, runs);
        } else if (c.name == "STSH") {
            if (styleSheets == 0)
                out.builtInStyles = readBuiltInStyles(b, c);
            else if (styleSheets == 1)
                out.styles = readStyles(b, c);
            ++styleSheets;
        } else if (c.name == "FONT") {
            out.fonts = readFonts(b, c);
        } else if (c.name == "TOKN") {
            storyLinks.emplace_back(c.index, readHyperlinks(b, c));
        }
    }
    uint64_t storyUnits = 0;
    for (uint32_t units : lengths)
        storyUnits += units;
    // Each story's links, at their places in the whole text.
    for (auto &[story, links] : storyLinks) {
        if (story >= lengths.size())
            continue;
        uint64_t start = 0;
        for (size_t i = 0; i < story; ++i)
            start += lengths[i];
        for (Hyperlink &l : links)
            if (l.at < lengths[story] && start + l.at <= UINT32_MAX)
                out.links.push_back({static_cast<uint32_t>(start + l.at), std::move(l.uri)});
    }
    std::stable_sort(out.links.begin(), out.links.end(),
                     [](const Hyperlink &a, const Hyperlink &b) { return a.at < b.at; });
    // Publisher writes one text chunk; of several, which holds what is not known.
    out.storiesCoverText = texts > 1 || 2 * storyUnits == (text ? text->length : 0);
    if (!text)
        return out;
    uint16_t unit = 0;
    for (size_t i = 0; i + 1 < text->length && b.u16(size_t(text->offset) + i, unit); i += 2) {
        out.nulCharacters += unit == 0;
        out.visibleCharacters += unit > 0x20;
    }
    // Each story's characters, cut into paragraphs where a run ends.
    size_t run = 0;
    uint64_t start = text->offset;
    for (uint32_t units : lengths) {
        const uint64_t end = start + 2 * uint64_t(units);
        if (end > uint64_t(text->offset) + text->length || end > b.size())
            break;
        Story story;
        if (out.stories.size() < ids.size())
            story.id = ids[out.stories.size()];
        for (uint64_t at = start; at < end;) {
            while (run < runs.size() && runs[run].end <= at)
                ++run;
            if (run == runs.size())
                break;
            const uint64_t stop = std::min<uint64_t>(end, runs[run].end);
            story.paragraphs.push_back({utf8(b, at, (stop - at) / 2), runs[run].props,
                                        static_cast<uint32_t>((at - text->offset) / 2)});
            at = stop;
        }
        out.stories.push_back(std::move(story));
        start = end;
    }
    return out;
}

TextStream loadTextStream(librevenge::RVNGInputStream &document)
{
    static const char kName[] = "Quill/QuillSub/CONTENTS";
    document.seek(0, librevenge::RVNG_SEEK_SET);
    if (!document.isStructured() || !document.existsSubStream(kName))
        return {};
    std::unique_ptr<librevenge::RVNGInputStream> stream(document.getSubStreamByName(kName));
    if (!stream)
        return {};
    std::vector<unsigned char> bytes;
    stream->seek(0, librevenge::RVNG_SEEK_SET);
    while (!stream->isEnd() && bytes.size() < kMaxStreamBytes) {
        unsigned long got = 0;
        const unsigned char *chunk = stream->read(std::min<size_t>(65536, kMaxStreamBytes - bytes.size()), got);
        if (!chunk || got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return readTextStream(Bytes(bytes.data(), bytes.size()));
}

} // namespace pubserver::quill
