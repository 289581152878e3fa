#pragma once

#include <QString>

namespace engine {

// Where the driver package's maker and its download page are, read from the
// machine-wide settings key (values "DriverMakerUrl" and
// "DriverDownloadUrl"), with our own defaults.
QString DriverMakerAddress();
QString DriverDownloadAddress();

} // namespace engine
