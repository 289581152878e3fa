#pragma once

// Publisher 2 documents for libmspub. libmspub reads Publisher 2, 3 and 97
// documents alike, but Publisher 2 lays out its shape chunks in "Contents"
// otherwise: its coordinates start two bytes earlier, and its colours and
// line widths take one byte each where the later versions take four for a
// colour. Read as they are, every shape lands far off its page. The chunks
// are rewritten into the later layout (compared field by field on the same
// documents saved by Publisher 2 and by Publisher 3 or 97) before libmspub
// reads them.

#include "pubserver/officeart/Records.h"

#include <librevenge-stream/librevenge-stream.h>

#include <vector>

namespace pubserver {

/// Whether `contents` is the "Contents" stream of a Publisher 2 document.
bool isPublisher2Contents(const officeart::Bytes &contents);

/// `contents`, a Publisher 2 "Contents" stream, with every shape chunk that
/// libmspub reads rewritten in the layout of Publisher 3 and 97: the new
/// chunks and a new chunk directory are appended and the directory's
/// offset points to the new one. Empty when `contents` is not Publisher 2's
/// or its directory cannot be read.
std::vector<unsigned char> publisher2AsPublisher3(const officeart::Bytes &contents);

/// Wraps `inner` (not owned) and serves `contents` as its "Contents" stream.
class ContentsReplacingStream : public librevenge::RVNGInputStream {
public:
    /// `inner` must outlive the wrapper.
    ContentsReplacingStream(librevenge::RVNGInputStream *inner, std::vector<unsigned char> contents)
        : m_inner(inner), m_contents(std::move(contents))
    {
    }

    bool isStructured() override { return m_inner->isStructured(); }
    unsigned subStreamCount() override { return m_inner->subStreamCount(); }
    const char *subStreamName(unsigned id) override { return m_inner->subStreamName(id); }
    bool existsSubStream(const char *name) override { return m_inner->existsSubStream(name); }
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
    std::vector<unsigned char> m_contents;
};

} // namespace pubserver
