#include "platform/Printers.h"

#include <cups/cups.h>

namespace platform {

QStringList InstalledPrinters()
{
    // Forget the server libcups remembered for this thread, so a changed
    // CUPS_SERVER or client.conf counts from the next question on.
    cupsSetServer(nullptr);
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // Instances ("queue/instance") share their queue's printer.
        const QString name = QString::fromUtf8(dests[i].name);
        if (!names.contains(name)) names.append(name);
    }
    cupsFreeDests(count, dests);
    return names;
}

} // namespace platform
