#include "pubserver/Printers.h"

#include <cups/cups.h>

#include <strings.h>

namespace pubserver {

namespace {

std::string destName(const cups_dest_t &d)
{
    std::string n = d.name ? d.name : "";
    if (d.instance && *d.instance)
        n += std::string("/") + d.instance;
    return n;
}

} // namespace

std::vector<std::string> installedPrinters()
{
    cups_dest_t *dests = nullptr;
    int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(destName(dests[i]));
    cupsFreeDests(count, dests);
    return names;
}

std::string findPrinter(const std::string &name)
{
    if (name.empty())
        return {};
    for (const std::string &n : installedPrinters())
        if (strcasecmp(n.c_str(), name.c_str()) == 0)
            return n;
    return {};
}

std::string defaultPrinter()
{
    cups_dest_t *dests = nullptr;
    int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::string name;
    if (cups_dest_t *d = cupsGetDest(nullptr, nullptr, count, dests))
        name = destName(*d);
    cupsFreeDests(count, dests);
    return name;
}

} // namespace pubserver
