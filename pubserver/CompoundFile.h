#pragma once

// A check of the compound file ([MS-CFB]) that holds a Publisher document,
// made before anything reads its streams. The readers beneath libmspub hand
// out what they find and fill a stream that runs past the end of a truncated
// file with nothing, so a damaged document would come out as blank pages.

#include "pubserver/Result.h"

#include <librevenge-stream/librevenge-stream.h>

namespace pubserver::compound {

/// Checks that every stream reachable from the root storage can be read in
/// full: the header, the sector allocation table and the directory lie
/// inside the file, and each stream's chain of sectors (or of mini sectors)
/// covers its declared size without running past the end of the file, off
/// its table or into a loop. Sectors a stream does not need are not
/// checked, so trailing free space may be missing. Fails with a short reason
/// ("the stream \"Contents\" ends before its declared size").
Result<> check(librevenge::RVNGInputStream &input);

} // namespace pubserver::compound
