#pragma once

// File tests that follow the server's locking convention: a writer holds an
// exclusive flock on a file while it writes it.

#include <QString>

namespace platform {

enum class OutputFileState {
    Absent, // missing, or cannot even be read: nothing to replace
    Free,   // exists and may be replaced
    InUse,  // cannot be written now: opened for appending fails, another
            // holder has an exclusive lock, or it is not a regular file
};

// What stands at `path` for an output that is about to be written.
// Appending is only tried: the file is never changed.
OutputFileState ProbeOutputFile(const QString &path);

// True when `path` exists and an exclusive non-blocking lock on it can be
// taken: its writer has finished with it.
bool FileIsComplete(const QString &path);

} // namespace platform
