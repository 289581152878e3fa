#pragma once

#include "base/Expected.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// A program we started, with its standard input and output as pipes to us
// and its error output read line by line. Every wait is bounded; nothing
// here ever raises a signal in our process.
class ChildProcess {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Why a program could not be started.
    struct StartError {
        bool noPipes = false; // the pipes could not be made (else the program would not start)
        QString reason;       // the system's words
    };

    // How the process ended.
    struct Ending {
        bool killed = false;   // we killed it (it did not leave in time, or was not asked to)
        bool crashed = false;  // a signal ended it (`code` is the signal)
        int code = 0;          // exit status or signal number
    };

    // The outcome of one read or write.
    enum class Io {
        Done,     // all bytes moved
        Closed,   // the process closed its end (it has left or is leaving)
        TimedOut, // the deadline passed
        Stopped,  // the stop flag was set
        Failed,   // the system refused the transfer
    };

    // Starts `program` (a path, never a command line: it runs with no
    // arguments but its own name, not through a shell). Each line it writes
    // to its error output goes to `errorLine`, on a thread of the process's
    // own; none of our other files stays open in it.
    static Expected<std::unique_ptr<ChildProcess>, StartError>
    start(const std::string &program, std::function<void(const QString &line)> errorLine);

    // Kills and reaps the process when it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // The process id while it has not been reaped, else -1.
    int64_t pid() const { return m_pid; }

    // Writes all of `data` to its input before `deadline`.
    Io write(const char *data, std::size_t size, Deadline deadline);
    // Reads exactly `size` bytes of its output before `deadline`; gives up
    // within 100 ms of `stop` becoming true.
    Io read(char *data, std::size_t size, Deadline deadline, const std::atomic<bool> *stop);

    // Closes its input and output, which asks a well-behaved program to leave.
    void closePipes();
    // Waits up to `grace` for the process to end by itself, then kills it,
    // and reaps it either way. An ended process answers at once.
    Ending finish(std::chrono::milliseconds grace);

private:
    ChildProcess() = default;

    int64_t m_pid = -1;
    int m_input = -1;  // its standard input, our writing end
    int m_output = -1; // its standard output, our reading end
    Ending m_ending;
    struct ErrorReader;
    std::unique_ptr<ErrorReader> m_errors;
};

} // namespace platform
