#pragma once

// The server's results: a value, or a description the user can act on,
// which a call answers as its dispatch error.

#include "base/Expected.h"

#include <string>

namespace pubserver {

template <typename T = void>
using Result = Expected<T, std::string>;

} // namespace pubserver
