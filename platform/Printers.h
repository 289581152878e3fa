#pragma once

#include <QStringList>

namespace platform {

// Names of the printers installed on this machine: local queues,
// connections to remote ones and saved instances of a queue
// ("queue/instance"), each name once. Empty when the print system cannot be
// asked.
QStringList InstalledPrinters();

} // namespace platform
