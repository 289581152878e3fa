#pragma once

// The server's own diagnostics: one line each on its error output, which
// tessal reads and logs ("tessaline.automation" at debug level). Paths may
// appear; the server knows no passwords.

#include <string>

namespace pubserver {

/// Writes "tessal-pubserver: <text>" and a line end to the error output,
/// control characters of `text` written out (as "\n", "\x1b").
void note(const std::string &text);

} // namespace pubserver
