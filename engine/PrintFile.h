#pragma once

#include "platform/Result.h"

#include <QString>

namespace engine {

// A print file of its own for the next conversion of this process:
// "temp0001.ps", "temp0002.ps", ... in the run's private folder, so that
// conversions side by side never share one. The failure says why there is
// no private folder.
Result<QString> TakePrintFile();

// The name TakePrintFile gives next; empty without a private folder.
QString NextPrintFile();

} // namespace engine
