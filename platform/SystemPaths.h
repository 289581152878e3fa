#pragma once

#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <string>

// Where the platform keeps things, and how it hands a file or address to
// the desktop. The shell helpers, the log and the registry build on these.
namespace platform {

// Full path of the running executable; empty when it cannot be determined.
QString executablePath();

// The private folder of this run, made fresh on first use (mkdtemp, mode
// 0700) below $XDG_RUNTIME_DIR when that is a private folder of the user,
// else below $TMPDIR (else /tmp); its name is new, so nothing another user
// placed beforehand is ever used. Ends with a separator; the failure says why
// none could be made. Print files and other files of one run live here.
Result<QString> runFolder();
// Removes the run folder with what is in it; a later runFolder() makes a new one.
void removeRunFolder();
// Makes the run folder and points TMPDIR at it, so that temporary files of
// libraries in this process (Ghostscript's gs_*) and of our servers are
// private and go with it. Call once at start, before any thread exists:
// setenv is not safe beside threads reading the environment.
Result<QString> keepTemporariesInRunFolder();
// The environment for programs we start that may outlive the run (a viewer,
// a browser): TMPDIR as the user gave it, not the run folder.
QStringList environmentForPrograms();

// Whether the run of process `pid` has ended, for a leftover of it last
// changed at `lastChange` (seconds since the epoch): no such process, or a
// process of that number started after the leftover last changed.
bool RunHasEnded(long long pid, long long lastChange);
// Removes from `folder` what runs that ended without clearing up left there:
// entries named `prefix`<pid>`end`... whose run has ended, owned by this user,
// folders (with what is in them) when `folders`, else plain files; links are
// never followed. The first run folder of a process does this for its base.
void ClearDeadLeftovers(const QString &folder, const std::string &prefix, char end, bool folders);
// The same in the folder open as `dir`.
void ClearDeadLeftoversAt(int dir, const std::string &prefix, char end, bool folders);

// Machine-wide settings folder: "/etc" unless TESSALINE_SYSTEM_DIR names another.
QString systemFolder();

// The program's folder in the user's configuration ($XDG_CONFIG_HOME or
// ~/.config, then "tessaline"), without a trailing separator. Not created here.
QString userConfigFolder();

// The program's folder for the user's lasting run-time files such as the
// window's guard: $XDG_RUNTIME_DIR when it is a private folder of the user,
// else "tessaline" in the user's cache folder ($XDG_CACHE_HOME or ~/.cache),
// made private on first use. No trailing separator; the failure says why.
Result<QString> runtimeFolder();

// The program's folder in the user's state data ($XDG_STATE_HOME or
// ~/.local/state, then "tessaline"), where the logs live. Not created here.
QString userStateFolder();

// Qt wants $XDG_RUNTIME_DIR and complains without it: when it is not set,
// points it at runtimeFolder(). The folders above keep reading the value the
// process started with.
void giveQtARuntimeFolder();

// Hands `target` (a path or an address) to the desktop's opener. With
// `waitForVerdict` it waits a few seconds for the opener's own result and
// returns false when it failed; an opener still busy then counts as success.
// Without it, returns whether the opener could be started.
bool openWithDesktop(const QString &target, bool waitForVerdict);

} // namespace platform
