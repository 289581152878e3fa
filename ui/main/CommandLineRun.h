#pragma once

class ConversionOwner;
class LogFile;
class QString;
class QWidget;

// True on the offscreen platform: no one can see a window or click a box.
bool NobodyCanClick();

// The log of the day in the program's temporary folder, where every
// conversion is recorded.
QString DailyLogPath();

// Parses the command line, converts and ends the process with its exit
// code. `window` is the main window when there is one to minimise and to
// own the boxes; without one, nothing is shown and messages go to stderr.
[[noreturn]] void RunCommandLineAndExit(ConversionOwner &owner, LogFile &log, QWidget *window);

// Converts one document for the command line and logs the result; true on
// success. The server is quit whatever happens.
bool ConvertForCommandLine(ConversionOwner &owner, LogFile &log, const QString &source, const QString &dest);

// The command line where no one can see a window: the same run without
// building the main window, whose controls and fonts would only cost time.
[[noreturn]] void RunCommandLineWithoutWindowAndExit();
