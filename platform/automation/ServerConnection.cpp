#include "platform/automation/ServerConnection.h"

#include "base/ProductNames.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
// A stop request is noticed within this time while a call waits.
constexpr auto kSlice = std::chrono::milliseconds(100);

int msUntil(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return 0;
    return static_cast<int>(std::min(left, std::chrono::milliseconds(kSlice)).count());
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

private:
    sigset_t m_old;
    bool m_wasPending = false;
};

void closeFd(int &fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

} // namespace

DispatchError transportError(const QString &description)
{
    DispatchError e;
    e.hresult = wire::E_CallFailed;
    e.source = QString::fromLatin1(names::kProgram);
    e.description = description;
    return e;
}

ServerConnection::ServerConnection(pid_t pid, int toServer, int fromServer,
                                   const ServerLimits &limits, const std::atomic<bool> *stop)
    : m_pid(pid), m_toServer(toServer), m_fromServer(fromServer), m_limits(limits), m_stop(stop)
{
}

std::shared_ptr<ServerConnection> ServerConnection::start(const std::string &program,
                                                          const ServerLimits &limits,
                                                          const std::atomic<bool> *stop,
                                                          DispatchError *error)
{
    std::shared_ptr<ServerConnection> c = spawn(program, limits, error);
    if (!c || !c->greet(limits, stop, error))
        return nullptr;
    return c;
}

std::shared_ptr<ServerConnection> ServerConnection::spawn(const std::string &program,
                                                          const ServerLimits &limits,
                                                          DispatchError *error)
{
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        if (error) *error = transportError(QStringLiteral("Cannot create a pipe for the server."));
        return nullptr;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        if (error) *error = transportError(QStringLiteral("Cannot create a pipe for the server."));
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Nothing else of ours (lock files, other pipes) may live on in the server.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        if (error) {
            *error = transportError(QStringLiteral("The Publisher server %1 cannot be started: %2")
                                        .arg(QString::fromLocal8Bit(program.c_str()),
                                             QString::fromLocal8Bit(std::strerror(rc))));
            error->hresult = static_cast<int32_t>(0x80080005u); // CO_E_SERVER_EXEC_FAILURE
        }
        return nullptr;
    }
    fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
    fcntl(out[0], F_SETFL, fcntl(out[0], F_GETFL) | O_NONBLOCK);

    return std::shared_ptr<ServerConnection>(new ServerConnection(pid, in[1], out[0], limits, nullptr));
}

bool ServerConnection::greet(const ServerLimits &limits, const std::atomic<bool> *stop, DispatchError *error)
{
    std::lock_guard lock(m_mutex);
    m_limits = limits;
    m_stop = stop;
    if (m_broken) {
        if (error) *error = transportError(QStringLiteral("The Publisher server has ended."));
        return false;
    }
    std::string hello;
    uint32_t version = 0;
    if (!readFrame(hello, Clock::now() + limits.hello, error))
        return false; // readFrame already ended the process
    if (!wire::decodeHello(hello, &version) || version != wire::kProtocolVersion) {
        breakDown(QStringLiteral("The Publisher server does not speak protocol version %1.")
                      .arg(wire::kProtocolVersion),
                  error);
        return false;
    }
    return true;
}

ServerConnection::~ServerConnection()
{
    std::lock_guard lock(m_mutex);
    finish(!m_broken);
}

void ServerConnection::finish(bool graceful)
{
    closeFd(m_toServer);
    closeFd(m_fromServer);
    if (m_pid <= 0) return;
    if (graceful) {
        // A server leaves by itself when its input closes. Its process
        // handle becomes readable when it has ended, so no fixed sleep
        // stands between a quick exit and the caller.
        const auto until = Clock::now() + m_limits.exitGrace;
        const int handle = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
        if (handle >= 0) {
            pollfd p{handle, POLLIN, 0};
            int left;
            while ((left = msUntil(until)) > 0) {
                const int r = ::poll(&p, 1, left);
                if (r > 0 || (r < 0 && errno != EINTR)) break;
            }
            ::close(handle);
        }
        while (Clock::now() < until) {
            pid_t r = waitpid(m_pid, nullptr, WNOHANG);
            if (r == m_pid || (r < 0 && errno != EINTR)) {
                m_pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(handle >= 0 ? 1 : 5));
        }
    }
    ::kill(m_pid, SIGKILL);
    while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

void ServerConnection::breakDown(const QString &description, DispatchError *error)
{
    m_broken = true;
    finish(false);
    if (error) *error = transportError(description);
}

bool ServerConnection::readExact(char *p, std::size_t n, Deadline deadline, DispatchError *error)
{
    while (n > 0) {
        ssize_t k = ::read(m_fromServer, p, n);
        if (k > 0) {
            p += k;
            n -= static_cast<std::size_t>(k);
            continue;
        }
        if (k == 0) {
            breakDown(QStringLiteral("The Publisher server ended unexpectedly."), error);
            return false;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            breakDown(QStringLiteral("Reading from the Publisher server failed."), error);
            return false;
        }
        if (Clock::now() >= deadline) {
            breakDown(QStringLiteral("The Publisher server did not answer in time."), error);
            return false;
        }
        pollfd pfd{m_fromServer, POLLIN, 0};
        int r = ::poll(&pfd, 1, msUntil(deadline));
        if (r == 0 && m_stop && m_stop->load()) {
            breakDown(QStringLiteral("The call was cancelled."), error);
            return false;
        }
    }
    return true;
}

bool ServerConnection::readFrame(std::string &payload, Deadline deadline, DispatchError *error)
{
    char head[4];
    if (!readExact(head, 4, deadline, error)) return false;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<uint32_t>(static_cast<uint8_t>(head[i])) << (8 * i);
    if (n > wire::kMaxFrame) {
        breakDown(QStringLiteral("The Publisher server sent an oversized message."), error);
        return false;
    }
    payload.resize(n);
    return readExact(payload.data(), n, deadline, error);
}

bool ServerConnection::writeFrame(const std::string &payload, Deadline deadline,
                                  DispatchError *error)
{
    std::string frame;
    const auto n = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
    frame += payload;
    const char *p = frame.data();
    std::size_t left = frame.size();
    SigPipeGuard guard;
    while (left > 0) {
        ssize_t k = ::write(m_toServer, p, left);
        if (k > 0) {
            p += k;
            left -= static_cast<std::size_t>(k);
            continue;
        }
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (Clock::now() >= deadline) {
                breakDown(QStringLiteral("The Publisher server did not take the call in time."),
                          error);
                return false;
            }
            pollfd pfd{m_toServer, POLLOUT, 0};
            ::poll(&pfd, 1, msUntil(deadline));
            continue;
        }
        breakDown(QStringLiteral("The Publisher server ended unexpectedly."), error);
        return false;
    }
    return true;
}

bool ServerConnection::call(wire::Request request, wire::Response &response, DispatchError *error)
{
    std::lock_guard lock(m_mutex);
    if (m_broken) {
        if (error) *error = transportError(QStringLiteral("The Publisher server is no longer running."));
        return false;
    }
    request.requestId = m_nextRequest++;
    const auto deadline = Clock::now() + m_limits.call;
    if (!writeFrame(wire::encodeRequest(request), deadline, error)) return false;
    std::string payload;
    if (!readFrame(payload, deadline, error)) return false;
    auto decoded = wire::decodeResponse(payload);
    if (!decoded || decoded->requestId != request.requestId) {
        breakDown(QStringLiteral("The Publisher server sent a malformed answer."), error);
        return false;
    }
    response = std::move(*decoded);
    return true;
}

void ServerConnection::release(uint32_t objectId)
{
    wire::Request r;
    r.op = wire::Op::Release;
    r.objectId = objectId;
    wire::Response ignored;
    call(r, ignored, nullptr);
}

pid_t ServerConnection::pid() const
{
    std::lock_guard lock(m_mutex);
    return m_pid;
}

bool ServerConnection::alive() const
{
    std::lock_guard lock(m_mutex);
    return !m_broken;
}

} // namespace platform
