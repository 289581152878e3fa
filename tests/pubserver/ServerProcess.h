#pragma once

// The built tessal-pubserver as a child with pipes, spoken to through the
// wire codec as tessal speaks to it.

#include "platform/automation/Wire.h"

#include <map>
#include <optional>
#include <vector>
#include <string>
#include <sys/types.h>

namespace pstest {

/// One running server.
class ServerProcess {
public:
    /// Starts TESSALINE_BIN_DIR/tessal-pubserver with `env` added to the
    /// environment, and reads its hello.
    explicit ServerProcess(const std::map<std::string, std::string> &env = {});
    ~ServerProcess();

    /// True once the hello arrived.
    bool started() const { return m_started; }
    /// The server's process id.
    pid_t pid() const { return m_pid; }
    /// Sends a request and reads its response; nullopt when the pipe broke.
    std::optional<wire::Response> call(uint32_t object, int32_t dispid, wire::Kind kind,
                                       std::vector<wire::Value> args = {});
    /// Sends a release of `object`.
    std::optional<wire::Response> release(uint32_t object);
    /// Closes the server's input and waits for it; returns its exit status,
    /// or -1 when it died by a signal.
    int closeAndWait();
    /// Waits for the process to end by itself; its exit status or -1.
    int wait();

private:
    pid_t m_pid = -1;
    int m_in = -1;  // server's stdin
    int m_out = -1; // server's stdout
    bool m_started = false;
    uint32_t m_next = 1;
};

/// Path of the built server.
std::string serverPath();

/// UTF-16 of a UTF-8 text, for arguments.
inline wire::Value text(const std::string &s) { return wire::Value::fromText(wire::fromUtf8(s)); }

} // namespace pstest
