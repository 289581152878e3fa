#include "platform/InstanceGuard.h"

#include "platform/PlatformLog.h"
#include "platform/SystemPaths.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

InstanceGuard::InstanceGuard(const QString &name)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9._-]+$"));
    if (!plainName.match(name).hasMatch() || name.startsWith(QLatin1Char('.'))) {
        m_problem = QStringLiteral("%1 is not a plain name.").arg(name);
        return;
    }
    const Result<QString> folder = runtimeFolder();
    if (!folder) {
        m_problem = folder.error().logText;
        return;
    }
    const QString file = *folder + QStringLiteral("/tessaline-") + name + QStringLiteral(".lock");
    // Close-on-exec: a program we start must not keep the guard after we end.
    int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_problem = QStringLiteral("Cannot open %1: %2.").arg(file, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        qCInfo(lcPlatform) << "another process holds the guard" << name;
        ::close(fd);
        return;
    }
    m_handle = fd;
}

InstanceGuard::~InstanceGuard()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

} // namespace platform
