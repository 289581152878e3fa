#pragma once

#include "app/CommandLineArgs.h"

#include <QString>
#include <QStringList>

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

// Syntax checks of the number kinds. A lone sign passes IsIntText and reads as 0.
bool IsIntText(const QString &text);
bool IsRealText(const QString &text);

// The usage text, lines ending in CR LF.
QString UsageText();
