#include "platform/SystemPaths.h"

#include <QByteArray>
#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString envPath(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value ? QString::fromLocal8Bit(value) : QString();
}

// A folder that only this user can reach: not a link, owned by us, no
// access for group or others. A folder of ours with wider access is
// narrowed, since nothing else should be using it.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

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

QString privateTempFolder()
{
    QString base = envPath("TMPDIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QStringLiteral("/tmp");
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString folder = base + QStringLiteral("/tessaline-%1").arg(::geteuid());
    QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!isPrivateFolder(native))
        return {};
    return folder + QLatin1Char('/');
}

QString systemFolder()
{
    QString dir = envPath("TESSALINE_SYSTEM_DIR");
    return dir.isEmpty() ? QStringLiteral("/etc") : dir;
}

QString userConfigFolder()
{
    QString base = envPath("XDG_CONFIG_HOME");
    // Relative values are invalid by the XDG rules and must be ignored.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/tessaline"));
}

QString runtimeFolder()
{
    QString dir = envPath("XDG_RUNTIME_DIR");
    if (!dir.isEmpty() && QDir::isAbsolutePath(dir)) {
        struct stat st;
        QByteArray native = QFile::encodeName(dir);
        if (::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode)
            && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0)
            return QDir::cleanPath(dir);
    }
    QString temp = privateTempFolder();
    if (temp.isEmpty())
        return {};
    temp.chop(1);
    return temp;
}

} // namespace platform
