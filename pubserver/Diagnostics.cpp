#include "pubserver/Diagnostics.h"

#include <cstdio>

namespace pubserver {

void note(const std::string &text)
{
    std::fprintf(stderr, "tessal-pubserver: %s\n", text.c_str());
    std::fflush(stderr);
}

} // namespace pubserver
