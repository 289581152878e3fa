// libFuzzer target for the server's own reader of the "Contents" stream:
// the bytes are such a stream; its chunks, paper and format are read.

#include "pubserver/ContentsStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace pubserver;
    const officeart::Bytes stream(data, size);
    size_t bytes = 0;
    for (const contents::Chunk &chunk : contents::chunks(stream))
        for (const contents::Block &block : contents::blocks(chunk.body))
            bytes += block.body.size();
    const contents::Paper paper = contents::paper(stream);
    // Kept, so that the reads are not optimised away.
    static volatile double sink;
    sink = paper.width + paper.height + bytes + contents::format(stream);
    return 0;
}
