#pragma once

// The one shape of a result across module boundaries: a value, or a Failure
// that says what went wrong to the user and to the log. Library code returns
// failures; only the window and the command-line runner show them.

#include "base/Expected.h"
#include "platform/Prompts.h"

#include <QString>

// What kind of failure it was, where a caller acts on the kind.
enum class FailureKind {
    Failed,       // something went wrong
    Declined,     // the user chose to keep an existing file: nothing went wrong
    PagesOutside, // the page range asked for lies beyond the document's end
    Protected,    // the output names a Publisher document or the source: kept whatever the replace rule
};

struct Failure {
    // What the user is told in a message box; empty when the failure needs
    // no box of its own (the list's status or the exit code says enough).
    QString userText;
    // What the log and stderr get; never a password.
    QString logText;
    // How the box looks: its caption (the product's name when empty) and icon.
    QString caption;
    platform::PromptIcon icon = platform::PromptIcon::Information;
    FailureKind kind = FailureKind::Failed;

    // A failure that only the log needs to hear about.
    static Failure logOnly(const QString &log, FailureKind kind = FailureKind::Failed)
    {
        return {QString(), log, QString(), platform::PromptIcon::None, kind};
    }
};

template <typename T = void>
using Result = Expected<T, Failure>;
