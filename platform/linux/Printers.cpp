#include "platform/Printers.h"

#include "platform/linux/cups/CupsDestinations.h"

namespace platform {

QStringList InstalledPrinters()
{
    QStringList names;
    for (const std::string &name : cups::destinationNames())
        names.append(QString::fromStdString(name));
    return names;
}

} // namespace platform
