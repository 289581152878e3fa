#include "platform/automation/Wire.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace wire {

namespace {

class Writer {
public:
    void u8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void text(const std::u16string &s)
    {
        u32(static_cast<uint32_t>(s.size()));
        for (char16_t c : s) {
            out.push_back(static_cast<char>(c & 0xff));
            out.push_back(static_cast<char>((c >> 8) & 0xff));
        }
    }
    void value(const Value &v)
    {
        u8(static_cast<uint8_t>(v.type));
        switch (v.type) {
        case Type::Empty: break;
        case Type::I4: i32(v.i4); break;
        case Type::Bool: u8(v.b ? 1 : 0); break;
        case Type::BStr: text(v.str); break;
        case Type::Object: u32(v.object); break;
        }
    }
    std::string out;
};

class Reader {
public:
    explicit Reader(const std::string &s) : data(s) {}
    bool u8(uint8_t &v)
    {
        if (pos + 1 > data.size()) return false;
        v = static_cast<uint8_t>(data[pos++]);
        return true;
    }
    bool u32(uint32_t &v)
    {
        if (pos + 4 > data.size()) return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(data[pos + i])) << (8 * i);
        pos += 4;
        return true;
    }
    bool i32(int32_t &v)
    {
        uint32_t u;
        if (!u32(u)) return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool text(std::u16string &s)
    {
        uint32_t n;
        if (!u32(n) || n > (data.size() - pos) / 2) return false;
        s.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            s[i] = static_cast<char16_t>(static_cast<uint8_t>(data[pos]) |
                                         (static_cast<uint8_t>(data[pos + 1]) << 8));
            pos += 2;
        }
        return true;
    }
    bool value(Value &v)
    {
        uint8_t tag;
        if (!u8(tag)) return false;
        v = Value{};
        switch (static_cast<Type>(tag)) {
        case Type::Empty: v.type = Type::Empty; return true;
        case Type::I4: v.type = Type::I4; return i32(v.i4);
        case Type::Bool: {
            uint8_t b;
            if (!u8(b) || b > 1) return false;
            v.type = Type::Bool;
            v.b = b != 0;
            return true;
        }
        case Type::BStr: v.type = Type::BStr; return text(v.str);
        case Type::Object: v.type = Type::Object; return u32(v.object);
        }
        return false;
    }
    bool atEnd() const { return pos == data.size(); }

private:
    const std::string &data;
    std::size_t pos = 0;
};

const char kHelloMagic[4] = {'T', 'S', 'P', 'S'};

} // namespace

std::string encodeHello()
{
    Writer w;
    for (char c : kHelloMagic) w.u8(static_cast<uint8_t>(c));
    w.u32(kProtocolVersion);
    return w.out;
}

bool decodeHello(const std::string &payload, uint32_t *version)
{
    if (payload.size() != 8 || std::memcmp(payload.data(), kHelloMagic, 4) != 0)
        return false;
    const std::string rest = payload.substr(4);
    Reader r(rest);
    uint32_t v;
    if (!r.u32(v)) return false;
    if (version) *version = v;
    return true;
}

std::string encodeRequest(const Request &q)
{
    Writer w;
    w.u8(static_cast<uint8_t>(q.op));
    w.u32(q.requestId);
    w.u32(q.objectId);
    w.i32(q.dispatchId);
    w.u8(static_cast<uint8_t>(q.kind));
    w.u32(static_cast<uint32_t>(q.args.size()));
    for (const Value &v : q.args) w.value(v);
    return w.out;
}

std::optional<Request> decodeRequest(const std::string &payload)
{
    Reader r(payload);
    Request q;
    uint8_t op, kind;
    uint32_t argc;
    if (!r.u8(op) || !r.u32(q.requestId) || !r.u32(q.objectId) || !r.i32(q.dispatchId) ||
        !r.u8(kind) || !r.u32(argc))
        return std::nullopt;
    if (op != 1 && op != 2) return std::nullopt;
    if (kind != 0 && kind != 1 && kind != 2 && kind != 4) return std::nullopt;
    if (argc > kMaxArgs) return std::nullopt;
    q.op = static_cast<Op>(op);
    q.kind = static_cast<Kind>(kind);
    q.args.resize(argc);
    for (Value &v : q.args)
        if (!r.value(v)) return std::nullopt;
    if (!r.atEnd()) return std::nullopt;
    return q;
}

std::string encodeResponse(const Response &s)
{
    Writer w;
    w.u8(s.ok ? 0 : 1);
    w.u32(s.requestId);
    if (s.ok) {
        w.value(s.result);
    } else {
        w.i32(s.error.hresult);
        w.text(s.error.source);
        w.text(s.error.description);
        w.u32(s.error.helpContext);
    }
    return w.out;
}

std::optional<Response> decodeResponse(const std::string &payload)
{
    Reader r(payload);
    Response s;
    uint8_t status;
    if (!r.u8(status) || status > 1 || !r.u32(s.requestId)) return std::nullopt;
    s.ok = status == 0;
    if (s.ok) {
        if (!r.value(s.result)) return std::nullopt;
    } else {
        if (!r.i32(s.error.hresult) || !r.text(s.error.source) || !r.text(s.error.description) ||
            !r.u32(s.error.helpContext))
            return std::nullopt;
    }
    if (!r.atEnd()) return std::nullopt;
    return s;
}

namespace {

bool writeAll(int fd, const char *p, std::size_t n)
{
    while (n > 0) {
        ssize_t k = ::write(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

bool readAll(int fd, char *p, std::size_t n)
{
    while (n > 0) {
        ssize_t k = ::read(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

} // namespace

bool writeFrame(int fd, const std::string &payload)
{
    if (payload.size() > kMaxFrame) return false;
    Writer w;
    w.u32(static_cast<uint32_t>(payload.size()));
    return writeAll(fd, w.out.data(), 4) && writeAll(fd, payload.data(), payload.size());
}

bool readFrame(int fd, std::string &payload)
{
    char head[4];
    if (!readAll(fd, head, 4)) return false;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<uint32_t>(static_cast<uint8_t>(head[i])) << (8 * i);
    if (n > kMaxFrame) return false;
    payload.resize(n);
    return readAll(fd, payload.data(), n);
}

std::u16string fromUtf8(const std::string &s)
{
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        std::size_t len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c >> 5) == 0x6) { cp = c & 0x1f; len = 2; }
        else if ((c >> 4) == 0xe) { cp = c & 0x0f; len = 3; }
        else if ((c >> 3) == 0x1e) { cp = c & 0x07; len = 4; }
        else { out.push_back(u'\uFFFD'); ++i; continue; }
        if (i + len > s.size()) { out.push_back(u'\uFFFD'); break; }
        bool bad = false;
        for (std::size_t k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) { bad = true; break; }
            cp = (cp << 6) | (cc & 0x3f);
        }
        if (bad) { out.push_back(u'\uFFFD'); ++i; continue; }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3ff)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string toUtf8(const std::u16string &s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        }
    }
    return out;
}

} // namespace wire
