#pragma once

#include <QString>

// Where the platform keeps things, and how it hands a file or address to
// the desktop. The shell helpers, the log and the registry build on these.
namespace platform {

// Full path of the running executable; empty when it cannot be determined.
QString executablePath();

// The user's private temporary folder, created on first use and used only
// when it is a real folder owned by the user with no access for others.
// Ends with a separator; empty when no such folder can be had.
QString privateTempFolder();

// Machine-wide settings folder: "/etc" unless TESSALINE_SYSTEM_DIR names another.
QString systemFolder();

// The program's folder in the user's configuration ($XDG_CONFIG_HOME or
// ~/.config, then "tessaline"), without a trailing separator. Not created here.
QString userConfigFolder();

// A per-user folder for run-time files such as locks ($XDG_RUNTIME_DIR when
// it is a private folder of the user, else the private temporary folder),
// without a trailing separator; empty when neither is available.
QString runtimeFolder();

// Hands `target` (a path or an address) to the desktop's opener. With
// `waitForVerdict` it waits a few seconds for the opener's own result and
// returns false when it failed; an opener still busy then counts as success.
// Without it, returns whether the opener could be started.
bool openWithDesktop(const QString &target, bool waitForVerdict);

} // namespace platform
