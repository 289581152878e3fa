#pragma once

#include <QString>

namespace platform {

// The path made absolute (against the current folder) and clean: no "./",
// no "//", no trailing separator except for the root.
QString NormalPath(const QString &path);

// True when `a` and `b` name the same path by the platform's rule: compared
// after NormalPath, letter case mattering where the file system keeps it
// apart (Linux) and ignored where it does not (Windows).
bool SamePath(const QString &a, const QString &b);

// Why the system would not take `path` whole: made absolute, it is longer
// than the system allows, or one of its names is ("5000 bytes, at most
// 4095"). Empty when it fits. A path is refused rather than cut, since a
// shorter one names another file.
QString PathLengthProblem(const QString &path);

} // namespace platform
