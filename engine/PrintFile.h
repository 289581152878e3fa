#pragma once

#include "platform/Result.h"

#include <QString>

class ConversionSession;

namespace engine {

// A print file of its own for the session's next conversion: "temp0001.ps",
// "temp0002.ps", ... in the session's folder (made on first use in the run's
// private folder), so that conversions side by side never share one and no
// session's server or interpreter is handed another's. The failure says why
// there is no folder.
Result<QString> TakePrintFile(ConversionSession &session);

// The name TakePrintFile gives the session next; empty without a folder.
QString NextPrintFile(ConversionSession &session);

} // namespace engine
