#pragma once

// Running work on an untrusted document in a child process with limits on
// memory and time, confined to reading files and writing the descriptors it
// was handed (Confinement.h), so that a hostile file can crash or stall only
// the child, and a reader it breaks into can do nothing else.

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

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
    bool forbidden = false;  ///< ended by the sandbox for a forbidden system call
    int forbiddenCall = -1;  ///< which, when known
    bool unconfined = false; ///< ended because the sandbox could not be set up
    std::string output;    ///< what the child wrote to its result pipe
};

/// Forks; the child applies `limits`, points its standard input and output at
/// /dev/null (they carry the protocol), and its error output too unless
/// TESSAL_PUBSERVER_DEBUG is set, closes every other descriptor but the
/// result pipe and `keep`, confines itself and runs `work(resultFd)`, whose
/// return value becomes its exit code. The parent collects the result pipe
/// and waits.
ChildOutcome runLimited(const Limits &limits, const std::function<int(int resultFd)> &work,
                        const std::vector<int> &keep = {});

/// A child that did a first piece of work and waits, with what it read, for
/// one request more. Destroying it ends the child.
class KeptChild {
public:
    /// What the child runs on the request: `printFd` is the descriptor the
    /// request came with; the return value becomes its exit code.
    using Work = std::function<int(const std::string &request, int printFd, int resultFd)>;

    KeptChild() = default;
    KeptChild(const KeptChild &) = delete;
    KeptChild &operator=(const KeptChild &) = delete;
    ~KeptChild();

    /// Forks as runLimited does and runs `first(resultFd)` in the child.
    /// When `first` returns 0 the child stays, in `kept`, waiting for the
    /// request that `then` runs on; a failure or a timeout ends it, and the
    /// outcome says so as runLimited's would.
    static ChildOutcome start(const Limits &limits, const std::function<int(int resultFd)> &first,
                              Work then, std::unique_ptr<KeptChild> &kept, const std::vector<int> &keep = {});

    /// Hands `request` and `printFd` to the child, which then has the full
    /// time limit again, and collects its outcome. False, and nothing
    /// collected, when the child is gone: the caller does the work afresh.
    bool finish(const std::string &request, int printFd, ChildOutcome &outcome);

private:
    pid_t m_pid = -1;
    int m_channel = -1;
    Limits m_limits;
};

} // namespace pubserver
