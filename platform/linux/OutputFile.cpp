#include "platform/OutputFile.h"
#include "platform/SystemPaths.h"

#include "platform/PlatformLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

// Below this much free space a file system counts as full: Ghostscript's
// last buffer did not fit.
constexpr unsigned long long kNearlyFull = 64 * 1024;

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int closeChecked(int fd)
{
    // Linux closes the descriptor even when close reports an error, so it
    // is never retried.
    return ::close(fd) == 0 ? 0 : errno;
}

// A rename that refuses to replace anything.
int renameNoReplace(int folder, const char *from, const char *to)
{
    if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without it: a second name for the file, which refuses an
    // existing one just the same, then the temporary name goes.
    if (::linkat(folder, from, folder, to, 0) != 0)
        return errno;
    ::unlinkat(folder, from, 0);
    return 0;
}

} // namespace

QString WriteErrorText(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("not enough disk space");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case EROFS:
        return QStringLiteral("read-only file system");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("the folder does not exist");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString OutputFolderProblem(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct statvfs fs {};
    if (::statvfs(folder.constData(), &fs) != 0)
        return WriteErrorText(errno);
    if (fs.f_flag & ST_RDONLY)
        return WriteErrorText(EROFS);
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return WriteErrorText(errno);
    return {};
}

Result<std::unique_ptr<ReplacementFile>> ReplacementFile::Create(const QString &target)
{
    const QFileInfo info(target);
    std::unique_ptr<ReplacementFile> file(new ReplacementFile);
    file->m_target = target;
    file->m_folder = info.absolutePath();
    file->m_name = QFile::encodeName(info.fileName());
    if (file->m_name.isEmpty() || file->m_name == "." || file->m_name == "..")
        return Failure::logOnly(QStringLiteral("%1 names no file.").arg(target));

    const auto cannot = [&](int error) {
        return Failure::logOnly(
            QStringLiteral("Cannot write into %1: %2.").arg(file->m_folder, WriteErrorText(error)));
    };
    file->m_folderFd = ::open(QFile::encodeName(file->m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (file->m_folderFd < 0)
        return cannot(errno);
    // The writer's pid in the name lets a later run writing here remove
    // what a killed run left.
    ClearDeadLeftoversAt(file->m_folderFd, ".tessal-", '-', false);
    const QByteArray prefix = ".tessal-" + QByteArray::number(qint64(::getpid())) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = prefix + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".pdf";
        // O_EXCL with O_NOFOLLOW: a name that exists in any form, a link
        // included, is never opened.
        const int fd = ::openat(file->m_folderFd, name.constData(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            file->m_fd = fd;
            file->m_temporaryName = name;
            return file;
        }
        if (errno != EEXIST)
            return cannot(errno);
    }
    return cannot(EEXIST);
}

ReplacementFile::~ReplacementFile()
{
    Discard();
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

void ReplacementFile::Discard()
{
    if (m_committed || m_temporaryName.isEmpty())
        return;
    // Only our own file goes, should the name have been taken over meanwhile.
    struct stat named {}, ours {};
    const bool haveOurs = m_fd >= 0 && ::fstat(m_fd, &ours) == 0;
    if (::fstatat(m_folderFd, m_temporaryName.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && (!haveOurs || sameFile(named, ours)))
        ::unlinkat(m_folderFd, m_temporaryName.constData(), 0);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_temporaryName.clear();
}

QString ReplacementFile::WritablePath() const
{
    return m_fd >= 0 ? QStringLiteral("/proc/self/fd/%1").arg(m_fd) : QString();
}

QString ReplacementFile::WriteProblem() const
{
    struct stat folder {};
    if (::fstat(m_folderFd, &folder) == 0 && folder.st_nlink == 0)
        return QStringLiteral("the folder no longer exists");
    struct statvfs fs {};
    if (::fstatvfs(m_folderFd, &fs) != 0)
        return {};
    if (fs.f_flag & ST_RDONLY)
        return QStringLiteral("read-only file system");
    if (static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < kNearlyFull)
        return QStringLiteral("not enough disk space");
    return {};
}

Result<void> ReplacementFile::Commit(bool replace)
{
    const auto failed = [this](const QString &why) -> Result<void> {
        qCInfo(lcPlatform) << "cannot put" << m_target << "in place:" << why;
        Discard();
        return Failure::logOnly(QStringLiteral("Cannot write %1: %2.").arg(m_target, why));
    };
    if (m_committed || m_fd < 0)
        return failed(QStringLiteral("nothing to put in place"));

    struct stat folder {}, ours {}, named {};
    if (::fstat(m_folderFd, &folder) != 0 || folder.st_nlink == 0)
        return failed(QStringLiteral("the folder no longer exists"));
    // Someone may have removed or swapped our file under its name.
    if (::fstat(m_fd, &ours) != 0
        || ::fstatat(m_folderFd, m_temporaryName.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0
        || !sameFile(named, ours))
        return failed(QStringLiteral("the new file was removed or replaced while it was written"));

    // A user's file is only replaced by one that is on the disk.
    struct stat existing {};
    const bool replacing = replace && ::fstatat(m_folderFd, m_name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing && ::fsync(m_fd) != 0)
        return failed(WriteErrorText(errno));
    const int closeError = closeChecked(m_fd);
    m_fd = -1;
    if (closeError != 0)
        return failed(WriteErrorText(closeError));

    int error = 0;
    if (replace)
        error = ::renameat(m_folderFd, m_temporaryName.constData(), m_folderFd, m_name.constData()) == 0 ? 0 : errno;
    else
        error = renameNoReplace(m_folderFd, m_temporaryName.constData(), m_name.constData());
    if (error == EEXIST)
        return failed(QStringLiteral("a file appeared there meanwhile and was kept"));
    if (error != 0)
        return failed(WriteErrorText(error));
    m_committed = true;
    return {};
}

} // namespace platform
