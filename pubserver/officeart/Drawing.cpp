#include "pubserver/officeart/Drawing.h"

#include "pubserver/officeart/Properties.h"
#include "pubserver/officeart/ShapeStyle.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

namespace pubserver::officeart {

namespace {

// Groups in groups deeper than this are left out; Publisher nests a few.
constexpr int kMaxDepth = 16;
// A larger drawing stream is read up to this size.
constexpr size_t kMaxStreamBytes = 64u << 20;

// Publisher's client anchor and client data: their length once more, then
// pairs of a 16-bit id and a 32-bit value.
std::vector<std::pair<uint16_t, uint32_t>> clientPairs(const Bytes &body)
{
    std::vector<std::pair<uint16_t, uint32_t>> pairs;
    for (size_t at = 4; at + 6 <= body.size(); at += 6) {
        uint16_t id = 0;
        uint32_t value = 0;
        body.u16(at, id);
        body.u32(at + 2, value);
        pairs.emplace_back(id, value);
    }
    return pairs;
}

bool readRect(const Bytes &body, Box &out)
{
    uint32_t v[4];
    for (int i = 0; i < 4; ++i)
        if (!body.u32(size_t(i) * 4, v[i]))
            return false;
    out = {double(int32_t(v[0])), double(int32_t(v[1])), double(int32_t(v[2])), double(int32_t(v[3]))};
    return true;
}

// Where a group's members go: their coordinates in `from` (the group's own
// space) are placed in `to` (page coordinates).
struct Frame {
    bool identity = true;
    Box from, to;

    Box place(const Box &b) const
    {
        if (identity)
            return b;
        const double sx = from.width() != 0 ? to.width() / from.width() : 1;
        const double sy = from.height() != 0 ? to.height() / from.height() : 1;
        return {to.left + (b.left - from.left) * sx, to.top + (b.top - from.top) * sy,
                to.left + (b.right - from.left) * sx, to.top + (b.bottom - from.top) * sy};
    }
};

// A box stored for a shape turned by a quarter turn or so is the turned
// box; the shape's own box has its sides swapped about the same centre.
Box unrotated(const Box &b, double rotation)
{
    const bool quarter = (rotation >= 45 && rotation < 135) || (rotation >= 225 && rotation < 315);
    if (!quarter)
        return b;
    const double cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    const double hw = b.height() / 2, hh = b.width() / 2;
    return {cx - hw, cy - hh, cx + hw, cy + hh};
}

// Reads one shape container; `groupSpace` receives the coordinate space a
// group shape gives its members.
Shape readShape(const Bytes &sp, const Frame &frame, int depth, Box *groupSpace)
{
    Shape s;
    s.depth = depth;
    PropertyTable primary, secondary, tertiary;
    bool haveAnchor = false;
    Box anchor;
    for (const Record &r : children(sp)) {
        switch (r.type) {
        case rt::Fsp:
            s.kind = r.instance;
            r.body.u32(0, s.id);
            r.body.u32(4, s.flags);
            break;
        case rt::Fspgr:
            if (groupSpace)
                readRect(r.body, *groupSpace);
            break;
        case rt::Fopt: primary = PropertyTable::read(r.body, r.instance); break;
        case rt::SecondaryFopt: secondary = PropertyTable::read(r.body, r.instance); break;
        case rt::TertiaryFopt: tertiary = PropertyTable::read(r.body, r.instance); break;
        case rt::ChildAnchor:
            if (readRect(r.body, anchor)) {
                anchor = frame.place(anchor);
                haveAnchor = true;
            }
            break;
        case rt::ClientAnchor: {
            // Page coordinates in EMUs from the page's centre; or, for a
            // part of a table (0x6802 names the table), what part it is:
            // 0x2001 the kind (none a cell's fill, 1 a row line, 2 a column
            // line), 0x2003 the cell, 0x2004 the row line, 0x2005 the column
            // line. Ids left out are 0.
            int found = 0;
            double v[4] = {};
            std::optional<uint32_t> table;
            uint32_t partKind = 0, cellIndex = 0, rowLine = 0, columnLine = 0;
            for (auto [id, value] : clientPairs(r.body)) {
                if (id >= 0x2001 && id <= 0x2004) {
                    v[id - 0x2001] = int32_t(value);
                    found |= 1 << (id - 0x2001);
                }
                switch (id) {
                case 0x6802: table = value; break;
                case 0x2001: partKind = value; break;
                case 0x2003: cellIndex = value; break;
                case 0x2004: rowLine = value; break;
                case 0x2005: columnLine = value; break;
                default: break;
                }
            }
            if (table && partKind <= 2) {
                TablePart part;
                part.table = *table;
                part.kind = partKind == 0 ? TablePart::Kind::CellFill
                            : partKind == 1 ? TablePart::Kind::RowLine
                                            : TablePart::Kind::ColumnLine;
                part.index = partKind == 0 ? cellIndex : partKind == 1 ? rowLine : columnLine;
                s.tablePart = part;
            } else if (!table && found == 0xF) {
                anchor = {v[0], v[1], v[2], v[3]};
                haveAnchor = true;
            }
            break;
        }
        case rt::ClientData:
            for (auto [id, value] : clientPairs(r.body))
                if (id == 0x6801)
                    s.seqNum = value;
            break;
        default: break; // unknown records are passed over by their length
        }
    }
    ShapeProperties props;
    props.add(std::move(primary));
    props.add(std::move(secondary));
    props.add(std::move(tertiary));
    applyProperties(props, s);
    if (haveAnchor && std::isfinite(anchor.left) && std::isfinite(anchor.right)) {
        s.hasBounds = true;
        s.bounds = unrotated(anchor, s.rotation);
    }
    return s;
}

void readGroup(const Bytes &spgr, const Frame &frame, int depth, DrawingPage &page)
{
    if (depth > kMaxDepth)
        return;
    // The group's own shape comes first; it places its members.
    Frame members = frame;
    bool first = true;
    for (const Record &r : children(spgr)) {
        if (r.type == rt::SpContainer) {
            // The group's own shape sits in the parent's space, its members in the group's.
            Box space;
            Shape s = readShape(r.body, first ? frame : members, depth, first ? &space : nullptr);
            if (first && s.group() && s.hasBounds && (space.width() != 0 || space.height() != 0)) {
                members.identity = false;
                members.from = space;
                members.to = s.bounds;
            }
            page.shapes.push_back(std::move(s));
        } else if (r.type == rt::SpgrContainer) {
            readGroup(r.body, members, depth + 1, page);
        }
        first = false;
    }
}

DrawingPage readDg(const Record &dg)
{
    DrawingPage page;
    page.id = dg.instance;
    for (const Record &r : children(dg.body)) {
        if (r.type == rt::Fdg) {
            page.id = r.instance;
        } else if (r.type == rt::SpgrContainer) {
            readGroup(r.body, Frame {}, 0, page);
        } else if (r.type == rt::SpContainer) {
            Shape s = readShape(r.body, Frame {}, 0, nullptr);
            if (s.background())
                page.background = std::move(s);
            else
                page.shapes.push_back(std::move(s));
        }
    }
    return page;
}

void readStore(const Record &dgg, std::vector<BlipEntry> &blips)
{
    Record store;
    if (!findChild(dgg.body, rt::BStoreContainer, store))
        return;
    // Entries are counted from 1 in the shapes' blip properties, so every
    // child keeps its place even when it is no readable entry.
    for (const Record &r : children(store.body)) {
        BlipEntry e;
        uint32_t size = 0, offset = 0;
        if (r.type == rt::Fbse && r.body.size() >= 32 && r.body.u32(20, size) && r.body.u32(28, offset)) {
            e.type = r.body.data()[0];
            e.size = size;
            e.delayOffset = offset;
        }
        blips.push_back(e);
    }
}

} // namespace

Drawing readDrawing(const Bytes &stream)
{
    Drawing d;
    for (size_t at = 0; at < stream.size();) {
        Record r;
        if (!readRecord(stream, at, r)) {
            // Publisher follows its top-level containers with four bytes of
            // its own; anything else unreadable ends the stream.
            if (!readRecord(stream, at + 4, r))
                break;
        }
        if (r.type == rt::DggContainer)
            readStore(r, d.blips);
        else if (r.type == rt::DgContainer)
            d.pages.push_back(readDg(r));
        at = r.end;
    }
    return d;
}

std::vector<unsigned char> readSubStream(librevenge::RVNGInputStream &document, const char *name, size_t limit)
{
    std::vector<unsigned char> bytes;
    document.seek(0, librevenge::RVNG_SEEK_SET);
    if (!document.isStructured() || !document.existsSubStream(name))
        return bytes;
    std::unique_ptr<librevenge::RVNGInputStream> stream(document.getSubStreamByName(name));
    if (!stream)
        return bytes;
    stream->seek(0, librevenge::RVNG_SEEK_SET);
    while (!stream->isEnd() && bytes.size() < limit) {
        unsigned long got = 0;
        const unsigned char *chunk = stream->read(std::min<size_t>(65536, limit - bytes.size()), got);
        if (!chunk || got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

Drawing loadDrawing(librevenge::RVNGInputStream &document)
{
    const std::vector<unsigned char> bytes = readSubStream(document, "Escher/EscherStm", kMaxStreamBytes);
    return readDrawing(Bytes(bytes.data(), bytes.size()));
}

namespace {

std::string colourText(ColourRef c)
{
    char buf[16];
    if (c.none())
        return "none";
    if (c.schemeIndex())
        std::snprintf(buf, sizeof buf, "scheme %u", c.red());
    else if (c.rgb())
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.red(), c.green(), c.blue());
    else
        std::snprintf(buf, sizeof buf, "ref %08x", c.raw);
    return buf;
}

void describeShape(std::ostringstream &out, const Shape &s, const char *what)
{
    char buf[200];
    std::snprintf(buf, sizeof buf, "  %s%*s id %u kind %u", what, s.depth * 2, "", s.id, s.kind);
    out << buf;
    if (s.seqNum)
        out << " seq 0x" << std::hex << *s.seqNum << std::dec;
    if (s.hasBounds) {
        std::snprintf(buf, sizeof buf, " box %.1f,%.1f %.1fx%.1fpt", s.bounds.left / 12700, s.bounds.top / 12700,
                      s.bounds.width() / 12700, s.bounds.height() / 12700);
        out << buf;
    }
    if (s.rotation != 0)
        out << " rotate " << s.rotation;
    if (s.group())
        out << " group";
    out << " fill " << (s.filled ? colourText(s.fill.colour) : "none");
    if (s.filled && s.fill.kind != Fill::Kind::Solid)
        out << " type " << s.fill.type;
    out << " line " << (s.line.visible ? colourText(s.line.colour) + " " + std::to_string(s.line.width) + "pt" : "none");
    if (s.shadow.visible)
        out << " shadow " << colourText(s.shadow.colour);
    if (s.crop.any()) {
        std::snprintf(buf, sizeof buf, " crop %.3f %.3f %.3f %.3f", s.crop.top, s.crop.bottom, s.crop.left, s.crop.right);
        out << buf;
    }
    if (s.tablePart) {
        static const char *const kinds[] = {"cell", "row line", "column line"};
        std::snprintf(buf, sizeof buf, " table 0x%x %s %u width %.2fpt", s.tablePart->table,
                      kinds[static_cast<int>(s.tablePart->kind)], s.tablePart->index, s.line.width);
        out << buf;
    }
    if (s.text) {
        std::string t = s.text->text;
        for (char &c : t)
            if (c == '\n')
                c = '|';
        out << " text \"" << t << "\" font \"" << s.text->font << "\"";
    }
    if (!s.name.empty())
        out << " name \"" << s.name << "\"";
    if (!s.description.empty())
        out << " alt \"" << s.description << "\"";
    out << '\n';
}

} // namespace

std::string describe(const Drawing &drawing)
{
    std::ostringstream out;
    out << "pictures: " << drawing.blips.size() << '\n';
    for (const DrawingPage &p : drawing.pages) {
        out << "drawing " << p.id << ": " << p.shapes.size() << " shapes\n";
        if (p.background)
            describeShape(out, *p.background, "background");
        for (const Shape &s : p.shapes)
            describeShape(out, s, "shape");
    }
    return out.str();
}

} // namespace pubserver::officeart
