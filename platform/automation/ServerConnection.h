#pragma once

#include "platform/Automation.h"
#include "platform/ChildProcess.h"
#include "platform/automation/Wire.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

// One server child process and the framed conversation with it over its
// standard input and output. Calls are serialised; every wait is bounded.
// Any breakdown (exit, crash, garbage, time-out, stop request) ends the
// process and fails this and every later call. The server's error output
// goes to the automation log at debug level.
class ServerConnection {
public:
    // Starts `program` (an argument vector of one, never a shell) and waits
    // for its hello. nullptr with `error` filled when it does not greet in time.
    static std::shared_ptr<ServerConnection> start(const std::string &program,
                                                   const ServerLimits &limits,
                                                   const std::atomic<bool> *stop,
                                                   DispatchError *error);
    // Starts `program` without waiting for it; greet() waits for its hello.
    // nullptr with `error` filled when it cannot be started.
    static std::shared_ptr<ServerConnection> spawn(const std::string &program, const ServerLimits &limits,
                                                   DispatchError *error);
    // Waits for the hello of a spawned server under `limits`, watching `stop`
    // from now on. False (the server ended, `error` filled) when it does not
    // greet in time or speaks another protocol.
    bool greet(const ServerLimits &limits, const std::atomic<bool> *stop, DispatchError *error);
    // Closes the pipes, gives the server a moment to leave, then kills and reaps it.
    ~ServerConnection();
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    // Sends `request` (its id is assigned here) and reads the matching
    // response. False on a transport failure, with `error` filled.
    bool call(wire::Request request, wire::Response &response, DispatchError *error);
    // Tells the server that the object is no longer referenced. Best effort.
    void release(uint32_t objectId);
    // Process id of the server, -1 once it has been reaped.
    int64_t pid() const;
    // False once the conversation broke down.
    bool alive() const;

private:
    ServerConnection(std::unique_ptr<ChildProcess> process, const ServerLimits &limits);

    using Deadline = ChildProcess::Deadline;
    bool writeFrame(const std::string &payload, Deadline deadline, DispatchError *error);
    bool readFrame(std::string &payload, Deadline deadline, DispatchError *error);
    bool readExact(char *p, std::size_t n, Deadline deadline, DispatchError *error);
    // Marks the conversation broken, ends and reaps the server; fills
    // `error`. A server that closed its output is ending anyway and gets the
    // exit grace, so the log can tell a crash from an exit; any other is killed.
    void breakDown(const QString &description, DispatchError *error, bool closedByServer = false);
    // Ends the process: with `graceful`, it gets the exit grace to leave first.
    void finish(bool graceful);

    mutable std::mutex m_mutex;
    std::unique_ptr<ChildProcess> m_process;
    int64_t m_pid;
    ServerLimits m_limits;
    const std::atomic<bool> *m_stop = nullptr;
    bool m_broken = false;
    uint32_t m_nextRequest = 1;
};

// The error of a failed transport, as the client reports it.
DispatchError transportError(const QString &description);

} // namespace platform
