// tessal-pdfwrite LIBRARY PARENT: the process in which a conversion's
// Ghostscript interpreters run. It loads the library once and then, for each
// document the conversion hands it (docs/security.md), forks a process of its
// own that starts a fresh interpreter, runs that one document and ends: what
// one document's PostScript does cannot reach the next, and a document that
// loops or grows is ended with its process. This process itself never runs
// a document. It speaks pdfwrite_wire on descriptor 3 and ends when the
// conversion closes it or ends.

#include "ghostscript/GhostscriptInstance.h"
#include "ghostscript/PdfWriteWire.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wire = pdfwrite_wire;

namespace {

using Clock = std::chrono::steady_clock;

GhostscriptLocation library;

// The most address space this process has taken (VmPeak), in bytes.
uint64_t peakAddressSpace()
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmPeak: %llu kB", &kib) == 1)
            break;
    std::fclose(status);
    return static_cast<uint64_t>(kib) << 10;
}

// Runs in the document's process: one interpreter, one document, then
// _exit. `link` is the socket to the worker process.
[[noreturn]] void runDocument(const wire::Start &start, int pdfFd, int link, const std::string &tmp)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    struct rlimit memory {start.memoryBytes, start.memoryBytes};
    if (start.memoryBytes > 0)
        ::setrlimit(RLIMIT_AS, &memory);
    struct rlimit core {0, 0};
    ::setrlimit(RLIMIT_CORE, &core);
    // The one file it may write, under the number its arguments name.
    if (::dup2(pdfFd, wire::kOutputFd) < 0)
        ::_exit(1);
    ::close(pdfFd);
    // Its temporary files go into a folder of its own, which holds nothing
    // of any other document.
    ::setenv("TMPDIR", tmp.c_str(), 1);

    wire::Done done;
    GhostscriptInstance gs(library);
    if (!gs.IsReady()) {
        done.ending = wire::Ending::Lost;
        wire::send(link, wire::Type::Done, wire::encodeDone(done));
        ::_exit(1);
    }
    gs.ReplaceArguments(start.arguments);
    gs.AwaitInput();
    // The print file arrives once it is complete; the interpreter starts
    // meanwhile and waits for it on its standard input.
    std::thread input([&gs, link] {
        wire::Type type {};
        std::string body;
        int fd = -1;
        uint32_t seconds = 0;
        if (!wire::receive(link, type, body, fd) || type != wire::Type::Input || fd < 0
            || !wire::decodeInput(body, seconds)) {
            if (fd >= 0)
                ::close(fd);
            gs.AbandonInput();
            return;
        }
        // A loop that the worker's clock misses still ends here.
        struct rlimit cpu {};
        ::getrlimit(RLIMIT_CPU, &cpu);
        rusage used {};
        ::getrusage(RUSAGE_SELF, &used);
        cpu.rlim_cur = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + seconds + 1;
        ::setrlimit(RLIMIT_CPU, &cpu);
        gs.ProvideInput(fd);
    });
    input.detach();
    done.runCode = gs.Run();
    gs.ClearArguments();
    done.exitCode = gs.Exit();
    done.ending = wire::Ending::Ran;
    done.peakBytes = peakAddressSpace();
    wire::send(link, wire::Type::Done, wire::encodeDone(done));
    ::_exit(0);
}

// What the worker tells the conversion when its document's process ended.
wire::Done outcome(int status, bool gotCodes, const wire::Done &codes, bool timedOut, bool killed)
{
    wire::Done done = codes;
    if (timedOut)
        done.ending = wire::Ending::TimedOut;
    else if (killed)
        done.ending = wire::Ending::Killed;
    else if (WIFSIGNALED(status))
        done.ending = WTERMSIG(status) == SIGXCPU ? wire::Ending::TimedOut : wire::Ending::Crashed;
    else if (!gotCodes)
        done.ending = wire::Ending::Lost;
    done.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return done;
}

// One document: forks its process, hands it the print file when it comes,
// ends it when it runs past its time or is told to, and reports. False when
// the conversion is gone.
bool serveDocument(const wire::Start &start, int pdfFd)
{
    const char *base = std::getenv("TMPDIR");
    std::string tmp = std::string(base && *base ? base : "/tmp") + "/gs-XXXXXX";
    int link[2] = {-1, -1};
    if (!::mkdtemp(tmp.data()) || ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, link) != 0) {
        ::close(pdfFd);
        return wire::send(wire::kControlFd, wire::Type::Done, wire::encodeDone({}));
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(wire::kControlFd);
        ::close(link[0]);
        runDocument(start, pdfFd, link[1], tmp);
    }
    ::close(link[1]);
    ::close(pdfFd);
    bool conversionGone = pid < 0;
    bool timedOut = false, killed = false, gotCodes = false;
    wire::Done codes;
    std::optional<Clock::time_point> deadline;
    while (pid > 0) {
        int wait = -1;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0) {
                ::kill(pid, SIGKILL);
                timedOut = true;
                deadline.reset();
                continue;
            }
            wait = static_cast<int>(std::min<long long>(left, 1000));
        }
        pollfd fds[2] = {{wire::kControlFd, POLLIN, 0}, {link[0], POLLIN, 0}};
        if (::poll(fds, 2, wait) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents) {
            wire::Type type {};
            std::string body;
            int fd = -1;
            if (!wire::receive(wire::kControlFd, type, body, fd)) {
                ::kill(pid, SIGKILL);
                conversionGone = true;
                break;
            }
            uint32_t seconds = 0;
            if (type == wire::Type::Input && fd >= 0 && wire::decodeInput(body, seconds)) {
                wire::send(link[0], wire::Type::Input, body, fd);
                deadline = Clock::now() + std::chrono::seconds(seconds);
            } else if (type == wire::Type::Kill) {
                ::kill(pid, SIGKILL);
                killed = true;
            }
            if (fd >= 0)
                ::close(fd);
        }
        if (fds[1].revents) {
            wire::Type type {};
            std::string body;
            int fd = -1;
            if (!wire::receive(link[0], type, body, fd))
                break; // its process has ended
            if (fd >= 0)
                ::close(fd);
            if (type == wire::Type::Done && wire::decodeDone(body, codes))
                gotCodes = codes.ending == wire::Ending::Ran;
        }
    }
    ::close(link[0]);
    int status = 0;
    if (pid > 0)
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    std::error_code ec;
    std::filesystem::remove_all(tmp, ec);
    if (conversionGone)
        return false;
    return wire::send(wire::kControlFd, wire::Type::Done,
                      wire::encodeDone(outcome(status, gotCodes, codes, timedOut, killed)));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LIBRARY PARENT (run by tessal)\n", argv[0]);
        return 2;
    }
    // Ends with the conversion that started it, even when that is killed.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != std::atoi(argv[2]))
        return 1;
    ::signal(SIGPIPE, SIG_IGN);
    // Nothing of the conversion's but the socket lives on here.
    ::syscall(SYS_close_range, wire::kControlFd + 1, ~0U, 0);
    library.libraryPath = QFile::decodeName(argv[1]);
    // Loaded here once; each document's process finds it in place.
    GhostscriptLibrary loaded;
    if (!loaded.loadFrom(library))
        return 1;
    for (;;) {
        wire::Type type {};
        std::string body;
        int fd = -1;
        if (!wire::receive(wire::kControlFd, type, body, fd))
            return 0;
        wire::Start start;
        if (type != wire::Type::Start || fd < 0 || !wire::decodeStart(body, start)) {
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        if (!serveDocument(start, fd))
            return 0;
    }
}
