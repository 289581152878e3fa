#pragma once

// Builds Office Drawing records byte by byte for the drawing-stream tests,
// in the forms Publisher writes them (client anchor and data as pairs of a
// 16-bit id and a 32-bit value after their length).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace drawtest {

using Bytes = std::vector<unsigned char>;

inline void put16(Bytes &b, uint32_t v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

inline void put32(Bytes &b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

/// A record; `length` overrides the stated body length (for damaged ones).
inline Bytes record(uint16_t ver, uint16_t inst, uint16_t type, const Bytes &body, int64_t length = -1)
{
    Bytes b;
    put16(b, ver | (inst << 4));
    put16(b, type);
    put32(b, length < 0 ? uint32_t(body.size()) : uint32_t(length));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline Bytes container(uint16_t type, std::initializer_list<Bytes> kids)
{
    return record(0xF, 0, type, cat(kids));
}

struct Prop {
    uint16_t id;
    uint32_t value = 0;
    Bytes complex = {};
    bool blip = false;
};

/// A property table: entries, then the complex data in their order.
/// `count` overrides the number of entries in the header.
inline Bytes fopt(const std::vector<Prop> &props, uint16_t type = 0xF00B, int count = -1)
{
    Bytes body, data;
    for (const Prop &p : props) {
        const bool complex = !p.complex.empty();
        put16(body, p.id | (p.blip ? 0x4000 : 0) | (complex ? 0x8000 : 0));
        put32(body, complex ? uint32_t(p.complex.size()) : p.value);
        data.insert(data.end(), p.complex.begin(), p.complex.end());
    }
    body.insert(body.end(), data.begin(), data.end());
    return record(3, uint16_t(count < 0 ? props.size() : count), type, body);
}

inline Bytes utf16(const std::string &ascii)
{
    Bytes b;
    for (char c : ascii)
        put16(b, static_cast<unsigned char>(c));
    put16(b, 0);
    return b;
}

inline Bytes fsp(uint16_t kind, uint32_t id, uint32_t flags)
{
    Bytes body;
    put32(body, id);
    put32(body, flags);
    return record(2, kind, 0xF00A, body);
}

inline Bytes rect(int32_t l, int32_t t, int32_t r, int32_t b)
{
    Bytes body;
    for (int32_t v : {l, t, r, b})
        put32(body, uint32_t(v));
    return body;
}

/// Publisher's client anchor: page coordinates in EMUs from the page's centre.
inline Bytes clientAnchor(int32_t l, int32_t t, int32_t r, int32_t b)
{
    Bytes body;
    put32(body, 4 + 4 * 6);
    const int32_t v[] = {l, t, r, b};
    for (int i = 0; i < 4; ++i) {
        put16(body, 0x2001 + i);
        put32(body, uint32_t(v[i]));
    }
    return record(0, 0x1A, 0xF010, body);
}

inline Bytes clientData(uint32_t seqNum)
{
    Bytes body;
    put32(body, 10);
    put16(body, 0x6801);
    put32(body, seqNum);
    return record(0, 0x1A, 0xF011, body);
}

/// A drawing with the patriarch group and `shapes` (shape containers).
inline Bytes drawing(uint16_t id, std::vector<Bytes> shapes)
{
    Bytes fdg;
    put32(fdg, uint32_t(shapes.size() + 1));
    put32(fdg, id * 1024u + uint32_t(shapes.size()));
    Bytes group = container(0xF003, {container(0xF004, {record(1, 0, 0xF009, rect(0, 0, 0, 0)), fsp(0, id * 1024u, 0x5)})});
    for (const Bytes &s : shapes) {
        // The shapes go inside the patriarch's group container.
        Bytes body(group.begin() + 8, group.end());
        body.insert(body.end(), s.begin(), s.end());
        group = record(0xF, 0, 0xF003, body);
    }
    return container(0xF002, {record(0, id, 0xF008, fdg), group});
}

/// 1/12700 of a point: EMUs.
constexpr int32_t emu(double points)
{
    return int32_t(points * 12700);
}

} // namespace drawtest
