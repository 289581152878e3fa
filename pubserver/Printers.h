#pragma once

// Installed printers, as the print system (CUPS) lists them.

#include <string>
#include <vector>

namespace pubserver {

/// Names of the installed CUPS destinations ("name" or "name/instance").
std::vector<std::string> installedPrinters();

/// The installed destination that equals `name` ignoring letter case (whole
/// names only), or an empty string.
std::string findPrinter(const std::string &name);

/// The default destination's name, or an empty string when none is set.
std::string defaultPrinter();

} // namespace pubserver
