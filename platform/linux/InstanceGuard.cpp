#include "platform/InstanceGuard.h"

#include "platform/PlatformLog.h"
#include "platform/SystemPaths.h"

#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

InstanceGuard::InstanceGuard(const QString &name)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9._-]+$"));
    if (!plainName.match(name).hasMatch() || name.startsWith(QLatin1Char('.')))
        return;
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return;
    QByteArray path = QFile::encodeName(folder + QStringLiteral("/tessaline-") + name + QStringLiteral(".lock"));
    // Close-on-exec: a program we start must not keep the guard after we end.
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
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
