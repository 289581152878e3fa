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
    int size = 0; // capacity of a text target in bytes, terminator included
};

// The option table, in lookup order.
const std::vector<ArgOption> &ArgOptions();

// The first row named exactly `text`, or nullptr.
const ArgOption *FindArgOption(const QString &text);

// Stores the value of the option at `index` and removes what it consumed
// from `argv`. False when the value is missing or unusable.
bool ApplyArgOption(QStringList &argv, const ArgOption &row, int index);

// Parses `argv` (entry 0 is the program) into commandLineArgs(), removing
// what it consumes. False when at least one option was unusable; parsing
// goes on after a failure. "--" ends parsing.
bool ParseArguments(QStringList &argv);

// The documents of a window start (`tessal a.pub b.pub`, as a desktop
// entry's %F gives them): the arguments when none of them is an option,
// without a first "--". Nothing when an option makes it a command line.
std::optional<QStringList> WindowStartFiles(const QStringList &arguments);

// Syntax checks of the number kinds. A lone sign passes IsIntText and reads as 0.
bool IsIntText(const QString &text);
bool IsRealText(const QString &text);

// The usage text, lines ending in CR LF.
QString UsageText();
