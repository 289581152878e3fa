#pragma once

// What the drawing code does for a tagged PDF: it says which call it is
// drawing, and the structure tree attached to its cairo context decides
// whether that is tagged content or an artifact. Without a tree attached
// (an untagged print, a thumbnail) all of this does nothing.

#include "pubserver/tags/StructureTree.h"

#include <cairo.h>

namespace pubserver::tags {

/// True while what is drawn on `cr` is tagged.
bool active(cairo_t *cr);

/// Tags what is drawn on `cr` with `tree` (not owned, outliving `cr`)
/// for the printed page `instance`, on a sheet `sheetHeight` points high.
/// Everything drawn is an artifact until a Marked scope says otherwise
/// (what comes before the first becomes one after Ghostscript).
void beginPage(cairo_t *cr, StructureTree &tree, int instance, double sheetHeight);
/// Ends the page begun on `cr`.
void endPage(cairo_t *cr);
/// Writes the whole tree into the page drawn on `cr` (the last one).
void finish(cairo_t *cr);

/// Marked content for what the call `source` draws (its `part` of a
/// paragraph) while the scope lasts: tagged when the tree knows it as
/// content, else left among the artifacts. Scopes inside a tagged one add
/// nothing: what they draw belongs to the outer content.
class Marked {
public:
    Marked(cairo_t *cr, const DrawCall *source, Part part = Part::Text);
    ~Marked();
    Marked(const Marked &) = delete;
    Marked &operator=(const Marked &) = delete;

    /// The element the scope tags, or -1.
    int element() const { return m_element; }

private:
    cairo_t *m_cr;
    int m_element = -1;
    bool m_counted = false;
};

/// A link to `uri` over the rectangle (x, y, width, height) in the user
/// space of `cr`, part of the text of `source`: an annotation with its
/// Link element. Nothing without a tree or for text the tree does not tag.
void link(cairo_t *cr, const DrawCall *source, const std::string &uri, const std::string &text, double x, double y,
          double width, double height);

} // namespace pubserver::tags
