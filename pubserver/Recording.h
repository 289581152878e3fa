#pragma once

// What libmspub tells a drawing interface, kept per page so that pages can be
// counted first and drawn later in any order or subset.

#include <librevenge/librevenge.h>

#include <string>
#include <utility>
#include <vector>

namespace pubserver {

/// One call of the drawing interface, with a copy of its properties.
struct DrawCall {
    enum class Op {
        SetStyle, OpenGroup, CloseGroup, StartLayer, EndLayer,
        Rectangle, Ellipse, Polygon, Polyline, Path, GraphicObject, Connector,
        StartText, EndText, OpenParagraph, CloseParagraph, OpenSpan, CloseSpan,
        OpenList, CloseList, OpenListElement, CloseListElement, ///< OpenList opens an unordered list level
        OpenOrderedList, ///< opens a numbered list level; CloseList closes it
        Text, Tab, Space, LineBreak, Field,
        StartTable, OpenRow, CloseRow, OpenCell, CloseCell, CoveredCell, EndTable,
        WordArt, ///< geometry text from the drawing stream; the lines in `text`
        OpenLink, CloseLink, ///< a hyperlink around text; xlink:href names its target
    };
    Op op;
    librevenge::RVNGPropertyList props;
    std::string text; ///< UTF-8, for Text and WordArt only
};

/// An object that text of other objects may have to go around, as the
/// drawing stream describes it, in points from the page's top left.
struct TextWrap {
    double x = 0, y = 0, width = 0, height = 0; ///< the object's box
    int mode = 0;           ///< 0 square, 1 tight (by points), 2 none, 3 top and bottom, 4 through
    double left = 0, top = 0, right = 0, bottom = 0; ///< distances text keeps from the box
    std::vector<std::pair<double, double>> polygon;  ///< the wrap polygon, when the object has one
    bool behindText = false; ///< the object lies behind the text
    bool drawn = false;      ///< the page draws the object (a drawing may hold others' shapes)
};

/// One page (or master page) of the document.
struct RecordedPage {
    librevenge::RVNGPropertyList props; ///< startPage's properties (svg:width, svg:height, ...)
    std::vector<DrawCall> calls;
    std::string masterName; ///< the master page this page draws first, if any
    std::vector<TextWrap> wraps; ///< objects of this page that text may go around
    /// What the page (with its master) draws, in points from its top left,
    /// as far as it lies on the page; unknown when not measured.
    bool inkKnown = false;
    double inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
};

/// A whole parsed document.
struct Recording {
    std::vector<RecordedPage> pages;
    std::vector<RecordedPage> masters; ///< master pages, looked up by name
    std::vector<librevenge::RVNGPropertyList> embeddedFonts;
    /// The sheet the document prints its pages on, in points, when it names
    /// one (0 otherwise); each page lies centred on it.
    double paperWidth = 0, paperHeight = 0;
    /// Page size in points, from the page's properties or the default (A4).
    static void pageSize(const RecordedPage &page, double &width, double &height);
    /// The size of the sheet `page` is printed on, and where the page's top
    /// left lies on it: the page itself unless the document names a paper,
    /// else the paper with the page centred, grown where the page is larger
    /// unless what would be cut off holds nothing or is at most 2 % of the
    /// page each side.
    void sheet(const RecordedPage &page, double &width, double &height, double &left, double &top) const;
};

/// Drawing interface that stores every call into a Recording.
class Recorder : public librevenge::RVNGDrawingInterface {
public:
    /// The recording being filled; valid after parse returned.
    Recording &recording() { return m_rec; }

    void startDocument(const librevenge::RVNGPropertyList &) override {}
    void endDocument() override {}
    void setDocumentMetaData(const librevenge::RVNGPropertyList &) override {}
    void defineEmbeddedFont(const librevenge::RVNGPropertyList &p) override { m_rec.embeddedFonts.push_back(p); }
    void startPage(const librevenge::RVNGPropertyList &p) override;
    void endPage() override { m_current = nullptr; }
    void startMasterPage(const librevenge::RVNGPropertyList &p) override;
    void endMasterPage() override { m_current = nullptr; }
    void setStyle(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::SetStyle, p); }
    void startLayer(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::StartLayer, p); }
    void endLayer() override { add(DrawCall::Op::EndLayer); }
    void startEmbeddedGraphics(const librevenge::RVNGPropertyList &) override {}
    void endEmbeddedGraphics() override {}
    void openGroup(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::OpenGroup, p); }
    void closeGroup() override { add(DrawCall::Op::CloseGroup); }
    void drawRectangle(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::Rectangle, p); }
    void drawEllipse(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::Ellipse, p); }
    void drawPolygon(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::Polygon, p); }
    void drawPolyline(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::Polyline, p); }
    void drawPath(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::Path, p); }
    void drawGraphicObject(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::GraphicObject, p); }
    void drawConnector(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::Connector, p); }
    void startTextObject(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::StartText, p); }
    void endTextObject() override { add(DrawCall::Op::EndText); }
    void startTableObject(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::StartTable, p); }
    void openTableRow(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::OpenRow, p); }
    void closeTableRow() override { add(DrawCall::Op::CloseRow); }
    void openTableCell(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::OpenCell, p); }
    void closeTableCell() override { add(DrawCall::Op::CloseCell); }
    void insertCoveredTableCell(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::CoveredCell, p); }
    void endTableObject() override { add(DrawCall::Op::EndTable); }
    void insertTab() override { add(DrawCall::Op::Tab); }
    void insertSpace() override { add(DrawCall::Op::Space); }
    void insertText(const librevenge::RVNGString &text) override;
    void insertLineBreak() override { add(DrawCall::Op::LineBreak); }
    void insertField(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::Field, p); }
    void openOrderedListLevel(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::OpenOrderedList, p); }
    void openUnorderedListLevel(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::OpenList, p); }
    void closeOrderedListLevel() override { add(DrawCall::Op::CloseList); }
    void closeUnorderedListLevel() override { add(DrawCall::Op::CloseList); }
    void openListElement(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::OpenListElement, p); }
    void closeListElement() override { add(DrawCall::Op::CloseListElement); }
    void defineParagraphStyle(const librevenge::RVNGPropertyList &) override {}
    void openParagraph(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::OpenParagraph, p); }
    void closeParagraph() override { add(DrawCall::Op::CloseParagraph); }
    void defineCharacterStyle(const librevenge::RVNGPropertyList &) override {}
    void openSpan(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::OpenSpan, p); }
    void closeSpan() override { add(DrawCall::Op::CloseSpan); }
    void openLink(const librevenge::RVNGPropertyList &p) override { add(DrawCall::Op::OpenLink, p); }
    void closeLink() override { add(DrawCall::Op::CloseLink); }

private:
    void add(DrawCall::Op op, const librevenge::RVNGPropertyList &p = {});
    Recording m_rec;
    RecordedPage *m_current = nullptr;
};

/// Human-readable listing of a recording, for diagnosis (binary data elided).
std::string dumpRecording(const Recording &rec);

} // namespace pubserver
