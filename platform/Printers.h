#pragma once

#include <QStringList>

namespace platform {

// Names of the printers installed on this machine: local queues and
// connections to remote ones, each name once. Empty when the print system
// cannot be asked.
QStringList InstalledPrinters();

} // namespace platform
