#pragma once

#include <QString>

// The program path inside a registered browser command such as
// "\"/opt/my browser/run\" --new-window %1". Quotes around the path are
// dropped: the path is started directly with an argument vector, so it needs
// none. Empty when the command names no program.
QString BrowserProgramFromCommand(const QString &command);
