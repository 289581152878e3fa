#pragma once

// Drawing recorded pages with cairo: into a PostScript stream for printing,
// or onto any cairo context (tests draw onto image surfaces).

#include "pubserver/Recording.h"
#include "pubserver/Result.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace pubserver {

/// 0-based page indexes for printing pages first..last (1-based, inclusive)
/// `copies` times: 1 2 3 1 2 3 when collated, 1 1 2 2 3 3 when not.
std::vector<int> pageOrder(int first, int last, int copies, bool collate);

/// What a print for a tagged PDF needs.
struct Tagging {
    bool on = false;      ///< mark the content and write the structure tree
    std::string language; ///< the document's; text in another language names its own
};

/// Writes the pages in `order` as one PostScript document to `fd`, each page
/// at its own size. `setup` (none when empty) is our own PostScript, run
/// once before anything of the first page is drawn (placePostScript). With
/// `tagging` on, the pages carry marked content and the last one the
/// structure tree (pubserver/tags/).
Result<> writePostScript(const Recording &rec, const std::vector<int> &order, int fd,
                         const std::string &setup = {}, const Tagging &tagging = {});

/// Draws one page (its master first) onto `cr`, in points from the top left
/// of the sheet it is printed on; `pageNumber` (1-based) fills page-number fields.
void drawPage(cairo_t *cr, const Recording &rec, const RecordedPage &page, int pageNumber);

} // namespace pubserver
