#pragma once

#include <QString>
#include <QStringList>

// The parsed command line. The pipeline reads the page range and the
// replace flag; in command-line mode the engine asks no questions.
struct CommandLineArgs {
    int firstPage = 0;
    int lastPage = 100000;
    QString sourcePath;
    QString destPath;
    bool overwrite = false;
    bool showUsage = false;
};

// The process-wide parsed command line.
CommandLineArgs &commandLineArgs();
// True when the process was started with arguments (no window is run).
extern bool commandLineMode;
// The arguments the process was started with, entry 0 being the program.
// Qt is given the program's name alone and never sees them.
QStringList &programArguments();
