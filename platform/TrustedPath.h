#pragma once

#include "platform/Result.h"

#include <QString>

namespace platform {

// Whether the program or library at `path`, named in the settings, may run
// as this user. It may when the file and every folder above it belong to
// root or to this user and no one else can write them; a folder that others
// can write but whose sticky bit keeps them from renaming what is not
// theirs (such as /tmp) passes. Gives the file's real path, links resolved,
// which is what must then be started or loaded; otherwise a failure whose
// texts name `what`, the path and why ("the folder /srv/x can be written by
// its group"), for the caller to show and log.
Result<QString> TrustedPath(const QString &path, const QString &what);

} // namespace platform
