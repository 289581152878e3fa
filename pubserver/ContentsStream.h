#pragma once

// A second reading of a Publisher document's "Contents" stream (Publisher
// 2002 and later) for what libmspub does not pass on: the paper the pages
// are printed on and the version of Publisher that saved the document.
// Blocks and chunks are read as libmspub reads them; every length and
// offset is checked against the stream.

#include "pubserver/officeart/Records.h"

#include <librevenge-stream/librevenge-stream.h>

#include <cstdint>
#include <map>
#include <utility>
#include <set>
#include <vector>

namespace pubserver::contents {

/// One block: an id, a type that sets how long its data is, and either a
/// number (fixed-size types up to four bytes) or a body (variable types).
struct Block {
    uint8_t id = 0;
    uint8_t type = 0;
    uint32_t value = 0;      ///< the data of a one-, two- or four-byte block
    officeart::Bytes body;   ///< the data after the length of a variable block
    bool variable = false;
    size_t end = 0;          ///< offset just past the block
};

/// Whether a block of this type is one whose length is known: the marker
/// types without data and every type with data. readBlock takes any other
/// type for a marker, as libmspub does; a reader that must not guess stops
/// there. The text stream ("Quill/QuillSub/CONTENTS") uses the same blocks.
bool knownBlockType(uint8_t type);

/// Reads the block at `at`; false when it does not fit in `bytes`.
bool readBlock(const officeart::Bytes &bytes, size_t at, Block &out);

/// The blocks of `bytes` one after another, up to the first that does not fit.
std::vector<Block> blocks(const officeart::Bytes &bytes);

/// A chunk of the stream: its type and its blocks' bytes.
struct Chunk {
    uint32_t type = 0;
    officeart::Bytes body;
    bool whole = true; ///< false when the chunk runs past the stream (its body is empty)
    uint32_t number = 0; ///< Publisher's number for it: its block's place in the directory
};

/// The chunks the stream's trailer lists, in its order.
std::vector<Chunk> chunks(const officeart::Bytes &stream);

/// The sheet the document's pages are printed on, in points.
struct Paper {
    double width = 0, height = 0;
    bool known() const { return width > 0 && height > 0; }
};

/// The paper named by the stream's print settings; unknown when it names none.
Paper paper(const officeart::Bytes &stream);

/// The format of the stream, which tells the version of Publisher that
/// saved it: 0x13 Publisher 2002 and 2003, 0x15 2007, 0x18 2010, 0x1a 2013
/// and later; 0 for older streams.
unsigned format(const officeart::Bytes &stream);

/// How many of the document's pages (master pages aside) list shapes of
/// their own; -1 when the stream is of Publisher 2002 or later but its
/// chunks, or one of its pages, cannot be read; 0 for older streams, which
/// are not read here.
int pagesWithShapes(const officeart::Bytes &stream);

/// The shapes each page lists (master pages too), by Publisher's number for
/// a shape (its chunk's place in the directory, which the drawing stream
/// keeps in the shape's client data), in the stream's order of pages. A
/// group is listed, not its members. Empty for older streams.
std::vector<std::vector<uint32_t>> pageShapes(const officeart::Bytes &stream);

/// The stories (by the id the text stream gives them) whose text box does
/// not hyphenate. A text box that hyphenates carries the marker 0x02 in its
/// shape chunk; a story's setting is that of its first box (the one without
/// a place in a chain of linked boxes, 0x28). Empty for older streams.
std::set<uint32_t> storiesNotHyphenated(const officeart::Bytes &stream);

/// A chunk of an older stream (Publisher 2 to 2000) as its directory lists
/// it: the directory's offset is at 0x16, then a count, then ten bytes for
/// each chunk. A chunk's kind is the first two bytes at its offset.
struct OlderChunk {
    uint16_t flags = 0, num = 0, parent = 0;
    uint32_t offset = 0;
};

/// The chunks the directory of an older stream lists, as far as it can be
/// read; `whole` tells whether all of them could be. Empty for streams of
/// Publisher 2002 and later.
std::vector<OlderChunk> olderChunks(const officeart::Bytes &stream, bool *whole = nullptr);

/// How deep groups nest on the pages of an older stream (Publisher 2 to
/// 2000), whose chunk directory gives each chunk its parent: 0 when no page
/// holds a group, 1 for groups of shapes, 2 for a group within one, and so
/// on. Counting stops past `limit`. 0 for streams of Publisher 2002 and
/// later, whose groups are in the drawing stream.
int groupDepth(const officeart::Bytes &stream, int limit);

/// How the text of a table's cells sits in them, by the number of the
/// table's chunk (which the table's shape in the drawing stream repeats),
/// then by the cell's first row and column: 0 top, 1 middle, 2 bottom.
using CellAlignments = std::map<uint32_t, std::map<std::pair<uint32_t, uint32_t>, unsigned>>;

/// The vertical alignment of every table cell that states one.
CellAlignments cellAlignments(const officeart::Bytes &stream);

/// What the document's "Contents" stream says about its printing.
struct Setup {
    Paper paper;
    unsigned format = 0;
    int pagesWithShapes = 0; ///< as pagesWithShapes()
    std::set<uint32_t> storiesNotHyphenated; ///< as storiesNotHyphenated()
    int groupDepth = 0;                      ///< as groupDepth(), up to kMaxGroupDepth + 1
    std::vector<std::vector<uint32_t>> pageShapes; ///< as pageShapes()
    CellAlignments cellAlignments;                 ///< as cellAlignments()
};

/// The deepest groups a document may hold. libmspub reads nested groups of
/// the older formats by recursion and overflows its stack some thousands
/// deep; documents nest them a few deep.
constexpr int kMaxGroupDepth = 1000;

/// The bytes of the "Contents" stream of an OLE document (up to 16 MiB;
/// empty when it has none).
std::vector<unsigned char> readContents(librevenge::RVNGInputStream &document);

/// What `stream`, a "Contents" stream, says about its printing.
Setup readSetup(const officeart::Bytes &stream);

} // namespace pubserver::contents
