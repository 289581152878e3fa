#pragma once

// Dispatch ids of the Publisher server's members (docs/automation.md), for
// the client in tessal, for tessal-pubserver and for the scripted server of
// the tests. Plain C++: the server does not link Qt.

#include <cstdint>

namespace publisher::dispid {

// The application object.
inline constexpr int32_t OpenDoc = 38;    // method
inline constexpr int32_t ActiveDoc = 1;   // get
inline constexpr int32_t QuitServer = 39; // method
// A document.
inline constexpr int32_t DocPrinter = 1;  // get and put
inline constexpr int32_t DocPages = 17;   // get
inline constexpr int32_t PrintRange = 54; // method
inline constexpr int32_t CloseDoc = 48;   // method
// Our own members, beyond the numbers of the application's own.
inline constexpr int32_t DocTagged = 0x6001; // get and put: print with tags for a tagged PDF
// The pages of a document.
inline constexpr int32_t PageCount = 3; // get

} // namespace publisher::dispid
