#pragma once

#include <QString>

namespace engine {

// Where the driver package's maker and its download page are, read from the
// machine-wide registry key "Software\Corvanta\vellumkit" (values
// "DriverMakerUrl" and "DriverDownloadUrl"), with our own defaults.
QString DriverMakerAddress();
QString DriverDownloadAddress();

// What opens the download page; tests put a recorder in. Returns the previous one.
using WebAddressOpener = void (*)(const QString &url);
WebAddressOpener SetWebAddressOpener(WebAddressOpener opener);

} // namespace engine
