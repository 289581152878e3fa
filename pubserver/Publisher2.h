#pragma once

// Publisher 2 documents for libmspub. libmspub reads Publisher 2, 3 and 97
// documents alike, but Publisher 2 lays out its shape chunks in "Contents"
// otherwise: its coordinates start two bytes earlier, and its colours and
// line widths take one byte each where the later versions take four for a
// colour. Read as they are, every shape lands far off its page. The chunks
// are rewritten into the later layout (compared field by field on the same
// documents saved by Publisher 2 and by Publisher 3 or 97) before libmspub
// reads them.

#include "pubserver/ForwardingInputStream.h"
#include "pubserver/officeart/Records.h"

#include <utility>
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
class ContentsReplacingStream : public ForwardingInputStream {
public:
    /// `inner` must outlive the wrapper.
    ContentsReplacingStream(librevenge::RVNGInputStream *inner, std::vector<unsigned char> contents)
        : ForwardingInputStream(inner), m_contents(std::move(contents))
    {
    }

    librevenge::RVNGInputStream *getSubStreamByName(const char *name) override;
    librevenge::RVNGInputStream *getSubStreamById(unsigned id) override;

private:
    std::vector<unsigned char> m_contents;
};

} // namespace pubserver
