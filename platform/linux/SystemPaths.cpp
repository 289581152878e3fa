#include "platform/SystemPaths.h"

#include "platform/PlatformLog.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <vector>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString envPath(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value ? QString::fromLocal8Bit(value) : QString();
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Set once giveQtARuntimeFolder has filled in $XDG_RUNTIME_DIR for Qt: the
// process started without one.
std::atomic<bool> runtimeDirFilledIn{false};

// $XDG_RUNTIME_DIR as the process found it.
QString runtimeDirAtStart()
{
    return runtimeDirFilledIn ? QString() : envPath("XDG_RUNTIME_DIR");
}

// A folder that only this user can reach: not a link, owned by us, no
// access for group or others.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & 077) == 0;
}

// $XDG_RUNTIME_DIR of the start when it is usable, else empty.
QString privateRuntimeDir()
{
    const QString dir = runtimeDirAtStart();
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir) || !isPrivateFolder(QFile::encodeName(dir)))
        return {};
    return QDir::cleanPath(dir);
}

QString homeFolder(const char *variable, const char *fallback)
{
    QString base = envPath(variable);
    // Relative values are invalid by the XDG rules and must be ignored.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback);
    return QDir::cleanPath(base);
}

std::mutex runFolderMutex;
QString currentRunFolder;
// Where run folders are made once TMPDIR points into the run folder: chosen
// before that.
QString runFolderBase;
// TMPDIR as the user gave it, for the programs we start; unset when null.
QByteArray userTmpdir;

// Seconds since the epoch at which process `pid` started; -1 when unknown.
long long processStart(long long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    // The name in parentheses may hold spaces: fields count from its end.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string skipped;
    for (int field = 3; field < 22; ++field)
        fields >> skipped;
    long long ticks = -1;
    if (!(fields >> ticks) || ticks < 0)
        return -1;
    std::ifstream machine("/proc/stat");
    long long boot = -1;
    while (std::getline(machine, line))
        if (line.rfind("btime ", 0) == 0)
            boot = std::atoll(line.c_str() + 6);
    const long hertz = ::sysconf(_SC_CLK_TCK);
    return boot < 0 || hertz <= 0 ? -1 : boot + ticks / hertz;
}

// Removes the folder `name` in `parent` with what is in it, without ever
// following a link: a link is removed as a link.
void removeTreeAt(int parent, const char *name, int depth = 0)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlinkat(parent, name, 0);
        return;
    }
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const std::string child = entry->d_name;
        if (child == "." || child == "..")
            continue;
        if ((entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) && depth < 16)
            removeTreeAt(::dirfd(dir), child.c_str(), depth + 1);
        else
            ::unlinkat(::dirfd(dir), child.c_str(), 0);
    }
    ::closedir(dir);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// The pid in a leftover's name after `prefix`, up to `end`; 0 when the name
// is not one of ours.
long long pidInName(const std::string &name, const std::string &prefix, char end)
{
    if (name.rfind(prefix, 0) != 0)
        return 0;
    std::size_t at = prefix.size();
    long long pid = 0;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9' && pid < (1LL << 40))
        pid = pid * 10 + (name[at++] - '0');
    return at > prefix.size() && at < name.size() && name[at] == end ? pid : 0;
}

} // namespace

bool RunHasEnded(long long pid, long long lastChange)
{
    if (pid <= 0)
        return false;
    if (pid == ::getpid())
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return true;
    // The number is in use again when its process started after the
    // leftover last changed; unknown or close calls count as alive.
    const long long started = processStart(pid);
    return started >= 0 && started > lastChange + 2;
}

void ClearDeadLeftoversAt(int dir, const std::string &prefix, char end, bool folders)
{
    DIR *listing = ::fdopendir(::dup(dir));
    std::vector<std::string> dead;
    if (listing) {
        while (const dirent *entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            const long long pid = pidInName(name, prefix, end);
            struct stat st;
            if (pid == 0 || ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            // Only what this user owns, of the expected kind, never through a link.
            if (st.st_uid != ::geteuid() || (folders ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)))
                continue;
            if (RunHasEnded(pid, static_cast<long long>(st.st_mtim.tv_sec)))
                dead.push_back(name);
        }
        ::closedir(listing);
    }
    for (const std::string &name : dead) {
        qCInfo(lcPlatform, "removing %s, left by a run that ended without clearing up", name.c_str());
        if (folders)
            removeTreeAt(dir, name.c_str());
        else
            ::unlinkat(dir, name.c_str(), 0);
    }
}

void ClearDeadLeftovers(const QString &folder, const std::string &prefix, char end, bool folders)
{
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    ClearDeadLeftoversAt(dir, prefix, end, folders);
    ::close(dir);
}

namespace {

} // namespace

QString executablePath()
{
    // readlink cuts a long target without saying so: grow until it fits.
    QByteArray buffer(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0)
            return {};
        if (n < buffer.size())
            return QFile::decodeName(buffer.left(n));
        buffer.resize(buffer.size() * 2);
    }
}

Result<QString> runFolder()
{
    std::lock_guard lock(runFolderMutex);
    if (!currentRunFolder.isEmpty())
        return currentRunFolder;
    QString base = runFolderBase;
    if (base.isEmpty()) {
        base = privateRuntimeDir();
        if (base.isEmpty()) {
            base = envPath("TMPDIR");
            if (base.isEmpty() || !QDir::isAbsolutePath(base))
                base = QStringLiteral("/tmp");
            base = QDir::cleanPath(base);
        }
    }
    // Runs killed with SIGKILL could not remove theirs.
    ClearDeadLeftovers(base, "tessaline-", '-', true);
    // The process id tells a later run whose folder this was; mkdtemp's
    // random part makes the name new, so a folder planted under any
    // expected name is simply not ours.
    QByteArray name = QFile::encodeName(base) + "/tessaline-" + QByteArray::number(qint64(::getpid())) + "-XXXXXX";
    if (!::mkdtemp(name.data())) {
        const int error = errno;
        return Failure::logOnly(QStringLiteral("Cannot make a private folder in %1: %2.").arg(base, errnoText(error)));
    }
    currentRunFolder = QFile::decodeName(name) + QLatin1Char('/');
    return currentRunFolder;
}

void removeRunFolder()
{
    QString folder;
    {
        std::lock_guard lock(runFolderMutex);
        folder = std::exchange(currentRunFolder, QString());
        runFolderBase.clear();
    }
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
}

Result<QString> keepTemporariesInRunFolder()
{
    Result<QString> folder = runFolder();
    if (!folder)
        return folder;
    {
        std::lock_guard lock(runFolderMutex);
        runFolderBase = QFileInfo(QDir::cleanPath(*folder)).path();
    }
    if (userTmpdir.isNull() && qEnvironmentVariableIsSet("TMPDIR"))
        userTmpdir = qgetenv("TMPDIR");
    ::setenv("TMPDIR", QFile::encodeName(QDir::cleanPath(*folder)).constData(), 1);
    return folder;
}

QStringList environmentForPrograms()
{
    QStringList environment = QProcessEnvironment::systemEnvironment().toStringList();
    const QString tmpdir = QStringLiteral("TMPDIR=");
    std::lock_guard lock(runFolderMutex);
    if (!currentRunFolder.isEmpty() && QFile::decodeName(qgetenv("TMPDIR")) == QDir::cleanPath(currentRunFolder)) {
        environment.removeIf([&](const QString &entry) { return entry.startsWith(tmpdir); });
        if (!userTmpdir.isEmpty())
            environment.append(tmpdir + QFile::decodeName(userTmpdir));
    }
    return environment;
}

QString systemFolder()
{
    QString dir = envPath("TESSALINE_SYSTEM_DIR");
    return dir.isEmpty() ? QStringLiteral("/etc") : dir;
}

QString userConfigFolder()
{
    return homeFolder("XDG_CONFIG_HOME", ".config") + QStringLiteral("/tessaline");
}

QString userStateFolder()
{
    return homeFolder("XDG_STATE_HOME", ".local/state") + QStringLiteral("/tessaline");
}

Result<QString> runtimeFolder()
{
    const QString runtime = privateRuntimeDir();
    if (!runtime.isEmpty())
        return runtime;
    const QString folder = homeFolder("XDG_CACHE_HOME", ".cache") + QStringLiteral("/tessaline");
    const QByteArray native = QFile::encodeName(folder);
    QDir().mkpath(QFileInfo(folder).path());
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        return Failure::logOnly(QStringLiteral("Cannot make the folder %1: %2.").arg(folder, errnoText(error)));
    }
    struct stat st;
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return Failure::logOnly(QStringLiteral("%1 is not a folder of this user.").arg(folder));
    // Ours, and nothing else should be using it: narrowed when it is wider.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        const int error = errno;
        return Failure::logOnly(QStringLiteral("Cannot make %1 private: %2.").arg(folder, errnoText(error)));
    }
    return folder;
}

void giveQtARuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    if (Result<QString> folder = runtimeFolder()) {
        runtimeDirFilledIn = true;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(*folder));
    }
}

} // namespace platform
