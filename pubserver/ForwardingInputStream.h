#pragma once

// An input stream that passes every call to another one; wrappers that
// change what some sub-streams are derive from it.

#include <librevenge-stream/librevenge-stream.h>

namespace pubserver {

class ForwardingInputStream : public librevenge::RVNGInputStream {
public:
    /// `inner` must outlive the wrapper.
    explicit ForwardingInputStream(librevenge::RVNGInputStream *inner) : m_inner(inner) {}

    bool isStructured() override { return m_inner->isStructured(); }
    unsigned subStreamCount() override { return m_inner->subStreamCount(); }
    const char *subStreamName(unsigned id) override { return m_inner->subStreamName(id); }
    bool existsSubStream(const char *name) override { return m_inner->existsSubStream(name); }
    librevenge::RVNGInputStream *getSubStreamByName(const char *name) override
    {
        return m_inner->getSubStreamByName(name);
    }
    librevenge::RVNGInputStream *getSubStreamById(unsigned id) override { return m_inner->getSubStreamById(id); }
    const unsigned char *read(unsigned long numBytes, unsigned long &numBytesRead) override
    {
        return m_inner->read(numBytes, numBytesRead);
    }
    int seek(long offset, librevenge::RVNG_SEEK_TYPE seekType) override { return m_inner->seek(offset, seekType); }
    long tell() override { return m_inner->tell(); }
    bool isEnd() override { return m_inner->isEnd(); }

protected:
    librevenge::RVNGInputStream *m_inner;
};

} // namespace pubserver
