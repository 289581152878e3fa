#pragma once

// Reads and writes of a whole buffer on a descriptor, retried where a
// signal or a short transfer cut them off.

#include <cstddef>

namespace pubserver {

/// Writes all `length` bytes; false, with errno telling why, when a write fails.
bool writeAll(int fd, const void *data, std::size_t length);

/// Reads exactly `length` bytes; false at a failed read or an early end.
bool readAll(int fd, void *data, std::size_t length);

} // namespace pubserver
