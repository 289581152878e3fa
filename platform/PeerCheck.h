#pragma once

#include <QtGlobal>

namespace platform {

// True when the process at the other end of the connected local socket
// `descriptor` runs as the same user as this one.
bool peerIsThisUser(qintptr descriptor);

} // namespace platform
