#pragma once

// Stage marks for the benchmark: when TESSALINE_TRACE names a file, each
// mark appends the line "<stage> <milliseconds of the monotonic clock>".
// Without the variable a mark costs one getenv.

namespace engine {

// Appends the mark for `stage` (a short word without spaces).
void TraceStage(const char *stage);

} // namespace engine
