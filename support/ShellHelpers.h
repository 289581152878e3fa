#pragma once

#include "platform/Result.h"

#include <QString>
#include <QStringList>

// Shell and file-system helpers. Paths use the platform's separator.

// Folder of the running executable, without a trailing separator.
QString ProgramFolder();
// `path` with one separator appended unless it already ends with one.
QString WithTrailingSeparator(const QString &path);
// The private temporary folder of this run (made fresh, mode 0700 on
// Linux), ending with a separator; empty when none can be made. The print
// files live there.
QString TempFolder();
// The system folder: settings file "quillset.ini", machine-wide registry files.
// "/etc" on Linux unless TESSALINE_SYSTEM_DIR names another.
QString SystemFolder();

enum class SpecialFolder { Documents };
// A special folder of the user, empty on failure.
QString SpecialFolderPath(SpecialFolder folder);

bool FileIsReadable(const QString &path);
// True when a file can be created in `folder`; leaves nothing behind.
bool FolderIsWritable(const QString &folder);
// True for a path whose extension is ".pub" (any letter case).
bool IsDocumentFile(const QString &path);

// The full path of a help page (for example "overview.html") from the help
// folder beside the program (installed: ../share/tessaline/help; build tree:
// ../help, then the sources), or empty when there is none.
QString FindHelpPage(const QString &page);

enum class StartResult {
    Started,
    CannotStart, // no such program, or the system refused to start it
    NoProgram,   // the argument vector names no program
};
// Starts a program from an argument vector (never through a shell) and
// leaves it running on its own.
StartResult StartProgram(const QStringList &arguments);

// Opens a web address with the desktop's opener, else with the browser
// registered in the classes root. The failure tells the user to type the
// address themselves.
Result<void> OpenWebAddress(const QString &url);
