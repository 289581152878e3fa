#include "ghostscript/PdfWriteWorker.h"

#include "ghostscript/GhostscriptInstance.h"
#include "ghostscript/GhostscriptLibrary.h"
#include "ghostscript/GhostscriptLog.h"
#include "ghostscript/PdfWrite.h"
#include "ghostscript/PdfWriteWire.h"
#include "platform/SystemPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace wire = pdfwrite_wire;

namespace {

// The interpreter's "VMerror": it asked for more memory than it may have.
constexpr int kVmError = -25;
// A stop request is noticed within this time.
constexpr int kSliceMs = 100;
// How long a process told to end may take before it is killed whole.
constexpr int kKillGraceMs = 5000;

QString WorkerProgram()
{
    const QString folder = QFileInfo(platform::executablePath()).absolutePath();
    const QString beside = folder + QStringLiteral("/tessal-pdfwrite");
    const QString installed = folder + QStringLiteral("/../libexec/tessaline/tessal-pdfwrite");
    if (!QFileInfo(beside).isFile() && QFileInfo(installed).isFile())
        return QDir::cleanPath(installed);
    return beside;
}

} // namespace

PdfWriteLimits PdfWriteLimits::fromEnvironment()
{
    PdfWriteLimits limits;
    bool ok = false;
    if (const long long seconds = qEnvironmentVariable("TESSAL_GS_SECONDS").toLongLong(&ok); ok && seconds > 0)
        limits.wall = std::chrono::seconds(std::min<long long>(seconds, 1 << 30));
    if (const long long mb = qEnvironmentVariable("TESSAL_GS_MEMORY_MB").toLongLong(&ok); ok && mb > 0)
        limits.memoryBytes = static_cast<uint64_t>(std::min<long long>(mb, 1ll << 30)) << 20;
    return limits;
}

PdfWriteWorker::PdfWriteWorker(const std::atomic<bool> *stop, PdfWriteLimits limits)
    : m_stop(stop), m_limits(limits)
{
}

PdfWriteWorker::~PdfWriteWorker()
{
    EndProcess();
}

Result<void> PdfWriteWorker::EnsureProcess()
{
    if (m_socket >= 0)
        return {};
    Result<GhostscriptLocation> where = GhostscriptLibrary::Locate();
    if (!where)
        return where.error();
    m_libraryPath = where->libraryPath;
    m_resourcePath = where->resourcePath;
    // Its documents' temporary files, in a folder of this worker's own.
    Result<QString> run = platform::runFolder();
    if (!run)
        return run.error();
    QByteArray temp = QFile::encodeName(*run + QStringLiteral("pdfwrite-XXXXXX"));
    if (!::mkdtemp(temp.data()))
        return Failure::logOnly(QStringLiteral("No folder for the interpreter's files: %1.")
                                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
    m_tempFolder = QFile::decodeName(temp);

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        return Failure::logOnly(QStringLiteral("No socket for the interpreter's process."));
    const QByteArray program = QFile::encodeName(WorkerProgram());
    const QByteArray library = QFile::encodeName(m_libraryPath);
    const std::string parent = std::to_string(::getpid());
    char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(library.constData()),
                    const_cast<char *>(parent.c_str()), nullptr};
    // Our environment, with the worker's own folder for temporary files.
    std::vector<std::string> environment;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0)
            environment.emplace_back(*e);
    environment.push_back("TMPDIR=" + temp.toStdString());
    std::vector<char *> envp;
    for (std::string &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pair[1], wire::kControlFd);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (spawned != 0) {
        ::close(pair[0]);
        qCWarning(lcGs) << "cannot start" << WorkerProgram() << std::strerror(spawned);
        return Failure::logOnly(QStringLiteral("Cannot start %1: %2.")
                                    .arg(WorkerProgram(), QString::fromLocal8Bit(std::strerror(spawned))));
    }
    m_socket = pair[0];
    m_pid = pid;
    ++m_starts;
    qCDebug(lcGs) << "interpreter process" << pid << "started";
    return {};
}

void PdfWriteWorker::EndProcess()
{
    if (m_socket >= 0) {
        ::close(m_socket); // it leaves when its socket closes
        m_socket = -1;
    }
    if (m_pid > 0) {
        ::kill(static_cast<pid_t>(m_pid), SIGKILL);
        while (::waitpid(static_cast<pid_t>(m_pid), nullptr, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
    if (!m_tempFolder.isEmpty()) {
        QDir(m_tempFolder).removeRecursively();
        m_tempFolder.clear();
    }
    m_started = false;
}

Result<void> PdfWriteWorker::Start(const ConversionOptions &options, int pdfFd)
{
    m_optionsRefused = false;
    if (m_started)
        Abandon();
    if (Result<void> ready = EnsureProcess(); !ready)
        return ready;
    GhostscriptInstance arguments{GhostscriptInstance::ArgumentsOnly{}};
    arguments.Library().location.libraryPath = m_libraryPath;
    arguments.Library().location.resourcePath = m_resourcePath;
    // The input comes on the interpreter's standard input, the PDF through
    // the descriptor the worker places it on.
    const QString output = QStringLiteral("/proc/self/fd/%1").arg(wire::kOutputFd);
    if (Result<void> built = BuildPdfWriteArguments(QStringLiteral("-_"), arguments, output, options); !built) {
        m_optionsRefused = true;
        return built;
    }
    // A password with characters the narrow encoding lacks would lock the
    // document with another password.
    if (arguments.LostCharacters()) {
        m_optionsRefused = true;
        return Failure::logOnly(QStringLiteral("An argument cannot be represented in the locale's encoding."));
    }
    wire::Start start;
    start.memoryBytes = m_limits.memoryBytes;
    start.arguments = arguments.Arguments();
    // A process that went away since the last document is started again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (wire::send(m_socket, wire::Type::Start, wire::encodeStart(start), pdfFd)) {
            m_started = true;
            return {};
        }
        EndProcess();
        if (Result<void> ready = EnsureProcess(); !ready)
            return ready;
    }
    return Failure::logOnly(QStringLiteral("The interpreter's process does not answer."));
}

Result<void> PdfWriteWorker::Finish(const QString &psPath)
{
    if (!m_started)
        return Failure::logOnly(QStringLiteral("No interpreter was started."));
    const int input = ::open(QFile::encodeName(psPath).constData(), O_RDONLY | O_CLOEXEC);
    if (input < 0) {
        Abandon();
        return Failure::logOnly(QStringLiteral("Cannot read %1: %2.").arg(psPath, QString::fromLocal8Bit(std::strerror(errno))));
    }
    const auto seconds = static_cast<uint32_t>(std::min<long long>(m_limits.wall.count(), UINT32_MAX));
    const bool sent = wire::send(m_socket, wire::Type::Input, wire::encodeInput(seconds), input);
    ::close(input);
    if (!sent) {
        EndProcess();
        return Failure::logOnly(QStringLiteral("The interpreter's process ended unexpectedly."));
    }
    return AwaitDone();
}

void PdfWriteWorker::Abandon()
{
    if (!m_started)
        return;
    if (!wire::send(m_socket, wire::Type::Kill, {})) {
        EndProcess();
        return;
    }
    (void)AwaitDone();
}

Result<void> PdfWriteWorker::AwaitDone()
{
    bool killSent = false;
    int afterKillMs = 0;
    for (;;) {
        if (m_stop && m_stop->load() && !killSent) {
            killSent = wire::send(m_socket, wire::Type::Kill, {});
            if (!killSent)
                break;
        }
        pollfd p {m_socket, POLLIN, 0};
        const int ready = ::poll(&p, 1, kSliceMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0) {
            if (killSent && (afterKillMs += kSliceMs) > kKillGraceMs)
                break;
            continue;
        }
        wire::Type type {};
        std::string body;
        int fd = -1;
        if (!wire::receive(m_socket, type, body, fd))
            break;
        if (fd >= 0)
            ::close(fd);
        wire::Done done;
        if (type != wire::Type::Done || !wire::decodeDone(body, done))
            continue;
        m_started = false;
        switch (done.ending) {
        case wire::Ending::Ran:
            if ((done.runCode == 0 || done.runCode == GhostscriptInstance::QuitCode) && done.exitCode == 0)
                return {};
            qCInfo(lcGs) << "pdfwrite failed: codes" << done.runCode << done.exitCode << "peak" << done.peakBytes;
            // Out of memory shows as a VMerror, or as a fatal error when
            // even the error could not be reported; the process then stood
            // at its limit.
            if (done.runCode == kVmError || done.exitCode == kVmError
                || done.peakBytes >= m_limits.memoryBytes / 10 * 9)
                return Failure::logOnly(QStringLiteral("Ghostscript ran out of its %1 MB of memory on this document and "
                                                       "was stopped; the document may be damaged.")
                                            .arg(m_limits.memoryBytes >> 20));
            return Failure::logOnly(QStringLiteral("Ghostscript could not make the PDF."));
        case wire::Ending::TimedOut:
            return Failure::logOnly(QStringLiteral("Ghostscript did not finish this document within %1 s and was "
                                                   "stopped; the document may be damaged.")
                                        .arg(m_limits.wall.count()));
        case wire::Ending::Killed:
            return Failure::logOnly(QStringLiteral("Stopped."));
        case wire::Ending::Crashed:
            return Failure::logOnly(QStringLiteral("Ghostscript ended abnormally (signal %1) on this document.")
                                        .arg(done.signal));
        case wire::Ending::Lost:
            return Failure::logOnly(QStringLiteral("Ghostscript could not be started."));
        }
    }
    // No word from the worker: it is ended whole, with what runs in it.
    EndProcess();
    if (m_stop && m_stop->load())
        return Failure::logOnly(QStringLiteral("Stopped."));
    return Failure::logOnly(QStringLiteral("The interpreter's process ended unexpectedly."));
}
