#pragma once

// What a child that parses a document may do once it starts on the
// document: read files, write only to the descriptors it was handed, and
// nothing else (docs/security.md).

#include <string>
#include <sys/types.h>
#include <vector>

namespace pubserver {

/// The exit code of a child that made a forbidden system call.
inline constexpr int kForbiddenCallExit = 159;

/// Looks up what a confined child drops to when the process runs as root
/// (the user "nobody"), and makes the place where children leave the number
/// of a forbidden call. Call once before children are forked, so that no
/// child asks the system's user database itself.
void prepareConfinement();

/// The number of the system call that the last child ended with
/// kForbiddenCallExit made, once; -1 when none is known.
int takeForbiddenCall();

/// "openat (257)" for a call's number.
std::string systemCallName(int call);

/// Confines the calling process, a child about to parse a document: closes
/// every descriptor but 0 to 2 and `keep`; as root, becomes "nobody" with no
/// groups (still ending with `parent`, the server that forked it); sets
/// no_new_privs; and installs a seccomp allow-list of the system
/// calls reading and drawing need. Files may be opened for reading only; no
/// socket, no new process, no file created, removed or renamed. A call off
/// the list ends the child at once with kForbiddenCallExit (takeForbiddenCall
/// then names it to the parent). False when a step failed: the child must
/// then end without touching the document.
bool confine(const std::vector<int> &keep, pid_t parent);

} // namespace pubserver
