#pragma once

// An input stream that answers "no such stream" for some sub-streams of an
// OLE storage. libmspub gives up on a number of real documents while reading
// their summary-information streams; the pages parse fully without them.

#include "pubserver/ForwardingInputStream.h"

namespace pubserver {

/// Wraps `inner` (not owned) and hides every sub-stream whose name, or last
/// path component, begins with byte 5 ("\005SummaryInformation", ...).
class HidingInputStream : public ForwardingInputStream {
public:
    /// `inner` must outlive the wrapper.
    explicit HidingInputStream(librevenge::RVNGInputStream *inner) : ForwardingInputStream(inner) {}

    /// True for the names this wrapper hides.
    static bool hidden(const char *name);

    bool existsSubStream(const char *name) override;
    librevenge::RVNGInputStream *getSubStreamByName(const char *name) override;
    librevenge::RVNGInputStream *getSubStreamById(unsigned id) override;
};

} // namespace pubserver
