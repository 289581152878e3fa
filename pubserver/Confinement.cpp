#include "pubserver/Confinement.h"

#include <seccomp.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

namespace pubserver {

namespace {

// What a child of root becomes; set by prepareConfinement.
bool g_prepared = false;
uid_t g_uid = 65534;
gid_t g_gid = 65534;

// Where the handler leaves the number of the call it refused: a page that
// the server shares with its children, made before the first fork, read by
// the server once the child has ended. No descriptor is needed for it.
volatile int *g_lastForbidden = nullptr;

// The system calls reading and drawing make: memory, reading files, writing
// to descriptors already open, time, signals, threads of its own process.
// Found by running every corpus document, the fault campaign's mutants and
// the thumbnailer under the filter.
const char *const kAllowed[] = {
    // memory
    "brk", "mmap", "munmap", "mremap", "mprotect", "madvise", "mincore", "membarrier",
    // reading files, and the descriptors it holds
    "read", "pread64", "readv", "preadv", "preadv2", "lseek", "close", "close_range", "dup", "dup2", "dup3", "fcntl",
    "fstat", "newfstatat", "stat", "lstat", "statx", "fstatfs", "statfs", "access", "faccessat", "faccessat2",
    "readlink", "readlinkat", "getdents", "getdents64", "getcwd", "fadvise64", "flock",
    // writing where it was handed a descriptor: the result pipe, the print
    // file or picture, and a font held in memory
    "write", "writev", "pwrite64", "ftruncate", "fallocate", "fsync", "fdatasync", "memfd_create",
    "sendmsg", "recvmsg", "recvfrom", "shutdown", "pipe", "pipe2", "eventfd2", "poll", "ppoll", "select",
    "pselect6", "epoll_create1", "epoll_ctl", "epoll_wait", "epoll_pwait",
    // time, limits and who it is
    "clock_gettime", "clock_getres", "gettimeofday", "time", "nanosleep", "clock_nanosleep", "pause", "alarm", "setitimer",
    "getitimer", "getrlimit", "getrusage", "times", "getpid", "gettid", "getppid", "getuid", "geteuid", "getgid",
    "getegid", "getresuid", "getresgid", "getgroups", "uname", "sysinfo", "getrandom", "getcpu",
    "sched_getaffinity", "sched_yield", "sched_getparam", "sched_getscheduler",
    // signals of its own
    "rt_sigaction", "rt_sigprocmask", "rt_sigreturn", "rt_sigsuspend", "rt_sigtimedwait", "sigaltstack",
    "restart_syscall",
    // threads of its own (see clone below)
    "futex", "futex_waitv", "set_robust_list", "get_robust_list", "rseq", "set_tid_address", "arch_prctl",
    "exit", "exit_group",
};

extern "C" void onForbiddenCall(int, siginfo_t *info, void *)
{
    if (g_lastForbidden)
        *g_lastForbidden = info->si_syscall;
    ::_exit(kForbiddenCallExit);
}

bool add(scmp_filter_ctx ctx, uint32_t action, const char *name, std::initializer_list<scmp_arg_cmp> args = {})
{
    const int nr = seccomp_syscall_resolve_name(name);
    if (nr == __NR_SCMP_ERROR)
        return true; // not a call of this architecture
    return seccomp_rule_add_array(ctx, action, nr, static_cast<unsigned>(args.size()), args.begin()) == 0;
}

bool installFilter()
{
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_TRAP);
    if (!ctx)
        return false;
    bool ok = true;
    for (const char *name : kAllowed)
        ok = ok && add(ctx, SCMP_ACT_ALLOW, name);
    // Files open for reading only: writing, creating or truncating by name
    // is refused. A file without a name (O_TMPFILE, which cairo's
    // PostScript surface keeps a page in) may be made: nothing can link it
    // into a folder, and it goes with its descriptor.
    constexpr scmp_datum_t kUnnamed = O_TMPFILE & ~O_DIRECTORY;
    constexpr scmp_datum_t kWriting = O_ACCMODE | O_CREAT | O_TRUNC | O_APPEND | kUnnamed;
    for (scmp_datum_t allowed : {scmp_datum_t(O_RDONLY), scmp_datum_t(O_RDWR | kUnnamed)}) {
        ok = ok && add(ctx, SCMP_ACT_ALLOW, "openat", {SCMP_A2(SCMP_CMP_MASKED_EQ, kWriting, allowed)});
        ok = ok && add(ctx, SCMP_ACT_ALLOW, "open", {SCMP_A1(SCMP_CMP_MASKED_EQ, kWriting, allowed)});
    }
    // GLib asks whether its error output is the system journal's socket.
    ok = ok && add(ctx, SCMP_ACT_ERRNO(ENOTSOCK), "getpeername");
    ok = ok && add(ctx, SCMP_ACT_ERRNO(ENOTSOCK), "getsockname");
    // Threads, never a process: clone only with CLONE_THREAD; clone3 hides
    // its flags from the filter, so the C library is told it does not exist
    // and falls back to clone.
    ok = ok && add(ctx, SCMP_ACT_ALLOW, "clone", {SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)});
    ok = ok && add(ctx, SCMP_ACT_ERRNO(ENOSYS), "clone3");
    // Signals to itself only (abort, raise).
    const scmp_datum_t self = static_cast<scmp_datum_t>(::getpid());
    ok = ok && add(ctx, SCMP_ACT_ALLOW, "tgkill", {SCMP_A0(SCMP_CMP_EQ, self)});
    ok = ok && add(ctx, SCMP_ACT_ALLOW, "kill", {SCMP_A0(SCMP_CMP_EQ, self)});
    // Its own limits may be read and lowered (prlimit64 with pid 0).
    ok = ok && add(ctx, SCMP_ACT_ALLOW, "prlimit64", {SCMP_A0(SCMP_CMP_EQ, 0)});
    ok = ok && add(ctx, SCMP_ACT_ALLOW, "setrlimit");
    // Naming its threads; nothing else of prctl.
    ok = ok && add(ctx, SCMP_ACT_ALLOW, "prctl", {SCMP_A0(SCMP_CMP_EQ, PR_SET_NAME)});
    ok = ok && add(ctx, SCMP_ACT_ALLOW, "prctl", {SCMP_A0(SCMP_CMP_EQ, PR_GET_NAME)});
    // Whether a descriptor is a terminal (the C library asks for stdio): it
    // is told that none is.
    ok = ok && add(ctx, SCMP_ACT_ERRNO(ENOTTY), "ioctl", {SCMP_A1(SCMP_CMP_EQ, TCGETS)});
    ok = ok && add(ctx, SCMP_ACT_ALLOW, "ioctl", {SCMP_A1(SCMP_CMP_EQ, FIONREAD)});
    // Sending only on sockets it was handed (no address).
    ok = ok && add(ctx, SCMP_ACT_ALLOW, "sendto", {SCMP_A4(SCMP_CMP_EQ, 0)});
    ok = ok && seccomp_load(ctx) == 0;
    seccomp_release(ctx);
    return ok;
}

} // namespace

void prepareConfinement()
{
    if (g_prepared)
        return;
    g_prepared = true;
    void *page = ::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED)
        g_lastForbidden = static_cast<volatile int *>(page);
    if (::geteuid() != 0)
        return;
    if (const passwd *nobody = ::getpwnam("nobody")) {
        g_uid = nobody->pw_uid;
        g_gid = nobody->pw_gid;
    }
}

int takeForbiddenCall()
{
    if (!g_lastForbidden)
        return -1;
    const int call = *g_lastForbidden;
    *g_lastForbidden = -1;
    return call;
}

std::string systemCallName(int call)
{
    char *name = seccomp_syscall_resolve_num_arch(SCMP_ARCH_NATIVE, call);
    std::string text = name ? name : "unknown";
    std::free(name);
    return text + " (" + std::to_string(call) + ")";
}

bool confine(const std::vector<int> &keep, pid_t parent)
{
    if (g_lastForbidden)
        *g_lastForbidden = -1;
    std::vector<int> kept(keep);
    std::sort(kept.begin(), kept.end());
    int from = STDERR_FILENO + 1;
    for (int fd : kept) {
        if (fd < from)
            continue;
        if (fd > from)
            ::syscall(SYS_close_range, from, fd - 1, 0);
        from = fd + 1;
    }
    ::syscall(SYS_close_range, from, ~0U, 0);

    if (::geteuid() == 0) {
        prepareConfinement();
        if (::setgroups(0, nullptr) != 0 || ::setresgid(g_gid, g_gid, g_gid) != 0
            || ::setresuid(g_uid, g_uid, g_uid) != 0 || ::geteuid() == 0 || ::getegid() == 0)
            return false;
        // A change of user clears the parent-death signal: set again, or
        // the child would outlive a server that is killed.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            return false;
        // A process that changed its user is not dumpable, and could then
        // not open its own /proc/self/fd, through which its fonts in memory
        // are read. Its core dumps stay off (RLIMIT_CORE 0).
        ::prctl(PR_SET_DUMPABLE, 1);
    }
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    struct sigaction action {};
    action.sa_sigaction = onForbiddenCall;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (::sigaction(SIGSYS, &action, nullptr) != 0)
        return false;
    return installFilter();
}

} // namespace pubserver
