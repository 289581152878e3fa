#pragma once

// An input stream that answers "no such stream" for some sub-streams of an
// OLE storage. libmspub gives up on a number of real documents while reading
// their summary-information streams; the pages parse fully without them.

#include <librevenge-stream/librevenge-stream.h>

namespace pubserver {

/// Wraps `inner` (not owned) and hides every sub-stream whose name, or last
/// path component, begins with byte 5 ("\005SummaryInformation", ...).
class HidingInputStream : public librevenge::RVNGInputStream {
public:
    /// `inner` must outlive the wrapper.
    explicit HidingInputStream(librevenge::RVNGInputStream *inner) : m_inner(inner) {}

    /// True for the names this wrapper hides.
    static bool hidden(const char *name);

    bool isStructured() override { return m_inner->isStructured(); }
    unsigned subStreamCount() override { return m_inner->subStreamCount(); }
    const char *subStreamName(unsigned id) override { return m_inner->subStreamName(id); }
    bool existsSubStream(const char *name) override;
    librevenge::RVNGInputStream *getSubStreamByName(const char *name) override;
    librevenge::RVNGInputStream *getSubStreamById(unsigned id) override;
    const unsigned char *read(unsigned long numBytes, unsigned long &numBytesRead) override
    {
        return m_inner->read(numBytes, numBytesRead);
    }
    int seek(long offset, librevenge::RVNG_SEEK_TYPE seekType) override { return m_inner->seek(offset, seekType); }
    long tell() override { return m_inner->tell(); }
    bool isEnd() override { return m_inner->isEnd(); }

private:
    librevenge::RVNGInputStream *m_inner;
};

} // namespace pubserver
