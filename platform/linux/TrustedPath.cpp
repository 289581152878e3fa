#include "platform/TrustedPath.h"

#include "platform/EscapedText.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

QString ownerName(uid_t uid)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry {};
    passwd *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QStringLiteral("user %1 (uid %2)").arg(QString::fromLocal8Bit(found->pw_name)).arg(uid);
    return QStringLiteral("uid %1").arg(uid);
}

// Why `st` (of the file, or of a folder above it) lets someone other than
// root or this user change what runs; empty when nothing does.
QString unsafeBecause(const QByteArray &path, const struct stat &st, bool isFolder)
{
    const QString which = (isFolder ? QStringLiteral("the folder ") : QStringLiteral("the file "))
                          + EscapeControls(QFile::decodeName(path));
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to %2").arg(which, ownerName(st.st_uid));
    // In a sticky folder others may add names but not replace ours.
    if (isFolder && (st.st_mode & S_ISVTX))
        return {};
    if (st.st_mode & S_IWOTH)
        return QStringLiteral("%1 can be written by everyone").arg(which);
    if (st.st_mode & S_IWGRP)
        return QStringLiteral("%1 can be written by its group").arg(which);
    return {};
}

} // namespace

Result<QString> TrustedPath(const QString &path, const QString &what)
{
    const auto refuse = [&](const QString &why) -> Result<QString> {
        const QString text = QStringLiteral("%1 %2 is not used: %3.").arg(what, EscapeControls(path), why);
        return Failure{text, text, QString(), PromptIcon::Exclamation};
    };
    if (!QDir::isAbsolutePath(path))
        return refuse(QStringLiteral("it is not a full path"));

    // The real path, links resolved: what is checked is what then runs.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(QFile::encodeName(path).constData(), nullptr),
                                                           &std::free);
    if (!real)
        return refuse(QStringLiteral("it cannot be found (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
    QByteArray current(real.get());

    struct stat st {};
    if (::stat(current.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return refuse(QStringLiteral("it is not a regular file"));
    if (const QString why = unsafeBecause(current, st, false); !why.isEmpty())
        return refuse(why);
    // Every folder up to the root: whoever may rename one of them decides
    // what the path names.
    while (current != "/") {
        const qsizetype slash = current.lastIndexOf('/');
        current = slash <= 0 ? QByteArray("/") : current.left(slash);
        if (::stat(current.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return refuse(QStringLiteral("the folder %1 cannot be examined")
                              .arg(EscapeControls(QFile::decodeName(current))));
        if (const QString why = unsafeBecause(current, st, true); !why.isEmpty())
            return refuse(why);
    }
    return QFile::decodeName(real.get());
}

} // namespace platform
