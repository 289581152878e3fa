#include "pubserver/officeart/ShapeStyle.h"

#include <algorithm>
#include <cmath>

namespace pubserver::officeart {

namespace {

// Property ids of [MS-ODRAW] 2.3.
namespace pid {
constexpr uint16_t rotation = 0x0004;
constexpr uint16_t adjustValue = 0x0147; // to adjust8Value, 0x014E
constexpr uint16_t wrapText = 0x0085;
constexpr uint16_t gtextUnicode = 0x00C0;
constexpr uint16_t cropFromTop = 0x0100;
constexpr uint16_t cropFromBottom = 0x0101;
constexpr uint16_t cropFromLeft = 0x0102;
constexpr uint16_t cropFromRight = 0x0103;
constexpr uint16_t gtextAlign = 0x00C2;
constexpr uint16_t gtextSize = 0x00C3;
constexpr uint16_t gtextSpacing = 0x00C4;
constexpr uint16_t gtextFont = 0x00C5;
constexpr uint16_t gtextBooleans = 0x00FF;
constexpr uint16_t geometryBooleans = 0x017F;
constexpr uint16_t fillType = 0x0180;
constexpr uint16_t fillColor = 0x0181;
constexpr uint16_t fillOpacity = 0x0182;
constexpr uint16_t fillBackColor = 0x0183;
constexpr uint16_t fillBackOpacity = 0x0184;
constexpr uint16_t fillBlip = 0x0186;
constexpr uint16_t fillAngle = 0x018B;
constexpr uint16_t fillFocus = 0x018C;
constexpr uint16_t fillShadeColors = 0x0197;
constexpr uint16_t fillBooleans = 0x01BF;
// Not in [MS-ODRAW]: the texture's tiling scale, 16.16, as Office 2010 and
// later keep it (TextureHorizontalScale and TextureVerticalScale of their
// fill format). The grafdaniel poster stores 0.5 for both, and Publisher's
// PDF tiles its texture at half a point to a pixel.
constexpr uint16_t fillTextureScaleX = 0x08C4;
constexpr uint16_t fillTextureScaleY = 0x08C5;
constexpr uint16_t lineColor = 0x01C0;
constexpr uint16_t lineOpacity = 0x01C1;
constexpr uint16_t lineWidth = 0x01CB;
constexpr uint16_t lineDashing = 0x01CE;
constexpr uint16_t lineBooleans = 0x01FF;
constexpr uint16_t shadowType = 0x0200;
constexpr uint16_t shadowColor = 0x0201;
constexpr uint16_t shadowOpacity = 0x0204;
constexpr uint16_t shadowOffsetX = 0x0205;
constexpr uint16_t shadowOffsetY = 0x0206;
constexpr uint16_t shadowBooleans = 0x023F;
constexpr uint16_t wzName = 0x0380;
constexpr uint16_t wzDescription = 0x0381;
constexpr uint16_t wrapPolygon = 0x0383;
constexpr uint16_t wrapDistLeft = 0x0384;
constexpr uint16_t wrapDistTop = 0x0385;
constexpr uint16_t wrapDistRight = 0x0386;
constexpr uint16_t wrapDistBottom = 0x0387;
constexpr uint16_t groupBooleans = 0x03BF;
} // namespace pid

constexpr double kEmuPerPoint = 12700;

Fill::Kind fillKind(uint32_t type)
{
    switch (type) {
    case 0: return Fill::Kind::Solid;
    case 1: return Fill::Kind::Pattern;
    case 2: return Fill::Kind::Texture;
    case 3: return Fill::Kind::Picture;
    case 4: case 5: case 6: case 7: case 8: return Fill::Kind::Gradient;
    case 9: return Fill::Kind::Background;
    default: return Fill::Kind::None;
    }
}

// An IMsoArray ([MS-ODRAW] 2.2.56 and its uses): element count, then
// elements of a stated size; 0xFFF0 stands for four-byte elements.
struct Array {
    unsigned count = 0;
    unsigned size = 0;
    const unsigned char *data = nullptr;
};

Array readArray(const std::vector<unsigned char> &bytes)
{
    Array a;
    if (bytes.size() < 6)
        return a;
    const unsigned count = bytes[0] | (bytes[1] << 8);
    unsigned size = bytes[4] | (bytes[5] << 8);
    if (size == 0xFFF0)
        size = 4;
    if (size == 0)
        return a;
    // Only as many elements as the bytes hold.
    a.count = std::min<size_t>(count, (bytes.size() - 6) / size);
    a.size = size;
    a.data = bytes.data() + 6;
    return a;
}

int32_t le32(const unsigned char *p)
{
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

int16_t le16(const unsigned char *p)
{
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

void readFill(const ShapeProperties &props, Shape &shape)
{
    Fill &f = shape.fill;
    f.type = static_cast<int>(props.value(pid::fillType, 0));
    f.kind = fillKind(static_cast<uint32_t>(f.type));
    f.colourGiven = props.find(pid::fillColor) != nullptr;
    f.colour.raw = props.value(pid::fillColor, 0xFFFFFF);
    f.backColour.raw = props.value(pid::fillBackColor, 0xFFFFFF);
    f.opacity = std::clamp(props.fixed(pid::fillOpacity, 1), 0.0, 1.0);
    f.backOpacity = std::clamp(props.fixed(pid::fillBackOpacity, 1), 0.0, 1.0);
    f.angle = props.fixed(pid::fillAngle, 0);
    f.focus = props.signedValue(pid::fillFocus, 0);
    // A scale outside 1/100 to 100 says nothing sensible.
    auto scale = [&](uint16_t id) {
        const double v = props.fixed(id, 1);
        return v >= 0.01 && v <= 100 ? v : 1.0;
    };
    f.tileScaleX = scale(pid::fillTextureScaleX);
    f.tileScaleY = scale(pid::fillTextureScaleY);
    if (const Property *blip = props.find(pid::fillBlip); blip && blip->blip && !blip->complex)
        f.blip = blip->value;
    if (const Property *shades = props.find(pid::fillShadeColors); shades && shades->complex) {
        const Array a = readArray(shades->data);
        for (unsigned i = 0; a.size >= 8 && i < a.count; ++i) {
            const unsigned char *e = a.data + size_t(i) * a.size;
            f.stops.push_back({ColourRef {static_cast<uint32_t>(le32(e))}, le32(e + 4) / 65536.0});
        }
    }
    // fFilled, and the geometry's fFillOK.
    shape.filled = props.flag(pid::fillBooleans, 4, true) && props.flag(pid::geometryBooleans, 0, true)
                && !f.colour.none() && f.kind != Fill::Kind::None;
}

void readLine(const ShapeProperties &props, Shape &shape)
{
    Line &l = shape.line;
    l.colour.raw = props.value(pid::lineColor, 0);
    l.opacity = std::clamp(props.fixed(pid::lineOpacity, 1), 0.0, 1.0);
    l.width = props.value(pid::lineWidth, 9525) / kEmuPerPoint;
    l.dashing = static_cast<int>(props.value(pid::lineDashing, 0));
    // fLine, and the geometry's fLineOK.
    l.visible = props.flag(pid::lineBooleans, 3, true) && props.flag(pid::geometryBooleans, 3, true) && !l.colour.none();
}

void readShadow(const ShapeProperties &props, Shape &shape)
{
    Shadow &s = shape.shadow;
    s.visible = props.flag(pid::shadowBooleans, 1, false);
    s.type = static_cast<int>(props.value(pid::shadowType, 0));
    s.colour.raw = props.value(pid::shadowColor, 0x808080);
    s.opacity = std::clamp(props.fixed(pid::shadowOpacity, 1), 0.0, 1.0);
    s.offsetX = props.signedValue(pid::shadowOffsetX, 25400) / kEmuPerPoint;
    s.offsetY = props.signedValue(pid::shadowOffsetY, 25400) / kEmuPerPoint;
}

void readText(const ShapeProperties &props, Shape &shape)
{
    const bool gtext = props.flag(pid::gtextBooleans, 14, false);
    if (!gtext && !(isTextEffect(shape.kind) && props.find(pid::gtextUnicode)))
        return;
    GeometryText t;
    // Lines end with CR LF (or a lone CR); the end of the last line makes
    // no line of its own, but further empty lines take their room.
    const std::string raw = props.text(pid::gtextUnicode);
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            t.text += '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else {
            t.text += raw[i];
        }
    }
    if (!t.text.empty() && t.text.back() == '\n')
        t.text.pop_back();
    t.font = props.text(pid::gtextFont);
    if (t.font.empty())
        t.font = "Arial";
    t.size = props.fixed(pid::gtextSize, 36);
    t.spacing = props.fixed(pid::gtextSpacing, 1);
    t.align = static_cast<int>(props.value(pid::gtextAlign, 1));
    t.strike = props.flag(pid::gtextBooleans, 0, false);
    t.smallCaps = props.flag(pid::gtextBooleans, 1, false);
    t.shadow = props.flag(pid::gtextBooleans, 2, false);
    t.underline = props.flag(pid::gtextBooleans, 3, false);
    t.italic = props.flag(pid::gtextBooleans, 4, false);
    t.bold = props.flag(pid::gtextBooleans, 5, false);
    t.stretch = props.flag(pid::gtextBooleans, 10, false);
    t.kern = props.flag(pid::gtextBooleans, 12, false);
    t.vertical = props.flag(pid::gtextBooleans, 13, false);
    shape.text = std::move(t);
}

void readWrap(const ShapeProperties &props, Shape &shape)
{
    Wrap &w = shape.wrap;
    w.mode = static_cast<int>(props.value(pid::wrapText, 0));
    w.left = props.signedValue(pid::wrapDistLeft, 114300) / kEmuPerPoint;
    w.top = props.signedValue(pid::wrapDistTop, 0) / kEmuPerPoint;
    w.right = props.signedValue(pid::wrapDistRight, 114300) / kEmuPerPoint;
    w.bottom = props.signedValue(pid::wrapDistBottom, 0) / kEmuPerPoint;
    w.behindText = props.flag(pid::groupBooleans, 5, false);
    if (const Property *poly = props.find(pid::wrapPolygon); poly && poly->complex) {
        // Vertices in the shape's own 21600 x 21600 space.
        const Array a = readArray(poly->data);
        for (unsigned i = 0; i < a.count; ++i) {
            const unsigned char *e = a.data + size_t(i) * a.size;
            if (a.size == 4)
                w.polygon.push_back({le16(e) / 21600.0, le16(e + 2) / 21600.0});
            else if (a.size >= 8)
                w.polygon.push_back({le32(e) / 21600.0, le32(e + 4) / 21600.0});
        }
    }
}

void readCrop(const ShapeProperties &props, Shape &shape)
{
    // Shares beyond the whole picture say nothing sensible.
    auto share = [&](uint16_t id) {
        const double v = props.fixed(id, 0);
        return v > -10 && v < 1 ? v : 0.0;
    };
    Crop c {share(pid::cropFromTop), share(pid::cropFromBottom), share(pid::cropFromLeft), share(pid::cropFromRight)};
    if (c.top + c.bottom < 0.99 && c.left + c.right < 0.99)
        shape.crop = c;
}

// The shape's name and its alternative text, as the drawing's author gave
// them ([MS-ODRAW] 2.3.4); a blank one is none.
void readNames(const ShapeProperties &props, Shape &shape)
{
    auto text = [&](uint16_t id) {
        std::string t = props.text(id);
        return t.find_first_not_of(" \t\r\n") == std::string::npos ? std::string() : t;
    };
    shape.name = text(pid::wzName);
    shape.description = text(pid::wzDescription);
}

// The adjust values that move a preset shape's handles ([MS-ODRAW] 2.3.6.1).
void readAdjust(const ShapeProperties &props, Shape &shape)
{
    for (uint16_t i = 0; i < shape.adjust.size(); ++i)
        if (props.find(static_cast<uint16_t>(pid::adjustValue + i)))
            shape.adjust[i] = static_cast<int32_t>(props.value(static_cast<uint16_t>(pid::adjustValue + i), 0));
}

} // namespace

bool isTextEffect(uint16_t kind)
{
    return kind >= 136 && kind <= 175;
}

void applyProperties(const ShapeProperties &props, Shape &shape)
{
    double rotation = std::fmod(props.fixed(pid::rotation, 0), 360.0);
    shape.rotation = rotation < 0 ? rotation + 360 : rotation;
    shape.hidden = props.flag(pid::groupBooleans, 1, false);
    readFill(props, shape);
    readLine(props, shape);
    readShadow(props, shape);
    readText(props, shape);
    readWrap(props, shape);
    readCrop(props, shape);
    readNames(props, shape);
    readAdjust(props, shape);
}

} // namespace pubserver::officeart
