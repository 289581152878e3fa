#pragma once

// Writing the print file under an exclusive flock, so that a waiter that
// takes the same lock without blocking succeeds only once the file is whole.

#include "pubserver/Result.h"

#include <functional>
#include <string>

namespace pubserver {

/// Opens or creates `path` (mode 0644 less the umask), takes an exclusive
/// flock on it (waiting up to `lockWaitSeconds` for another holder), empties
/// it and calls `write(fd)` while holding the lock. On failure (of `write`
/// or of the file) the partial file is removed.
Result<> writeLocked(const std::string &path, const std::function<Result<>(int fd)> &write,
                     unsigned lockWaitSeconds = 10);

} // namespace pubserver
