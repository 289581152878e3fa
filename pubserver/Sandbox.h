#pragma once

// Running work on an untrusted document in a child process with limits on
// memory and time, so that a hostile file can crash or stall only the child.

#include <functional>
#include <string>

namespace pubserver {

/// Limits for one child; the defaults suit real documents with large pictures
/// and keep a stalled call (with the print-file lock wait) under the 120 s a
/// client waits for an answer, so that the client hears why.
struct Limits {
    unsigned long long memoryBytes = 3ull << 30; ///< address space of the child
    unsigned seconds = 90;                      ///< wall time before the child is killed
    /// Defaults, overridden by TESSAL_PUBSERVER_MEMORY_MB and TESSAL_PUBSERVER_SECONDS.
    static Limits fromEnvironment();
};

/// What became of the child.
struct ChildOutcome {
    bool exited = false;   ///< ended by itself (else killed by a signal)
    int exitCode = -1;     ///< when exited
    bool timedOut = false; ///< killed for running too long
    std::string output;    ///< what the child wrote to its result pipe
};

/// Forks; the child applies `limits`, points its standard input and output at
/// /dev/null (they carry the protocol), and its error output too unless
/// TESSAL_PUBSERVER_DEBUG is set, and runs `work(resultFd)`, whose return
/// value becomes its exit code. The parent collects the result pipe and waits.
ChildOutcome runLimited(const Limits &limits, const std::function<int(int resultFd)> &work);

} // namespace pubserver
