#include "platform/linux/cups/CupsDestinations.h"

#include <cups/cups.h>

#include <algorithm>
#include <strings.h>

namespace platform::cups {

namespace {

std::string nameOf(const cups_dest_t &d)
{
    std::string name = d.name ? d.name : "";
    if (d.instance && *d.instance)
        name += std::string("/") + d.instance;
    return name;
}

// The destinations of one question to the print system.
class Destinations {
public:
    Destinations()
    {
        // Forget the server libcups remembered for this thread, so a changed
        // CUPS_SERVER or client.conf counts from the next question on.
        cupsSetServer(nullptr);
        m_count = cupsGetDests2(CUPS_HTTP_DEFAULT, &m_dests);
    }
    ~Destinations() { cupsFreeDests(m_count, m_dests); }
    Destinations(const Destinations &) = delete;
    Destinations &operator=(const Destinations &) = delete;

    const cups_dest_t *begin() const { return m_dests; }
    const cups_dest_t *end() const { return m_dests + std::max(m_count, 0); }
    const cups_dest_t *defaultOne() const { return cupsGetDest(nullptr, nullptr, m_count, m_dests); }

private:
    cups_dest_t *m_dests = nullptr;
    int m_count = 0;
};

} // namespace

std::vector<std::string> destinationNames()
{
    std::vector<std::string> names;
    for (const cups_dest_t &d : Destinations()) {
        std::string name = nameOf(d);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

std::optional<std::string> findDestination(const std::string &name)
{
    if (name.empty())
        return std::nullopt;
    for (const std::string &known : destinationNames())
        if (strcasecmp(known.c_str(), name.c_str()) == 0)
            return known;
    return std::nullopt;
}

std::string defaultDestination()
{
    Destinations dests;
    const cups_dest_t *d = dests.defaultOne();
    return d ? nameOf(*d) : std::string();
}

} // namespace platform::cups
