#pragma once

// The print system's destinations, as CUPS lists them. Plain C++, so that
// tessal (through platform::InstalledPrinters) and tessal-pubserver share
// one listing.

#include <optional>
#include <string>
#include <vector>

namespace platform::cups {

// Every destination, each name once: the queues, and each saved instance of
// a queue as "queue/instance", which `lp -d` takes as a printer of its own.
// Empty when the print system cannot be asked.
std::vector<std::string> destinationNames();

// The destination whose whole name equals `name` ignoring letter case, as
// the print system spells it; nullopt when there is none.
std::optional<std::string> findDestination(const std::string &name);

// The default destination's name, or an empty text when none is set.
std::string defaultDestination();

} // namespace platform::cups
