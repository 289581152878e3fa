#pragma once

#include "base/Expected.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Dispatch;

// A late-bound automation value.
struct Variant {
    enum class Type { Empty, I4, Bool, BStr, Object };
    Type type = Type::Empty;
    int32_t i4 = 0;
    bool b = false;
    QString str;                      // UTF-16
    std::shared_ptr<Dispatch> object; // set for Object

    static Variant fromInt(int32_t v) { Variant x; x.type = Type::I4; x.i4 = v; return x; }
    static Variant fromBool(bool v) { Variant x; x.type = Type::Bool; x.b = v; return x; }
    static Variant fromText(const QString &v) { Variant x; x.type = Type::BStr; x.str = v; return x; }
};

enum class InvokeKind { Method = 1, PropertyGet = 2, PropertyPut = 4 };

// What a failed call reports: the server's source, description and help
// reference, or our own when the server broke down.
struct DispatchError {
    int32_t hresult = 0;
    QString source;
    QString description;
    uint32_t helpContext = 0;
};

// The value of a call, or what the server (or the way to it) reported.
template <typename T>
using DispatchResult = Expected<T, DispatchError>;

// An object of an automation server, called by dispatch id.
class Dispatch {
public:
    virtual ~Dispatch() = default;
    // Calls the member and returns the value of a get or a method (empty for
    // a put), or the error of a failed call.
    virtual DispatchResult<Variant> Invoke(int32_t dispatchId, InvokeKind kind, const std::vector<Variant> &args) = 0;
};

// How long the client waits for a server before it gives up on it and ends it.
struct ServerLimits {
    std::chrono::milliseconds hello{30000};   // start-up, until the server greets
    std::chrono::milliseconds call{120000};   // one call, request to response
    std::chrono::milliseconds exitGrace{2000}; // after the pipes close, before a kill
};
// The limits used by servers started from now on (tests shorten them).
void setServerLimits(const ServerLimits &limits);
ServerLimits serverLimits();

// The error of CreateObject when the registered server was refused because
// others could change it (E_ACCESSDENIED); its description names the path
// and why.
inline constexpr int32_t kServerNotTrusted = static_cast<int32_t>(0x80070005u);

// Starts the server registered for `progId` and returns its application
// object, or the reason it cannot be started. When `stop` is given and
// becomes true while a call waits, the call fails and the server is ended.
// The server ends when the last reference to its objects is dropped.
DispatchResult<std::shared_ptr<Dispatch>> CreateObject(const QString &progId, const std::atomic<bool> *stop = nullptr);

// Starts the server registered for `progId` now, without waiting for it, so
// that it starts up while the program does. The next CreateObject of that
// ProgID takes it over (when the registration still names it); a server
// that is never taken over leaves when the program ends and its pipes close.
void PrestartObject(const QString &progId);

} // namespace platform
