#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

QString NormalPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool SamePath(const QString &a, const QString &b)
{
#if defined(Q_OS_WIN)
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    return NormalPath(a).compare(NormalPath(b), cs) == 0;
}

} // namespace platform
