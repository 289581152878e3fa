#pragma once

// Plays recorded drawing calls onto a cairo context.

#include "pubserver/Recording.h"
#include "pubserver/TextLayout.h"

#include <cairo.h>

#include <limits>
#include <map>
#include <vector>

namespace pubserver {

/// Walks a page's calls: keeps the current graphic style, draws shapes and
/// hands text objects and tables to their own layout code.
class Painter {
public:
    /// Draws onto `cr` (not owned); `pageNumber` (1-based) fills page-number
    /// fields; text boxes' overflow stops at `pageHeight`.
    Painter(cairo_t *cr, int pageNumber, double pageHeight = std::numeric_limits<double>::infinity())
        : m_cr(cr), m_pageNumber(pageNumber), m_pageHeight(pageHeight)
    {
    }

    /// Draws the calls in order; text flows around the objects of `wraps`
    /// (the page's) that ask for it.
    void play(const std::vector<DrawCall> &calls, const std::vector<TextWrap> *wraps = nullptr);

private:
    void shape(const DrawCall &call);
    void graphic(const DrawCall &call);
    /// The share of a linked story each text object shows, by call index.
    std::map<size_t, std::vector<Paragraph>> linkStories(const std::vector<DrawCall> &calls);

    cairo_t *m_cr;
    int m_pageNumber;
    double m_pageHeight;
    librevenge::RVNGPropertyList m_style;
    const std::vector<TextWrap> *m_wraps = nullptr;
};

} // namespace pubserver
