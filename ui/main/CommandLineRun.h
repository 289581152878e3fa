#pragma once

class LogFile;
class QString;
class QWidget;

// True on the offscreen platform: no one can see a window or click a box.
bool NobodyCanClick();

// The log of the day in the user's state folder, where every conversion is
// recorded.
QString DailyLogPath();

// Parses the command line, converts and ends the process with its exit
// code. `window` is the main window when there is one to minimise and to
// own the boxes; without one, nothing is shown and messages go to stderr.
[[noreturn]] void RunCommandLineAndExit(LogFile &log, QWidget *window);

// The command line where no one can see a window: the same run without
// building the main window, whose controls and fonts would only cost time.
[[noreturn]] void RunCommandLineWithoutWindowAndExit();

// Stops every conversion of the command-line run in progress, from any
// thread (a plain flag: safe in a signal handler too).
void StopCommandLineRun();
