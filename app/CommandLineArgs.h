#pragma once

#include <QString>
#include <QStringList>

// The parsed command line, read by the command-line front end only: the
// engine gets what it needs in each conversion's request.
struct CommandLineArgs {
    int firstPage = 0;
    int lastPage = 100000;
    QString sourcePath;
    QString destPath;
    bool overwrite = false;
    bool showUsage = false;
    // -d: the folder that takes the PDFs of many documents.
    QString outputFolder;
    // -j: how many documents at a time; kDefaultJobs when not given.
    static constexpr int kDefaultJobs = -1;
    int jobs = kDefaultJobs;
    // --help and --version.
    bool showHelp = false;
    bool showVersion = false;
    // --no-tags: a PDF without tags for accessibility, whatever the options say.
    bool noTags = false;
    // --pdfa 2b|2a: an archival PDF/A-2 file, whatever the options say.
    QString pdfa;
    // Where "--" stood in the arguments that were left: from this index on
    // they are names, whatever they look like; -1 without "--".
    int namesFrom = -1;
};

// The process-wide parsed command line.
CommandLineArgs &commandLineArgs();
// True when the process was started with arguments (no window is run).
extern bool commandLineMode;
// The arguments the process was started with, entry 0 being the program.
// Qt is given the program's name alone and never sees them.
QStringList &programArguments();
