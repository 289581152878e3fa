#include "platform/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
// A stop request is noticed within this time while a read waits.
constexpr auto kSlice = std::chrono::milliseconds(100);

int msUntil(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return 0;
    return static_cast<int>(std::min(left, std::chrono::milliseconds(kSlice)).count());
}

void closeFd(int &fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A write into a pipe whose reader is gone raises SIGPIPE, which would end
// the whole program. Block it on this thread for the write and swallow the
// one the write raised, without touching the process-wide disposition.
class SigPipeGuard {
public:
    SigPipeGuard()
    {
        sigset_t pipeSet;
        sigemptyset(&pipeSet);
        sigaddset(&pipeSet, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSet, &m_old);
    }
    ~SigPipeGuard()
    {
        if (!m_wasPending) {
            sigset_t pipeSet;
            sigemptyset(&pipeSet);
            sigaddset(&pipeSet, SIGPIPE);
            const timespec zero{0, 0};
            while (sigtimedwait(&pipeSet, nullptr, &zero) > 0) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigPipeGuard(const SigPipeGuard &) = delete;
    SigPipeGuard &operator=(const SigPipeGuard &) = delete;

private:
    sigset_t m_old;
    bool m_wasPending = false;
};

} // namespace

// Reads the error output until it closes. A grandchild may hold it open
// after the process ended, so the reader also leaves when told to.
struct ChildProcess::ErrorReader {
    ErrorReader(int fd, std::function<void(const QString &)> deliver) : m_fd(fd), m_deliver(std::move(deliver))
    {
        fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        if (::pipe2(m_wake, O_CLOEXEC) != 0) m_wake[0] = m_wake[1] = -1;
        m_thread = std::thread([this] { run(); });
    }
    ~ErrorReader()
    {
        if (m_wake[1] >= 0) (void)!::write(m_wake[1], "x", 1);
        m_thread.join();
        closeFd(m_fd);
        closeFd(m_wake[0]);
        closeFd(m_wake[1]);
    }

    void run()
    {
        std::string pending;
        char buffer[4096];
        bool leaving = false;
        for (;;) {
            if (!leaving) {
                pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
                if (::poll(fds, m_wake[0] >= 0 ? 2 : 1, -1) < 0) {
                    if (errno == EINTR) continue;
                    break;
                }
                leaving = fds[1].revents != 0;
            }
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0) {
                pending.append(buffer, static_cast<std::size_t>(n));
                deliverLines(pending);
                continue;
            }
            if (n < 0 && (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && !leaving))) continue;
            break; // closed, or told to leave with nothing more to read
        }
        if (!pending.empty()) deliver(pending);
    }

    void deliverLines(std::string &pending)
    {
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            deliver(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }

    void deliver(const std::string &line)
    {
        if (m_deliver) m_deliver(QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size())));
    }

    int m_fd;
    int m_wake[2] = {-1, -1};
    std::function<void(const QString &)> m_deliver;
    std::thread m_thread;
};

Expected<std::unique_ptr<ChildProcess>, ChildProcess::StartError>
ChildProcess::start(const std::string &program, std::function<void(const QString &line)> errorLine)
{
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        const int error = errno;
        for (int *fds : {in, out, err}) {
            closeFd(fds[0]);
            closeFd(fds[1]);
        }
        return StartError{true, systemReason(error)};
    }
    // Reports a failed exec: closed by a successful one.
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0) {
        const int error = errno;
        for (int *fds : {in, out, err}) {
            closeFd(fds[0]);
            closeFd(fds[1]);
        }
        return StartError{true, systemReason(error)};
    }
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec: the parent has threads.
        // A SIGKILL of the parent cannot be caught, so the kernel ends the
        // server with it; a parent gone before the call is caught by getppid.
        int failure = 0;
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            failure = ESRCH;
        if (!failure && (::dup2(in[0], STDIN_FILENO) < 0 || ::dup2(out[1], STDOUT_FILENO) < 0
                         || ::dup2(err[1], STDERR_FILENO) < 0))
            failure = errno;
        if (!failure) {
            // Nothing else of ours (lock files, other pipes) may live on in
            // the child; the report pipe is close-on-exec.
            for (int fd = 3; fd < report[1]; ++fd)
                ::close(fd);
            ::syscall(SYS_close_range, report[1] + 1, ~0U, 0);
            ::execve(program.c_str(), argv, environ);
            failure = errno;
        }
        (void)!::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
    const int forkError = pid < 0 ? errno : 0;
    closeFd(report[1]);
    int rc = forkError;
    if (pid > 0) {
        int childError = 0;
        ssize_t n;
        while ((n = ::read(report[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
        }
        if (n == sizeof childError) {
            rc = childError;
            int status;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    closeFd(report[0]);
    closeFd(in[0]);
    closeFd(out[1]);
    closeFd(err[1]);
    if (rc != 0) {
        closeFd(in[1]);
        closeFd(out[0]);
        closeFd(err[0]);
        return StartError{false, systemReason(rc)};
    }
    fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
    fcntl(out[0], F_SETFL, fcntl(out[0], F_GETFL) | O_NONBLOCK);

    std::unique_ptr<ChildProcess> child(new ChildProcess);
    child->m_pid = pid;
    child->m_input = in[1];
    child->m_output = out[0];
    child->m_errors = std::make_unique<ErrorReader>(err[0], std::move(errorLine));
    return child;
}

ChildProcess::~ChildProcess()
{
    finish(std::chrono::milliseconds(0));
}

ChildProcess::Io ChildProcess::write(const char *data, std::size_t size, Deadline deadline)
{
    SigPipeGuard guard;
    while (size > 0) {
        const ssize_t k = ::write(m_input, data, size);
        if (k > 0) {
            data += k;
            size -= static_cast<std::size_t>(k);
            continue;
        }
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (Clock::now() >= deadline) return Io::TimedOut;
            pollfd pfd{m_input, POLLOUT, 0};
            ::poll(&pfd, 1, msUntil(deadline));
            continue;
        }
        return Io::Closed;
    }
    return Io::Done;
}

ChildProcess::Io ChildProcess::read(char *data, std::size_t size, Deadline deadline, const std::atomic<bool> *stop)
{
    while (size > 0) {
        const ssize_t k = ::read(m_output, data, size);
        if (k > 0) {
            data += k;
            size -= static_cast<std::size_t>(k);
            continue;
        }
        if (k == 0) return Io::Closed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return Io::Failed;
        if (Clock::now() >= deadline) return Io::TimedOut;
        pollfd pfd{m_output, POLLIN, 0};
        const int r = ::poll(&pfd, 1, msUntil(deadline));
        if (r == 0 && stop && stop->load()) return Io::Stopped;
    }
    return Io::Done;
}

void ChildProcess::closePipes()
{
    closeFd(m_input);
    closeFd(m_output);
}

ChildProcess::Ending ChildProcess::finish(std::chrono::milliseconds grace)
{
    closePipes();
    if (m_pid <= 0) return m_ending;
    const pid_t pid = static_cast<pid_t>(m_pid);
    int status = 0;
    bool reaped = false;
    if (grace.count() > 0) {
        // The process handle becomes readable when it has ended, so no fixed
        // sleep stands between a quick exit and the caller.
        const auto until = Clock::now() + grace;
        const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (handle >= 0) {
            pollfd p{handle, POLLIN, 0};
            int left;
            while ((left = msUntil(until)) > 0) {
                const int r = ::poll(&p, 1, left);
                if (r > 0 || (r < 0 && errno != EINTR)) break;
            }
            ::close(handle);
        }
        while (!reaped && Clock::now() < until) {
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid || (r < 0 && errno != EINTR)) {
                reaped = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(handle >= 0 ? 1 : 5));
        }
    } else if (::waitpid(pid, &status, WNOHANG) == pid) {
        reaped = true;
    }
    if (!reaped) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_ending.killed = true;
    }
    m_ending.crashed = WIFSIGNALED(status);
    m_ending.code = WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status);
    m_pid = -1;
    // The error output is complete once the process is gone.
    m_errors.reset();
    return m_ending;
}

} // namespace platform
