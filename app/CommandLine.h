#pragma once

#include "app/CommandLineArgs.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What an option takes: nothing (a flag), or a value of its kind.
enum class ArgKind { Flag, Integer, Real, Text };

// One row of the option table.
struct ArgOption {
    const char *name;
    ArgKind kind;
    bool *flag = nullptr;
    int *integer = nullptr;
    double *real = nullptr;
    QString *text = nullptr;
    // What the option needs when its value is missing, as a sentence for the
    // user (translatable, context "CommandLine"); empty for a flag.
    const char *needs = nullptr;
};

// The option table, in lookup order.
const std::vector<ArgOption> &ArgOptions();

// The first row named exactly `text`, or nullptr.
const ArgOption *FindArgOption(const QString &text);

// Stores the value of the option at `index` and removes what it consumed
// from `argv`. False when the value is missing or unusable; `problem` (when
// given) then says which and why.
bool ApplyArgOption(QStringList &argv, const ArgOption &row, int index, QString *problem = nullptr);

// Parses `argv` (entry 0 is the program) into commandLineArgs(), removing
// what it consumes. False when at least one option was unusable; parsing
// goes on after a failure, and `problems` (when given) gets one sentence per
// unusable option. "--" ends parsing.
bool ParseArguments(QStringList &argv, QStringList *problems = nullptr);

// The documents of a window start (`tessal a.pub b.pub`, as a desktop
// entry's %F gives them): the arguments when none of them is an option or
// a PDF, without a first "--". Nothing when they make a command line. The
// caller asks only where there is a display; without one, bare names convert.
std::optional<QStringList> WindowStartFiles(const QStringList &arguments);

// Syntax checks of the number kinds. A lone sign passes IsIntText and reads as 0.
bool IsIntText(const QString &text);
bool IsRealText(const QString &text);

// The usage text, lines ending in CR LF: the one-document lines, then the
// options for many documents.
QString UsageText();
// "tessal <version>" and a line end.
QString VersionText();

// What a command line asks for, decided from the arguments.
struct CommandLinePlan {
    enum class Run {
        Nothing,       // no document named: nothing to do
        Help,          // --help: the usage on standard output
        Version,       // --version
        Usage,         // a bad command line: `problem` (when known) and the usage
        Refused,       // a request no document can meet (pages that run
                       // backwards): `problem` alone
        OneDocument,   // documents[0] into `output` (derived when empty)
        ManyDocuments, // every one of `documents` into `folder`
    };
    Run run = Run::Nothing;
    QString problem;      // what is wrong with a bad command line; may be empty
    QStringList warnings; // unknown options and names that are ignored
    QStringList documents;
    QString output;
    QString folder;
    int jobs = 0; // 0: one per core
    int firstPage = 0;
    int lastPage = 100000;
    bool overwrite = false;
    bool noTags = false; // --no-tags: untagged PDFs, whatever the options say
    int pdfa = -1;       // --pdfa: nPdfA for every PDF (1 PDF/A-2b, 2 PDF/A-2a); -1 as the options say
};

// Parses `argv` (entry 0 is the program) into commandLineArgs() and decides.
// Without -i and -d, one name is the document and a second its PDF; three
// or more need -d. With -d every name is a document (a folder stands for
// the PUB files in it). After "--" every argument is a name. A last page
// without a first means from page 1; a first page after the last is refused.
CommandLinePlan PlanCommandLine(QStringList argv);
