#pragma once

// What the user hears around a conversion: the questions before it and the
// failures the engine reports. The batch and the command line share these;
// in command-line mode the console prompts answer, so nothing waits.

#include "platform/Result.h"

#include <QString>

class ConversionOwner;

// Checks Ghostscript and the virtual printer, telling the user what is
// missing (and offering the driver's download page), then starts the
// Publisher server. False when no conversion can run.
bool CheckPrerequisites(ConversionOwner &owner);

// Completes `output` (derived from the options when empty) and clears the
// way for it: asks before replacing, refuses a file in use. In command-line
// mode it asks nothing: an existing file is replaced only with -r. An
// existing file is not deleted here: the conversion replaces it only with a
// complete PDF.
bool PrepareOutputPath(QString &output, const QString &source);

// Shows the failure's user text, when it has one, in a message box.
void TellUser(const Failure &failure);

// What opens the driver's download page; tests put a recorder in. Returns
// the previous one; nullptr restores the desktop's.
using WebAddressOpener = Result<void> (*)(const QString &url);
WebAddressOpener SetWebAddressOpener(WebAddressOpener opener);
