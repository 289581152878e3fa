#include "platform/FileLocks.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Non-blocking so that a FIFO or a device cannot hold us up.
int openPath(const QString &path, int flags)
{
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(native.constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool lockFails(int fd, int operation)
{
    int r;
    do {
        r = ::flock(fd, operation | LOCK_NB);
    } while (r < 0 && errno == EINTR);
    return r != 0;
}

} // namespace

OutputFileState ProbeOutputFile(const QString &path)
{
    int fd = openPath(path, O_RDONLY);
    if (fd < 0) return OutputFileState::Absent;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    // A new PDF is renamed over the old one: a folder, device or pipe there
    // cannot take its place.
    if (!regular) return OutputFileState::InUse;

    // Running as root, permissions alone do not refuse a write, so a file
    // being written by another program shows only through its lock.
    fd = openPath(path, O_WRONLY | O_APPEND);
    if (fd < 0) return OutputFileState::InUse;
    // A shared lock is refused only while someone holds an exclusive one.
    const bool locked = lockFails(fd, LOCK_SH);
    ::close(fd);
    return locked ? OutputFileState::InUse : OutputFileState::Free;
}

bool FileIsComplete(const QString &path)
{
    int fd = openPath(path, O_WRONLY);
    if (fd < 0) return false;
    const bool complete = !lockFails(fd, LOCK_EX);
    ::close(fd); // closing drops the lock we may have taken
    return complete;
}

} // namespace platform
