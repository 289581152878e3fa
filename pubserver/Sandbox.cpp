#include "pubserver/Sandbox.h"

#include "pubserver/Confinement.h"
#include "pubserver/Hyphenation.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pubserver {

Limits Limits::fromEnvironment()
{
    Limits l;
    if (const char *mb = std::getenv("TESSAL_PUBSERVER_MEMORY_MB"); mb && std::atoll(mb) > 0)
        l.memoryBytes = static_cast<unsigned long long>(std::atoll(mb)) << 20;
    if (const char *s = std::getenv("TESSAL_PUBSERVER_SECONDS"); s && std::atoi(s) > 0)
        l.seconds = static_cast<unsigned>(std::atoi(s));
    return l;
}

namespace {

// A child whose sandbox could not be set up ends with this code.
constexpr int kUnconfinedExit = 158;

// Runs first in every child: `parent` is the server that forked it; `keep`
// are the descriptors its work needs besides the standard three.
void enterChild(pid_t parent, const Limits &limits, const std::vector<int> &keep)
{
    // Ends with the server, even when the server is killed outright;
    // getppid catches a server gone before the call.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
        _exit(127);
    // A child lives for one call. Its pictures take megabytes each, which
    // glibc would map afresh for each one and hand back when freed, so that
    // the next is faulted in page by page again: a fifth of the children's
    // page faults, which cost this server more than decoding the pictures.
    // Freed memory stays for reuse instead.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    struct rlimit mem {limits.memoryBytes, limits.memoryBytes};
    setrlimit(RLIMIT_AS, &mem);
    struct rlimit cpu {limits.seconds, limits.seconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    struct rlimit core {0, 0};
    setrlimit(RLIMIT_CORE, &core);
    signal(SIGALRM, SIG_DFL);
    alarm(limits.seconds);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        // The readers' complaints about damaged pictures would flood a
        // client that does not drain our error output.
        if (!std::getenv("TESSAL_PUBSERVER_DEBUG"))
            dup2(null, STDERR_FILENO);
        if (null > STDERR_FILENO)
            close(null);
    }
    // A confined child writes no file: built dictionaries are the server's
    // to keep, and it reads them through their folder.
    std::vector<int> kept(keep);
    if (const int hyphenCache = readOnlyHyphenationCache(); hyphenCache >= 0)
        kept.push_back(hyphenCache);
    if (!confine(kept, parent))
        _exit(kUnconfinedExit);
}

double now()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Reads what the child writes to `fd` until the child closes it. The child's
// own alarm ends it; this deadline is the backstop for a child that blocked
// or ignored the signal.
void collect(pid_t pid, int fd, unsigned seconds, ChildOutcome &outcome)
{
    const double deadline = now() + seconds + 5;
    char buf[4096];
    for (;;) {
        int wait = static_cast<int>((deadline - now()) * 1000);
        if (wait <= 0) {
            kill(pid, SIGKILL);
            outcome.timedOut = true;
            break;
        }
        pollfd p {fd, POLLIN, 0};
        int r = poll(&p, 1, wait);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            continue;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        outcome.output.append(buf, static_cast<size_t>(n));
    }
}

void reap(pid_t pid, ChildOutcome &outcome)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        outcome.exited = true;
        outcome.exitCode = WEXITSTATUS(status);
        outcome.forbidden = outcome.exitCode == kForbiddenCallExit;
        if (outcome.forbidden)
            outcome.forbiddenCall = takeForbiddenCall();
        outcome.unconfined = outcome.exitCode == kUnconfinedExit;
    } else if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGALRM || WTERMSIG(status) == SIGXCPU)) {
        outcome.timedOut = true;
    }
}

// A kept child's request: its length, sent with the print file's descriptor
// and the write end of the pipe for the answer; then the request itself.
bool receiveRequest(int channel, std::string &request, int &printFd, int &resultFd)
{
    uint32_t length = 0;
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))];
    iovec iov {&length, sizeof length};
    msghdr msg {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t r;
    do {
        r = recvmsg(channel, &msg, MSG_CMSG_CLOEXEC | MSG_WAITALL);
    } while (r < 0 && errno == EINTR);
    const cmsghdr *c = CMSG_FIRSTHDR(&msg);
    if (r != sizeof length || !c || c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS
        || c->cmsg_len != CMSG_LEN(2 * sizeof(int)))
        return false;
    int fds[2];
    std::memcpy(fds, CMSG_DATA(c), sizeof fds);
    printFd = fds[0];
    resultFd = fds[1];
    request.resize(length);
    size_t got = 0;
    while (got < length) {
        ssize_t n = read(channel, request.data() + got, length - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Sent by a kept child once it has answered and waits.
constexpr char kWaiting = 'w';

} // namespace

ChildOutcome runLimited(const Limits &limits, const std::function<int(int resultFd)> &work, const std::vector<int> &keep)
{
    ChildOutcome outcome;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return outcome;
    prepareConfinement();
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return outcome;
    }
    if (pid == 0) {
        close(fds[0]);
        std::vector<int> kept(keep);
        kept.push_back(fds[1]);
        enterChild(parent, limits, kept);
        int code = work(fds[1]);
        _exit(code);
    }
    close(fds[1]);
    collect(pid, fds[0], limits.seconds, outcome);
    close(fds[0]);
    reap(pid, outcome);
    return outcome;
}

ChildOutcome KeptChild::start(const Limits &limits, const std::function<int(int resultFd)> &first, Work then,
                              std::unique_ptr<KeptChild> &kept, const std::vector<int> &keep)
{
    kept.reset();
    ChildOutcome outcome;
    int fds[2], channel[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return outcome;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
        close(fds[0]);
        close(fds[1]);
        return outcome;
    }
    prepareConfinement();
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {fds[0], fds[1], channel[0], channel[1]})
            close(fd);
        return outcome;
    }
    if (pid == 0) {
        close(fds[0]);
        close(channel[0]);
        std::vector<int> kept(keep);
        kept.push_back(fds[1]);
        kept.push_back(channel[1]);
        enterChild(parent, limits, kept);
        // Room for the second piece of work's own CPU time (set below).
        struct rlimit cpu {limits.seconds, 2 * limits.seconds + 1};
        setrlimit(RLIMIT_CPU, &cpu);
        int code = first(fds[1]);
        close(fds[1]);
        if (code != 0)
            _exit(code);
        // No clock runs while the child waits: the server ends it.
        alarm(0);
        if (!writeAll(channel[1], &kWaiting, 1))
            _exit(0);
        std::string request;
        int printFd = -1, resultFd = -1;
        if (!receiveRequest(channel[1], request, printFd, resultFd))
            _exit(0);
        alarm(limits.seconds);
        rusage used {};
        getrusage(RUSAGE_SELF, &used);
        const rlim_t spent = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1;
        cpu.rlim_cur = std::min<rlim_t>(spent + limits.seconds, cpu.rlim_max - 1);
        setrlimit(RLIMIT_CPU, &cpu);
        _exit(then(request, printFd, resultFd));
    }
    close(fds[1]);
    close(channel[1]);
    collect(pid, fds[0], limits.seconds, outcome);
    close(fds[0]);
    char waiting = 0;
    if (!outcome.timedOut) {
        pollfd p {channel[0], POLLIN, 0};
        while (poll(&p, 1, 5000) < 0 && errno == EINTR) {
        }
        if ((p.revents & POLLIN) && read(channel[0], &waiting, 1) != 1)
            waiting = 0;
    }
    if (waiting == kWaiting) {
        outcome.exited = true;
        outcome.exitCode = 0;
        kept.reset(new KeptChild);
        kept->m_pid = pid;
        kept->m_channel = channel[0];
        kept->m_limits = limits;
        return outcome;
    }
    close(channel[0]);
    kill(pid, SIGKILL);
    reap(pid, outcome);
    return outcome;
}

bool KeptChild::finish(const std::string &request, int printFd, ChildOutcome &outcome)
{
    if (m_pid < 0)
        return false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const uint32_t length = static_cast<uint32_t>(request.size());
    const int passed[2] = {printFd, fds[1]};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof passed)] {};
    iovec iov {const_cast<uint32_t *>(&length), sizeof length};
    msghdr msg {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr *c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof passed);
    std::memcpy(CMSG_DATA(c), passed, sizeof passed);
    ssize_t sent;
    do {
        sent = sendmsg(m_channel, &msg, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    close(fds[1]);
    if (sent != sizeof length) {
        close(fds[0]);
        return false;
    }
    // A child that dies on the request closes the pipe: the outcome tells.
    writeAll(m_channel, request.data(), request.size());
    collect(m_pid, fds[0], m_limits.seconds, outcome);
    close(fds[0]);
    close(m_channel);
    m_channel = -1;
    reap(m_pid, outcome);
    m_pid = -1;
    return true;
}

KeptChild::~KeptChild()
{
    if (m_channel >= 0)
        close(m_channel);
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

} // namespace pubserver
