#pragma once

// What the user hears around a conversion: the questions before it and the
// failures the engine reports. The batch and the command line share these;
// in command-line mode the console prompts answer, so nothing waits.

#include "engine/Conversion.h"
#include "platform/Result.h"

#include <QString>

// Checks Ghostscript and the virtual printer, telling the user what is
// missing (and offering the driver's download page). False when no
// conversion can run. Starts no server: each worker starts its own.
bool CheckPrerequisites();

// The answer "to all" of the replace questions of one batch.
enum class ReplaceAll {
    Ask, // no answer for all yet: each file is asked about
    Yes, // replace every existing PDF from now on
    No,  // keep every existing PDF from now on
};

// Completes request.output (derived from request.options when empty) and
// clears the way for it: refuses a file in use, and replaces an existing
// file only with request.replace == Replace, which it sets when the user
// agrees to the question (asked only with request.mayAsk; the question
// names a link's target, which stays untouched). With `all`, the question
// offers "Yes to All" and "No to All", whose answer it keeps there and
// follows without asking again. An existing file is not deleted here: the
// conversion replaces it only with a complete PDF. The failure's log text
// says why the output was refused; a kept file is FailureKind::Declined. A
// Publisher document or the source itself is refused whatever the replace
// rule, without a question, as FailureKind::Protected.
Result<void> PrepareOutputPath(ConversionRequest &request, ReplaceAll *all = nullptr);

// Why a document failed, on one line: the failure's log text, else its user text.
QString FailureReason(const Failure &failure);
// The log line of one document: "<source> was converted into <output>
// successfully", or "..., failed: <reason>". Tools read the start of the
// line; the reason follows it. The log is read by tools, so it stays
// English. The conversion's `notes` (pictures without alternative text,
// ...) follow on the same line, each after "; ".
QString ConversionLogLine(const QString &source, const QString &output, const Result<void> &result,
                          const QStringList &notes = {});

// Shows the failure's user text, when it has one, in a message box.
void TellUser(const Failure &failure);

// What opens the driver's download page; tests put a recorder in. Returns
// the previous one; nullptr restores the desktop's.
using WebAddressOpener = Result<void> (*)(const QString &url);
WebAddressOpener SetWebAddressOpener(WebAddressOpener opener);
