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

} // namespace platform
