#pragma once

#include "platform/Registry.h"

namespace platform {

// The platform's own store, created on first use (implemented by the
// backend of the system the program is built for).
RegistryStore &platformRegistry();

} // namespace platform
