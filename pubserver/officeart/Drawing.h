#pragma once

// The reader of a Publisher document's drawing streams: the picture store
// and the drawings with their shapes, groups, anchors and properties.

#include "pubserver/officeart/Records.h"
#include "pubserver/officeart/Shape.h"

#include <librevenge-stream/librevenge-stream.h>

#include <string>
#include <vector>

namespace pubserver::officeart {

/// Reads the bytes of an "Escher/EscherStm" stream. Damage ends the part it
/// is in: what came before it is kept, nothing past any record's bounds is
/// read, and groups nest at most a fixed depth.
Drawing readDrawing(const Bytes &stream);

/// The first `limit` bytes of the stream `name` of an OLE document (none
/// when it has no such stream).
std::vector<unsigned char> readSubStream(librevenge::RVNGInputStream &document, const char *name, size_t limit);

/// Reads the drawing stream of an OLE document (an empty drawing when it
/// has none, or is no OLE document).
Drawing loadDrawing(librevenge::RVNGInputStream &document);

/// One line per drawing and shape, for diagnosis.
std::string describe(const Drawing &drawing);

} // namespace pubserver::officeart
