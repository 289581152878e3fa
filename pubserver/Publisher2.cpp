#include "pubserver/Publisher2.h"

#include "pubserver/ContentsStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pubserver {

namespace {

using officeart::Bytes;

constexpr uint32_t kMagic = 0x0022ace8;
constexpr uint16_t kPublisher2 = 200; // the version after the magic; 300 for Publisher 3 and 97

// Chunk kinds libmspub reads as shapes: text box, picture, line, rectangle,
// shape, ellipse. Others (groups among them) have the same layout in both.
constexpr uint16_t kTextBox = 0, kPicture = 2, kLine = 4, kRectangle = 5, kShape = 6, kEllipse = 7;

// In Publisher 2 the fixed part of a shape chunk ends here: kind, two bytes,
// the four coordinates, then one byte each for what follows them.
constexpr size_t kFixedEnd = 0x1d;
// A line chunk ends with eighteen bytes of its own, the same in every
// layout, whose seventeenth holds its flips. libmspub reads them where the
// longer chunks of Publisher 98 and 2000 put them, past the end of a line
// chunk of Publisher 2, 3 and 97.
constexpr size_t kLineEnd = 18, kLineFlipsFromEnd = 2, kLineFlags = 0x41;

void put32(std::vector<unsigned char> &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Publisher 2 gives a fill as a colour and a shading; the later layout
// as a colour and a kind (2 solid). Shading 6 is a 12.5 % tint, which
// Publisher 97 saves as a solid colour: of black, #dfdfdf. Other shadings
// and tints of other colours have not been seen, and stay as they are.
constexpr unsigned char kShadingTint = 6, kSolid = 2, kBlack = 0;
constexpr uint32_t kBlackTint = 0x20dfdfdf; // 0x20: a colour given by its RGB

// A colour of Publisher 2 is one byte, the colour's number times eight;
// the later layout gives the number (seen with colour 8).
uint32_t colour(unsigned char c)
{
    return c >> 3;
}

// One shape chunk of Publisher 2 in the layout of Publisher 3 and 97.
std::vector<unsigned char> rewriteShape(uint16_t kind, const unsigned char *p, size_t size)
{
    std::vector<unsigned char> out(p, p + 4);
    out.insert(out.end(), 2, 0); // the rotation, which Publisher 2 does not keep
    out.insert(out.end(), p + 4, p + 20); // left, top, right, bottom
    const bool blackTint = p[0x18] == kShadingTint && p[0x16] == kBlack;
    out.push_back(p[0x14]);
    out.push_back(p[0x15]);
    put32(out, blackTint ? kBlackTint : colour(p[0x16])); // fill colour
    out.push_back(p[0x17]);
    out.insert(out.end(), 3, 0);
    out.push_back(blackTint ? kSolid : p[0x18]); // fill
    out.push_back(0);
    out.push_back(p[0x1a]);    // line width
    put32(out, colour(p[0x19])); // line colour
    out.push_back(p[0x1b]);
    out.push_back(p[0x1c]);
    const unsigned char *rest = p + kFixedEnd, *end = p + size;
    // A rectangle, and a picture in a frame (whose chunk does not go on
    // with 0xfffe as other pictures' do), end with their other sides.
    const bool framed = kind == kPicture && !(end - rest >= 2 && rest[0] == 0xfe && rest[1] == 0xff);
    switch (framed ? kRectangle : kind) {
    case kRectangle: {
        // Its other three sides: a width and a colour each, with a byte
        // between one side and the next. In Publisher 2 they come after four
        // bytes in a rectangle and two in a picture, in the later layout
        // after four.
        const size_t head = std::min<size_t>(kind == kRectangle ? 4 : 2, end - rest);
        out.insert(out.end(), rest, rest + head);
        out.insert(out.end(), 4 - head, 0);
        const unsigned char *side = rest + head;
        for (int i = 0; i < 3 && side < end; ++i, side += 2) {
            if (i > 0)
                out.push_back(0);
            out.push_back(side[0]);
            put32(out, side + 1 < end ? colour(side[1]) : 0);
        }
        break;
    }
    case kTextBox:
    case kPicture: {
        const size_t head = std::min<size_t>(2, end - rest);
        out.insert(out.end(), rest, rest + head);
        out.insert(out.end(), 12, 0);
        out.insert(out.end(), rest + head, end);
        break;
    }
    default: out.insert(out.end(), rest, end); break;
    }
    if (kind == kLine && out.size() <= kLineFlags) {
        const bool whole = size_t(end - rest) >= kLineEnd;
        const unsigned char *flips = end - kLineFlipsFromEnd;
        out.resize(kLineFlags, 0);
        out.push_back(whole ? flips[0] : 0);
        out.push_back(whole ? flips[1] : 0);
    }
    return out;
}

} // namespace

bool isPublisher2Contents(const Bytes &contents)
{
    uint32_t magic = 0;
    uint16_t version = 0;
    return contents.u32(0, magic) && magic == kMagic && contents.u16(4, version) && version == kPublisher2;
}

std::vector<unsigned char> publisher2AsPublisher3(const Bytes &contents)
{
    uint32_t directoryAt = 0;
    bool whole = false;
    std::vector<contents::OlderChunk> refs;
    if (isPublisher2Contents(contents))
        refs = contents::olderChunks(contents, &whole);
    if (!whole || !contents.u32(0x16, directoryAt))
        return {};
    // A chunk runs to the next one, or to the directory or the stream's end.
    std::vector<uint32_t> starts;
    for (const contents::OlderChunk &r : refs)
        starts.push_back(r.offset);
    starts.push_back(directoryAt);
    starts.push_back(static_cast<uint32_t>(contents.size()));
    std::sort(starts.begin(), starts.end());

    std::vector<unsigned char> out(contents.data(), contents.data() + contents.size());
    for (contents::OlderChunk &r : refs) {
        if (r.offset >= contents.size())
            continue;
        const uint32_t end = *std::upper_bound(starts.begin(), starts.end(), r.offset);
        uint16_t kind = 0;
        if (end > contents.size() || end - r.offset < kFixedEnd || !contents.u16(r.offset, kind))
            continue;
        if (kind != kTextBox && kind != kPicture && kind != kLine && kind != kRectangle && kind != kShape
            && kind != kEllipse)
            continue;
        const std::vector<unsigned char> shape = rewriteShape(kind, contents.data() + r.offset, end - r.offset);
        r.offset = static_cast<uint32_t>(out.size());
        out.insert(out.end(), shape.begin(), shape.end());
    }
    const uint32_t newDirectory = static_cast<uint32_t>(out.size());
    out.push_back(static_cast<unsigned char>(refs.size()));
    out.push_back(static_cast<unsigned char>(refs.size() >> 8));
    for (const contents::OlderChunk &r : refs) {
        for (uint16_t v : {r.flags, r.num, r.parent}) {
            out.push_back(static_cast<unsigned char>(v));
            out.push_back(static_cast<unsigned char>(v >> 8));
        }
        put32(out, r.offset);
    }
    for (int i = 0; i < 4; ++i)
        out[0x16 + i] = static_cast<unsigned char>(newDirectory >> (8 * i));
    return out;
}

librevenge::RVNGInputStream *ContentsReplacingStream::getSubStreamByName(const char *name)
{
    if (name && std::strcmp(name, "Contents") == 0)
        return new librevenge::RVNGStringStream(m_contents.data(), static_cast<unsigned>(m_contents.size()));
    return m_inner->getSubStreamByName(name);
}

librevenge::RVNGInputStream *ContentsReplacingStream::getSubStreamById(unsigned id)
{
    const char *name = m_inner->subStreamName(id);
    if (name && std::strcmp(name, "Contents") == 0)
        return getSubStreamByName(name);
    return m_inner->getSubStreamById(id);
}

} // namespace pubserver
