#include "platform/SystemPaths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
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
    QString base = privateRuntimeDir();
    if (base.isEmpty()) {
        base = envPath("TMPDIR");
        if (base.isEmpty() || !QDir::isAbsolutePath(base))
            base = QStringLiteral("/tmp");
        base = QDir::cleanPath(base);
    }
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
    }
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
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
