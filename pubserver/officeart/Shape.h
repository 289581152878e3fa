#pragma once

// What the drawing-stream reader yields: per drawing (a page, a master page
// or the document's background drawing) its shapes with the properties that
// the reading library leaves out or reports differently.

#include <cstdint>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pubserver::officeart {

/// A colour as stored ([MS-ODRAW] 2.2.2 OfficeArtCOLORREF): an RGB value or
/// an index into the document's colour scheme, with flags in the top byte.
struct ColourRef {
    uint32_t raw = 0;

    uint8_t flags() const { return raw >> 24; }
    /// An index of the colour scheme (fSchemeIndex).
    bool schemeIndex() const { return flags() == 0x08; }
    /// Plain red, green and blue.
    bool rgb() const { return (flags() & 0x1F) == 0; }
    /// The top byte 0xFF: no colour at all.
    bool none() const { return flags() == 0xFF; }
    unsigned red() const { return raw & 0xFF; }
    unsigned green() const { return (raw >> 8) & 0xFF; }
    unsigned blue() const { return (raw >> 16) & 0xFF; }
};

/// A rectangle in EMUs (914400 to the inch).
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

/// Fill ([MS-ODRAW] 2.3.7).
struct Fill {
    enum class Kind { None, Solid, Pattern, Texture, Picture, Gradient, Background };
    Kind kind = Kind::Solid;
    int type = 0;                            ///< fillType as stored
    ColourRef colour {0xFFFFFF};             ///< fillColor, white unless given
    ColourRef backColour {0xFFFFFF};         ///< fillBackColor
    double opacity = 1, backOpacity = 1;
    double angle = 0;                        ///< fillAngle, degrees
    double focus = 0;                        ///< fillFocus, percent
    std::vector<std::pair<ColourRef, double>> stops; ///< fillShadeColors: colour, position 0..1
    unsigned blip = 0;                       ///< fillBlip: 1-based entry of the picture store, 0 for none
    bool colourGiven = false;                ///< fillColor was in the file, not the default
    /// How large a texture's tile is drawn, as a share of a pixel to a point
    /// (the scale of the texture's tiling, 1 unless stored).
    double tileScaleX = 1, tileScaleY = 1;
};

/// Line ([MS-ODRAW] 2.3.8).
struct Line {
    bool visible = true;
    ColourRef colour {0};
    double width = 0.75;  ///< points
    int dashing = 0;      ///< lineDashing as stored, 0 solid
    double opacity = 1;
};

/// Shadow ([MS-ODRAW] 2.3.13).
struct Shadow {
    bool visible = false;
    int type = 0;                   ///< shadowType as stored, 0 an offset copy
    ColourRef colour {0x808080};
    double opacity = 1;
    double offsetX = 2, offsetY = 2; ///< points
};

/// Geometry text, WordArt's text ([MS-ODRAW] 2.3.22).
struct GeometryText {
    std::string text;          ///< gtextUNICODE as UTF-8; lines separated by '\n'
    std::string font;          ///< gtextFont
    double size = 36;          ///< gtextSize, points
    double spacing = 1;        ///< gtextSpacing, 1 normal
    int align = 1;             ///< gtextAlign: 0 stretch, 1 centre, 2 left, 3 right, 4 letter, 5 word justify
    bool bold = false, italic = false, underline = false, smallCaps = false, strike = false;
    bool vertical = false, kern = false, stretch = false, shadow = false;
};

/// How other objects' text goes around the shape, as stored; the text
/// layout decides what to make of it.
struct Wrap {
    int mode = 0;                ///< WrapText: 0 square, 1 by points, 2 none, 3 top and bottom, 4 through
    double left = 9, top = 0, right = 9, bottom = 0; ///< dxWrapDist* and dyWrapDist*, points
    /// pWrapPolygonVertices in shares of the shape's box (0..1 from its top left).
    std::vector<std::pair<double, double>> polygon;
    bool behindText = false;     ///< fBehindDocument
};

/// The share of a picture cut off at each side ([MS-ODRAW] 2.3.23,
/// cropFrom*); a negative share leaves room between picture and frame.
struct Crop {
    double top = 0, bottom = 0, left = 0, right = 0;
    bool any() const { return top != 0 || bottom != 0 || left != 0 || right != 0; }
};

/// A table's cell fill or grid line. Publisher keeps a table's formatting as
/// shapes of their own, in a drawing of no page, whose client anchor names
/// the table's shape (by its number, as the table's client data gives it)
/// and the cell or line: the fill colour is the cell's or the line's, the
/// line width the line's.
struct TablePart {
    enum class Kind { CellFill, RowLine, ColumnLine };
    uint32_t table = 0;       ///< Publisher's number of the table's shape
    Kind kind = Kind::CellFill;
    uint32_t index = 0;       ///< the cell (row by row), or the line from the top or left (0 is the outer one)
};

/// One shape of a drawing.
struct Shape {
    uint32_t id = 0;                   ///< spid
    uint16_t kind = 0;                 ///< shape type (MSOSPT)
    uint32_t flags = 0;                ///< OfficeArtFSP flags
    std::optional<uint32_t> seqNum;    ///< Publisher's number of the shape, from its client data
    bool hasBounds = false;
    Box bounds;                        ///< unrotated box, page centre as origin
    double rotation = 0;               ///< degrees, clockwise
    int depth = 0;                     ///< groups around it
    bool hidden = false;
    Fill fill;
    bool filled = true;                ///< fFilled (and fFillOK)
    Line line;
    Shadow shadow;
    std::optional<GeometryText> text;  ///< WordArt
    Wrap wrap;
    Crop crop;                         ///< of the shape's picture
    std::string name;                  ///< wzName, UTF-8 ("Picture 3"); empty for none
    std::string description;           ///< wzDescription: the alternative text, UTF-8; empty for none
    std::optional<TablePart> tablePart; ///< set for a table's cell fill or grid line
    std::array<std::optional<int32_t>, 8> adjust; ///< adjustValue to adjust8Value, where stored

    bool group() const { return flags & 0x1; }
    bool flipH() const { return flags & 0x40; }
    bool flipV() const { return flags & 0x80; }
    bool background() const { return flags & 0x400; }
};

/// One entry of the picture store.
struct BlipEntry {
    uint8_t type = 0;         ///< btWin32: 2 EMF, 3 WMF, 4 PICT, 5 JPEG, 6 PNG, 7 DIB, 0x11 TIFF
    uint32_t size = 0;        ///< bytes of the picture
    uint32_t delayOffset = 0; ///< where it starts in the delay stream
};

/// One drawing ([MS-ODRAW] 2.2.13 OfficeArtDgContainer).
struct DrawingPage {
    unsigned id = 0;              ///< drawing identifier
    std::vector<Shape> shapes;    ///< in drawing order, groups before their members
    std::optional<Shape> background;
};

/// Everything read from a document's drawing streams.
struct Drawing {
    std::vector<BlipEntry> blips;
    std::vector<DrawingPage> pages;
};

} // namespace pubserver::officeart
