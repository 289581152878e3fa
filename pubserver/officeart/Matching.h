#pragma once

// Joining what the drawing streams hold to what the reading library made of
// the same document. The library's calls carry no shape numbers, so pages
// and shapes are paired by geometry (docs/pubserver.md, "Drawing streams").

#include "pubserver/Recording.h"
#include "pubserver/officeart/Shape.h"

#include <map>
#include <utility>

namespace pubserver::officeart {

/// Completes `rec` with `drawing`: WordArt takes the place of the guide
/// lines the library gives for it (or is added where it gives none), shapes
/// the library leaves unfilled get the default fill they have, scheme
/// colours resolve to the colours the library reports for the same indexes,
/// and each page gets its objects' text-wrap data. Anything that does not
/// pair up is left as the library gave it. `pageShapes` lists the shapes
/// of each page of the "Contents" stream by Publisher's number for them: a
/// drawing that holds the shapes of several pages is paired page by page.
/// `cellAlignments` gives the vertical alignment of table cells by the
/// number of the table's shape (see contents::cellAlignments).
void complete(Recording &rec, const Drawing &drawing, const std::vector<std::vector<uint32_t>> &pageShapes = {},
              const std::map<uint32_t, std::map<std::pair<uint32_t, uint32_t>, unsigned>> &cellAlignments = {});

} // namespace pubserver::officeart
