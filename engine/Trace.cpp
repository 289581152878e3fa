#include "engine/Trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace engine {

void TraceStage(const char *stage)
{
    const char *path = std::getenv("TESSALINE_TRACE");
    if (!path || !*path) return;
    // steady_clock is CLOCK_MONOTONIC here, so marks of several processes compare.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    if (std::FILE *f = std::fopen(path, "a")) {
        std::fprintf(f, "%s %lld\n", stage, static_cast<long long>(ms));
        std::fclose(f);
    }
}

} // namespace engine
