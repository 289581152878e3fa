#pragma once

// The structure tree of a tagged PDF, read from the document itself: each
// printed page a Div holding, in the order the page draws them, its
// stories (Art > Sect > P, H1..H6, L > LI > Lbl + LBody), tables (Table >
// TR > TH/TD) and pictures (Figure, with the alternative text the drawing
// gives them). The drawing code only tells which call it draws; this tree
// says what that is, counts the marked content and writes the tree out as
// pdfmarks once every page is drawn.

#include "pubserver/Recording.h"
#include "pubserver/tags/PdfMarks.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pubserver::tags {

/// Which part of a paragraph is drawn: its text, or its list marker.
enum class Part { Text, Label };

/// One entry of an element's kids, in reading order.
struct Kid {
    enum class Kind { Element, Content, Annotation };
    Kind kind = Kind::Element;
    int index = -1; ///< the element or annotation
    int page = -1;  ///< printed page (0-based) of marked content
    int mcid = -1;  ///< marked-content id on that page
};

/// One structure element.
struct Element {
    std::string type; ///< a standard structure type ("P", "H2", "Figure", ...)
    int parent = -1;
    std::vector<Kid> kids;
    std::string alt, actualText, lang, title; ///< UTF-8; empty for none
    int headingStyle = 0;  ///< the level the paragraph's style gives, before the levels are made to nest
    int rowSpan = 1, colSpan = 1;
    bool header = false;   ///< a table's header cell
    int page = -1;         ///< the printed page whose Div holds it
};

/// A link annotation over drawn text.
struct Annotation {
    int page = -1;                       ///< printed page
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; ///< in PDF points from the sheet's bottom left
    std::string uri, contents;
    int element = -1;                    ///< its Link element
};

/// A picture the tree holds without alternative text.
struct MissingAlt {
    int page = 0;     ///< 1-based page of the document
    std::string name; ///< the drawing's name for it, may be empty
};

class StructureTree {
public:
    /// The tree for printing `order` (0-based page indexes) of `rec`;
    /// `language` is the document's, which elements in another one name.
    StructureTree(const Recording &rec, const std::vector<int> &order, const std::string &language);

    /// The printed page `instance` (an index into the order) is drawn next.
    void beginPage(int instance);
    /// The element whose content the call `source` draws (its `part` of a
    /// paragraph) on the page being drawn, or -1 when that is an artifact.
    int elementFor(const DrawCall *source, Part part = Part::Text) const;
    /// A new marked-content id on the page being drawn, owned by `element`.
    int addContent(int element);
    /// The structure type the marked content of `element` carries.
    const std::string &typeOf(int element) const { return m_elements[static_cast<std::size_t>(element)].type; }
    /// A link to `uri` over the box x0,y0 to x1,y1 (PDF points) drawn as
    /// part of `element` on the page being drawn; its annotation's marks.
    PdfMarks addLink(int element, const std::string &uri, const std::string &text, double x0, double y0, double x1,
                     double y1);
    /// The marks that end the page being drawn (its key in the parent tree;
    /// its page number as its label when the print is a part of the document).
    PdfMarks endPage() const;
    /// The whole tree as marks: elements, parent tree, catalogue entries.
    /// Elements that received no content are left out; headings are made
    /// to start at H1 and never skip a level.
    PdfMarks finish();

    /// Where on the sheet of the printed page `instance` the marks go: a
    /// point square that nothing of the page covers, else the one the
    /// fewest of its objects cover (see tags::emit).
    std::pair<double, double> markSpot(int instance) const;

    /// The pictures the tree holds without alternative text.
    std::vector<MissingAlt> missingAlt() const;
    /// For tests: the elements as built (before finish leaves any out).
    const std::vector<Element> &elements() const { return m_elements; }

private:
    int add(const std::string &type, int parent);
    void buildPage(const RecordedPage &page, int instance, int pageNumber);
    static std::pair<double, double> quietSpot(const Recording &rec, const RecordedPage &page);
    void textObject(const std::vector<DrawCall> &calls, size_t start, size_t end, int div, int pageNumber);
    void table(const std::vector<DrawCall> &calls, size_t start, size_t end, int div, int pageNumber);
    void figure(const DrawCall &call, int div, bool wordArt);
    bool keep(int element, std::vector<char> &kept) const;
    void nestHeadings(const std::vector<char> &kept);

    std::string m_language;
    std::vector<Element> m_elements; ///< 0 is the Document
    std::vector<Annotation> m_annotations;
    /// Per printed page: what each call (and part) draws, and the owner of each MCID.
    std::vector<std::map<std::pair<const DrawCall *, Part>, int>> m_byCall;
    std::vector<std::vector<int>> m_mcidOwners;
    std::vector<int> m_pageNumbers; ///< 1-based page of the document for each printed page
    std::vector<std::pair<double, double>> m_spots; ///< markSpot of each printed page
    int m_page = -1;
    bool m_wholeDocument = true; ///< every page once, in order: no labels needed
    double m_pageWidth = 0, m_pageHeight = 0;
};

} // namespace pubserver::tags
