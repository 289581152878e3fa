#include "pubserver/PrintFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pubserver {

namespace {

bool lockWithin(int fd, unsigned seconds)
{
    for (unsigned tries = 0; tries <= seconds * 10; ++tries) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        usleep(100 * 1000);
    }
    return false;
}

} // namespace

Result<> writeLocked(const std::string &path, const std::function<Result<>(int fd)> &write,
                     unsigned lockWaitSeconds)
{
    if (path.empty())
        return "No print file was named.";
    // No O_TRUNC here: another holder of the lock may still be reading it.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0)
        return "The print file \"" + path + "\" cannot be created: " + std::strerror(errno) + ".";
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return "The print file \"" + path + "\" is not a regular file.";
    }
    if (!lockWithin(fd, lockWaitSeconds)) {
        close(fd);
        return "The print file \"" + path + "\" is in use by another program. Try again later.";
    }
    if (ftruncate(fd, 0) != 0) {
        std::string why = std::strerror(errno);
        close(fd);
        return "The print file \"" + path + "\" cannot be written: " + why + ".";
    }
    Result<> written = write(fd);
    if (written && fsync(fd) != 0 && errno != EINVAL)
        written = "The print file \"" + path + "\" cannot be written: " + std::strerror(errno) + ".";
    if (!written)
        unlink(path.c_str());
    close(fd); // releases the lock
    return written;
}

} // namespace pubserver
