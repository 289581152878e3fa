#pragma once

// Encoding of the automation protocol (docs/automation.md), shared by the
// client in tessal and by tessal-pubserver. Plain C++: the server does not
// link Qt.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wire {

inline constexpr uint32_t kProtocolVersion = 1;
inline constexpr uint32_t kMaxFrame = 16u * 1024u * 1024u;
inline constexpr uint32_t kApplicationId = 0;
// The most arguments one request may carry (calls use at most five); a
// request with more is malformed and refused before anything is allocated.
inline constexpr uint32_t kMaxArgs = 16;

enum class Type : uint8_t { Empty = 0, I4 = 3, BStr = 8, Object = 9, Bool = 11 };
enum class Op : uint8_t { Invoke = 1, Release = 2 };
enum class Kind : uint8_t { None = 0, Method = 1, Get = 2, Put = 4 };

inline constexpr int32_t E_DispException = static_cast<int32_t>(0x80020009u);
inline constexpr int32_t E_MemberNotFound = static_cast<int32_t>(0x80020003u);
inline constexpr int32_t E_BadParamCount = static_cast<int32_t>(0x8002000Eu);
inline constexpr int32_t E_TypeMismatch = static_cast<int32_t>(0x80020005u);
inline constexpr int32_t E_Fail = static_cast<int32_t>(0x80004005u);
inline constexpr int32_t E_CallFailed = static_cast<int32_t>(0x800706BEu);

struct Value {
    Type type = Type::Empty;
    int32_t i4 = 0;
    bool b = false;
    std::u16string str;
    uint32_t object = 0;

    static Value empty() { return {}; }
    static Value fromInt(int32_t v) { Value x; x.type = Type::I4; x.i4 = v; return x; }
    static Value fromBool(bool v) { Value x; x.type = Type::Bool; x.b = v; return x; }
    static Value fromText(std::u16string v) { Value x; x.type = Type::BStr; x.str = std::move(v); return x; }
    static Value fromObject(uint32_t id) { Value x; x.type = Type::Object; x.object = id; return x; }
    bool operator==(const Value &) const = default;
};

struct Request {
    Op op = Op::Invoke;
    uint32_t requestId = 0;
    uint32_t objectId = 0;
    int32_t dispatchId = 0;
    Kind kind = Kind::None;
    std::vector<Value> args;
    bool operator==(const Request &) const = default;
};

struct Error {
    int32_t hresult = E_Fail;
    std::u16string source;
    std::u16string description;
    uint32_t helpContext = 0;
    bool operator==(const Error &) const = default;
};

struct Response {
    uint32_t requestId = 0;
    bool ok = true;
    Value result;
    Error error;
    bool operator==(const Response &) const = default;
};

// Payload encoders (without the 4-byte frame length).
std::string encodeHello();
std::string encodeRequest(const Request &r);
std::string encodeResponse(const Response &r);

// Payload decoders; nullopt for a malformed payload (short, trailing bytes,
// unknown tags, more than kMaxArgs arguments).
bool decodeHello(const std::string &payload, uint32_t *version = nullptr);
std::optional<Request> decodeRequest(const std::string &payload);
std::optional<Response> decodeResponse(const std::string &payload);

// Blocking frame I/O on a file descriptor; EINTR is retried.
// writeFrame returns false when the peer is gone. readFrame returns false on
// end of file, error, or a frame over kMaxFrame.
bool writeFrame(int fd, const std::string &payload);
bool readFrame(int fd, std::string &payload);

// UTF-8 <-> UTF-16 helpers for the server side and for tests.
std::u16string fromUtf8(const std::string &s);
std::string toUtf8(const std::u16string &s);

} // namespace wire
