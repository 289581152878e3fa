#include "pubserver/Diagnostics.h"

#include "base/EscapeControls.h"

#include <cstdio>

namespace pubserver {

void note(const std::string &text)
{
    // Paths and document texts are outside text: one note stays one line.
    std::fprintf(stderr, "tessal-pubserver: %s\n", EscapeControls(text).c_str());
    std::fflush(stderr);
}

} // namespace pubserver
