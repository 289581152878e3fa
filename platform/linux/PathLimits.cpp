#include "platform/Paths.h"

#include <QFile>

#include <climits>

namespace platform {

QString PathLengthProblem(const QString &path)
{
    const QByteArray native = QFile::encodeName(NormalPath(path));
    // PATH_MAX counts the terminator.
    if (native.size() >= PATH_MAX)
        return QStringLiteral("%1 bytes, at most %2").arg(native.size()).arg(PATH_MAX - 1);
    for (const QByteArray &name : native.split('/')) {
        if (name.size() > NAME_MAX)
            return QStringLiteral("a name of %1 bytes, at most %2").arg(name.size()).arg(NAME_MAX);
    }
    return {};
}

} // namespace platform
