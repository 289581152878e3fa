#include "pubserver/Sandbox.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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

void enterChild(const Limits &limits)
{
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
}

double now()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

} // namespace

ChildOutcome runLimited(const Limits &limits, const std::function<int(int resultFd)> &work)
{
    ChildOutcome outcome;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return outcome;
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return outcome;
    }
    if (pid == 0) {
        close(fds[0]);
        // Ends with the server, even when the server is killed outright;
        // getppid catches a server gone before the call.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
        enterChild(limits);
        int code = work(fds[1]);
        _exit(code);
    }
    close(fds[1]);

    // The child's own alarm ends it; this deadline is the backstop for a
    // child that blocked or ignored the signal.
    const double deadline = now() + limits.seconds + 5;
    char buf[4096];
    for (;;) {
        int wait = static_cast<int>((deadline - now()) * 1000);
        if (wait <= 0) {
            kill(pid, SIGKILL);
            outcome.timedOut = true;
            break;
        }
        pollfd p {fds[0], POLLIN, 0};
        int r = poll(&p, 1, wait);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            continue;
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        outcome.output.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        outcome.exited = true;
        outcome.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGALRM || WTERMSIG(status) == SIGXCPU)) {
        outcome.timedOut = true;
    }
    return outcome;
}

} // namespace pubserver
