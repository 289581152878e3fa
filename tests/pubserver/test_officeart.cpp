// The drawing-stream reader on hand-built records, one per kind that
// matters, and on damaged streams; and joining what it reads to the calls
// the reading library made.

#include "OfficeArtBuilder.h"
#include "PsHelpers.h"
#include "pubserver/Props.h"
#include "pubserver/officeart/Drawing.h"
#include "pubserver/officeart/Matching.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace pubserver;
using namespace pubserver::officeart;
using namespace drawtest;
using Op = DrawCall::Op;

namespace {

Drawing read(const drawtest::Bytes &b)
{
    return readDrawing(officeart::Bytes(b.data(), b.size()));
}

// A text-less rectangle at (x, y) points from the page's centre, w x h.
drawtest::Bytes rectangle(uint32_t id, double x, double y, double w, double h, std::vector<Prop> props = {})
{
    return container(0xF004, {fsp(1, id, 0xA00), fopt(props), clientAnchor(emu(x), emu(y), emu(x + w), emu(y + h))});
}

TEST(DrawingStream, ShapeWithAnchorClientDataAndProperties)
{
    const drawtest::Bytes stream = drawing(1, {container(0xF004, {
        fsp(1, 1025, 0xA00 | 0x40),
        fopt({{0x0181, 0x00336699}, {0x01BF, 0x00100010}, {0x01C0, 0x08000000}, {0x01CB, 25400},
              {0x0201, 0x00000000}, {0x0204, 0x8000}, {0x0205, uint32_t(emu(3))}, {0x0206, uint32_t(emu(-1))},
              {0x023F, 0x00020002}}),
        clientAnchor(emu(-100), emu(-50), emu(100), emu(50)),
        clientData(0x174),
    })});
    const Drawing d = read(stream);
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.pages[0].id, 1u);
    ASSERT_EQ(d.pages[0].shapes.size(), 2u); // the patriarch group, then the rectangle
    EXPECT_TRUE(d.pages[0].shapes[0].group());
    const Shape &s = d.pages[0].shapes[1];
    EXPECT_EQ(s.id, 1025u);
    EXPECT_EQ(s.kind, 1);
    EXPECT_TRUE(s.flipH());
    ASSERT_TRUE(s.seqNum.has_value());
    EXPECT_EQ(*s.seqNum, 0x174u);
    ASSERT_TRUE(s.hasBounds);
    EXPECT_DOUBLE_EQ(s.bounds.left, emu(-100));
    EXPECT_DOUBLE_EQ(s.bounds.bottom, emu(50));
    EXPECT_TRUE(s.filled);
    EXPECT_TRUE(s.fill.colourGiven);
    EXPECT_EQ(s.fill.colour.red(), 0x99u);
    EXPECT_EQ(s.fill.colour.blue(), 0x33u);
    EXPECT_TRUE(s.line.visible);
    EXPECT_TRUE(s.line.colour.schemeIndex());
    EXPECT_DOUBLE_EQ(s.line.width, 2);
    EXPECT_TRUE(s.shadow.visible);
    EXPECT_DOUBLE_EQ(s.shadow.opacity, 0.5);
    EXPECT_DOUBLE_EQ(s.shadow.offsetX, 3);
    EXPECT_DOUBLE_EQ(s.shadow.offsetY, -1);
    EXPECT_FALSE(s.text.has_value());
}

TEST(DrawingStream, GeometryTextKeepsItsLinesFontAndStyle)
{
    const drawtest::Bytes stream = drawing(1, {container(0xF004, {
        fsp(136, 1026, 0xA00),
        fopt({{0x00C0, 0, utf16("Power \r\nSteering\r\n\r\n"), true}, {0x00C3, 24u << 16},
              {0x00C5, 0, utf16("Arial Black"), true}, {0x00FF, 0x40304028}}),
        clientAnchor(0, 0, emu(100), emu(40)),
    })});
    const Drawing d = read(stream);
    ASSERT_EQ(d.pages.size(), 1u);
    ASSERT_EQ(d.pages[0].shapes.size(), 2u);
    const Shape &s = d.pages[0].shapes[1];
    ASSERT_TRUE(s.text.has_value());
    // The last line end makes no line; the empty line before it stays.
    EXPECT_EQ(s.text->text, "Power \nSteering\n");
    EXPECT_EQ(s.text->font, "Arial Black");
    EXPECT_DOUBLE_EQ(s.text->size, 24);
    EXPECT_TRUE(s.text->bold);   // used and set
    EXPECT_FALSE(s.text->italic); // used, not set
    EXPECT_FALSE(s.text->underline); // set but not used: the default
}

TEST(DrawingStream, GroupMembersArePlacedInTheGroupsBox)
{
    const drawtest::Bytes group = container(0xF003, {
        container(0xF004, {record(1, 0, 0xF009, rect(0, 0, 1000, 1000)), fsp(0, 1030, 0x201),
                           clientAnchor(0, 0, emu(100), emu(50))}),
        container(0xF004, {fsp(1, 1031, 0x202), record(0, 0, 0xF00F, rect(500, 500, 1000, 1000))}),
    });
    const Drawing d = read(drawing(1, {group}));
    ASSERT_EQ(d.pages.size(), 1u);
    ASSERT_EQ(d.pages[0].shapes.size(), 3u);
    const Shape &member = d.pages[0].shapes[2];
    EXPECT_EQ(member.depth, 1);
    ASSERT_TRUE(member.hasBounds);
    EXPECT_DOUBLE_EQ(member.bounds.left, emu(50));
    EXPECT_DOUBLE_EQ(member.bounds.top, emu(25));
    EXPECT_DOUBLE_EQ(member.bounds.right, emu(100));
    EXPECT_DOUBLE_EQ(member.bounds.bottom, emu(50));
}

TEST(DrawingStream, PictureStoreBackgroundAndPublishersFourBytes)
{
    drawtest::Bytes bse(36, 0);
    bse[0] = 5; // JPEG
    bse[20] = 0x72;
    bse[21] = 0x0B; // 2930 bytes
    bse[28] = 0x10; // at 16 in the delay stream
    const drawtest::Bytes dgg = container(0xF000, {container(0xF001, {record(2, 5, 0xF007, bse), record(2, 6, 0xF007, {})})});
    drawtest::Bytes dg = drawing(2, {});
    const drawtest::Bytes background = container(0xF004, {fsp(1, 2049, 0xC00), fopt({{0x0181, 0x0000FF00}})});
    // The background shape follows the patriarch group in the drawing.
    drawtest::Bytes body(dg.begin() + 8, dg.end());
    body.insert(body.end(), background.begin(), background.end());
    dg = record(0xF, 0, 0xF002, body);
    // Publisher writes four bytes of its own after each top-level container.
    const Drawing d = read(cat({dgg, {2, 0, 0, 0}, dg, {0, 0, 0, 0}}));
    ASSERT_EQ(d.blips.size(), 2u);
    EXPECT_EQ(d.blips[0].type, 5);
    EXPECT_EQ(d.blips[0].size, 2930u);
    EXPECT_EQ(d.blips[0].delayOffset, 16u);
    EXPECT_EQ(d.blips[1].size, 0u); // unreadable, but keeps its place
    ASSERT_EQ(d.pages.size(), 1u);
    ASSERT_TRUE(d.pages[0].background.has_value());
    EXPECT_EQ(d.pages[0].background->fill.colour.green(), 0xFFu);
}

TEST(DrawingStream, WrapModeDistancesPolygonAndPlace)
{
    drawtest::Bytes polygon;
    put16(polygon, 3);
    put16(polygon, 3);
    put16(polygon, 8);
    for (int32_t v : {0, 0, 21600, 0, 10800, 21600})
        put32(polygon, uint32_t(v));
    const Drawing d = read(drawing(1, {rectangle(1025, 0, 0, 100, 100, {
        {0x0085, 1}, {0x0383, 0, polygon}, {0x0384, uint32_t(emu(4))}, {0x0385, uint32_t(emu(5))},
        {0x0386, uint32_t(emu(6))}, {0x0387, uint32_t(emu(7))}, {0x03BF, 0x00200020}})}));
    ASSERT_EQ(d.pages.at(0).shapes.size(), 2u);
    const Wrap &w = d.pages[0].shapes[1].wrap;
    EXPECT_EQ(w.mode, 1);
    EXPECT_DOUBLE_EQ(w.left, 4);
    EXPECT_DOUBLE_EQ(w.top, 5);
    EXPECT_DOUBLE_EQ(w.right, 6);
    EXPECT_DOUBLE_EQ(w.bottom, 7);
    EXPECT_TRUE(w.behindText);
    ASSERT_EQ(w.polygon.size(), 3u);
    EXPECT_DOUBLE_EQ(w.polygon[2].first, 0.5);
    EXPECT_DOUBLE_EQ(w.polygon[2].second, 1);
}

TEST(DrawingStream, QuarterTurnedShapeHasItsSidesSwapped)
{
    // A shape turned by 90 degrees is stored with the turned box.
    const Drawing d = read(drawing(1, {rectangle(1025, 0, 0, 100, 40, {{0x0004, 90u << 16}})}));
    const Shape &s = d.pages.at(0).shapes.at(1);
    EXPECT_DOUBLE_EQ(s.rotation, 90);
    EXPECT_DOUBLE_EQ(s.bounds.width(), emu(40));
    EXPECT_DOUBLE_EQ(s.bounds.height(), emu(100));
    EXPECT_DOUBLE_EQ(s.bounds.left + s.bounds.right, emu(100));
}

TEST(DrawingStream, LaterTablesAnswerOnlyWhereTheyAreUsed)
{
    // The primary table leaves fLine unused; the tertiary one turns it off.
    const drawtest::Bytes stream = drawing(1, {container(0xF004, {
        fsp(1, 1025, 0xA00), fopt({{0x01FF, 0x00000008}, {0x01BF, 0x00100000}}),
        fopt({{0x01FF, 0x00080000}}, 0xF122), clientAnchor(0, 0, emu(10), emu(10))})});
    const Shape &s = read(stream).pages.at(0).shapes.at(1);
    EXPECT_FALSE(s.line.visible);
    EXPECT_FALSE(s.filled);
}

// Damaged streams: each case says what must still be read.
struct Damage {
    const char *name;
    std::function<drawtest::Bytes()> stream;
    std::function<void(const Drawing &)> check;
};

class DamagedStream : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedStream, YieldsWhatComesBeforeTheDamage)
{
    const drawtest::Bytes bytes = GetParam().stream();
    GetParam().check(read(bytes));
}

drawtest::Bytes goodShape()
{
    return rectangle(1025, 0, 0, 10, 10, {{0x0181, 0x000000FF}});
}

size_t shapes(const Drawing &d)
{
    size_t n = 0;
    for (const DrawingPage &p : d.pages)
        n += p.shapes.size();
    return n;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, DamagedStream,
    ::testing::Values(
        Damage {"DrawingLongerThanTheStream",
                [] { drawtest::Bytes b = drawing(1, {goodShape()}); b[4] = 0xFF; b[5] = 0xFF; b[6] = 0xFF; return b; },
                [](const Drawing &d) { EXPECT_TRUE(d.pages.empty()); }},
        Damage {"ShapeLongerThanItsGroup",
                [] {
                    drawtest::Bytes bad = container(0xF004, {fsp(1, 1026, 0xA00)});
                    bad[4] += 100; // claims 100 bytes more than its group holds
                    return cat({drawing(1, {goodShape(), bad}), drawing(2, {goodShape()})});
                },
                [](const Drawing &d) {
                    // The group stops at the bad shape; the next drawing is whole.
                    ASSERT_EQ(d.pages.size(), 2u);
                    ASSERT_EQ(d.pages[0].shapes.size(), 2u);
                    EXPECT_EQ(d.pages[0].shapes[1].fill.colour.red(), 0xFFu);
                    EXPECT_EQ(d.pages[1].shapes.size(), 2u);
                }},
        Damage {"TableWithMoreEntriesThanBytes",
                [] {
                    return drawing(1, {container(0xF004, {fsp(1, 1025, 0xA00),
                                                          fopt({{0x0181, 0x000000FF}, {0x01C0, 0x0000FF00}}, 0xF00B, 4000),
                                                          clientAnchor(0, 0, 10, 10)})});
                },
                [](const Drawing &d) {
                    const Shape &s = d.pages.at(0).shapes.at(1);
                    EXPECT_EQ(s.fill.colour.red(), 0xFFu);
                    EXPECT_EQ(s.line.colour.green(), 0xFFu);
                    EXPECT_TRUE(s.hasBounds);
                }},
        Damage {"ComplexPropertyLongerThanItsTable",
                [] {
                    drawtest::Bytes table = fopt({{0x0181, 0x000000FF}, {0x00C0, 0, utf16("Hello"), true}, {0x01C0, 0x0000FF00}});
                    table[8 + 6 + 2] = 0xF0; // the text's length: 0xFFFFFFF0 bytes
                    table[8 + 6 + 3] = 0xFF;
                    table[8 + 6 + 4] = 0xFF;
                    table[8 + 6 + 5] = 0xFF;
                    return drawing(1, {container(0xF004, {fsp(136, 1025, 0xA00), table, clientAnchor(0, 0, 10, 10)})});
                },
                [](const Drawing &d) {
                    const Shape &s = d.pages.at(0).shapes.at(1);
                    EXPECT_EQ(s.fill.colour.red(), 0xFFu); // before the damage
                    EXPECT_FALSE(s.text.has_value());      // the damaged text is lost
                    EXPECT_EQ(s.line.colour.raw, 0u);      // and what follows it: the default
                }},
        Damage {"ArrayCountingMoreElementsThanItHolds",
                [] {
                    drawtest::Bytes polygon;
                    put16(polygon, 60000);
                    put16(polygon, 60000);
                    put16(polygon, 0xFFF0);
                    for (int v : {0, 0, 100, 100})
                        put16(polygon, uint32_t(v));
                    return drawing(1, {rectangle(1025, 0, 0, 10, 10, {{0x0383, 0, polygon}})});
                },
                [](const Drawing &d) { EXPECT_EQ(d.pages.at(0).shapes.at(1).wrap.polygon.size(), 2u); }},
        Damage {"GroupsNestedFarTooDeep",
                [] {
                    drawtest::Bytes inner = goodShape();
                    for (int i = 0; i < 500; ++i)
                        inner = container(0xF003, {goodShape(), inner});
                    return drawing(1, {inner});
                },
                [](const Drawing &d) {
                    ASSERT_EQ(d.pages.size(), 1u);
                    EXPECT_GT(shapes(d), 10u);
                    EXPECT_LT(shapes(d), 40u); // the nesting limit, not the 500 levels
                }},
        Damage {"RecordOfNoOfficeDrawingType",
                [] { return cat({record(0, 0, 0x1234, {1, 2, 3, 4}), drawing(1, {goodShape()})}); },
                [](const Drawing &d) { EXPECT_TRUE(d.pages.empty()); }},
        Damage {"RandomBytes",
                [] {
                    std::mt19937 gen(19);
                    drawtest::Bytes b(4096);
                    for (auto &c : b)
                        c = static_cast<unsigned char>(gen());
                    return b;
                },
                [](const Drawing &d) { EXPECT_LE(shapes(d), 4096u / 8); }},
        Damage {"Empty", [] { return drawtest::Bytes {}; }, [](const Drawing &d) { EXPECT_TRUE(d.pages.empty()); }}),
    [](const ::testing::TestParamInfo<Damage> &i) { return std::string(i.param.name); });

TEST(DamagedStream, EveryCutOfAGoodStreamReadsWithoutHarm)
{
    const drawtest::Bytes full = cat({drawing(1, {goodShape(), container(0xF004, {
        fsp(136, 1026, 0xA00), fopt({{0x00C0, 0, utf16("Cut"), true}, {0x00C5, 0, utf16("Arial"), true}}),
        clientAnchor(0, 0, 10, 10), clientData(7)})}), {1, 0, 0, 0}, drawing(2, {goodShape()})});
    const size_t whole = shapes(read(full));
    EXPECT_EQ(whole, 5u);
    for (size_t n = 0; n < full.size(); ++n) {
        const drawtest::Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_LE(shapes(read(cut)), whole) << n;
    }
}

// ---- joining the drawing to the library's calls ----

librevenge::RVNGPropertyList strokeStyle(const char *fill = "none")
{
    librevenge::RVNGPropertyList p;
    p.insert("draw:fill", fill);
    p.insert("draw:stroke", "solid");
    p.insert("svg:stroke-color", "#d8d8d8");
    return p;
}

// A path of two parallel lines, as the library gives WordArt: box in points.
DrawCall guide(double x, double y, double w, double h)
{
    librevenge::RVNGPropertyListVector d;
    const std::pair<const char *, std::pair<double, double>> steps[] = {
        {"M", {x, y}}, {"L", {x + w, y}}, {"M", {x, y + h}}, {"L", {x + w, y + h}}};
    for (auto [action, pt] : steps) {
        librevenge::RVNGPropertyList s;
        s.insert("librevenge:path-action", action);
        s.insert("svg:x", pt.first, librevenge::RVNG_POINT);
        s.insert("svg:y", pt.second, librevenge::RVNG_POINT);
        d.append(s);
    }
    librevenge::RVNGPropertyList p;
    p.insert("svg:d", d);
    return {Op::Path, p, {}};
}

DrawCall ellipse(double x, double y, double w, double h)
{
    librevenge::RVNGPropertyList p;
    p.insert("svg:cx", x + w / 2, librevenge::RVNG_POINT);
    p.insert("svg:cy", y + h / 2, librevenge::RVNG_POINT);
    p.insert("svg:rx", w / 2, librevenge::RVNG_POINT);
    p.insert("svg:ry", h / 2, librevenge::RVNG_POINT);
    return {Op::Ellipse, p, {}};
}

DrawCall rectangleCall(double x, double y, double w, double h)
{
    librevenge::RVNGPropertyList p;
    p.insert("svg:x", x, librevenge::RVNG_POINT);
    p.insert("svg:y", y, librevenge::RVNG_POINT);
    p.insert("svg:width", w, librevenge::RVNG_POINT);
    p.insert("svg:height", h, librevenge::RVNG_POINT);
    return {Op::Rectangle, p, {}};
}

RecordedPage letterPage(std::vector<DrawCall> calls)
{
    RecordedPage pg;
    pg.props.insert("svg:width", 8.5);
    pg.props.insert("svg:height", 11.0);
    pg.calls = std::move(calls);
    return pg;
}

// A WordArt shape; (x, y) in points from the page's top left on a letter page.
drawtest::Bytes wordArt(uint32_t id, const std::string &text, double x, double y, double w, double h,
                        std::vector<Prop> more = {})
{
    std::vector<Prop> props = {{0x00C0, 0, utf16(text), true}, {0x00FF, 0x40004000}};
    props.insert(props.end(), more.begin(), more.end());
    return container(0xF004, {fsp(136, id, 0xA00), fopt(props),
                              clientAnchor(emu(x - 306), emu(y - 396), emu(x + w - 306), emu(y + h - 396))});
}

drawtest::Bytes shapeAt(uint16_t kind, uint32_t id, double x, double y, double w, double h, std::vector<Prop> props)
{
    return container(0xF004, {fsp(kind, id, 0xA00), fopt(props),
                              clientAnchor(emu(x - 306), emu(y - 396), emu(x + w - 306), emu(y + h - 396))});
}

TEST(Matching, WordArtTakesThePlaceOfItsGuide)
{
    Recording rec;
    rec.pages.push_back(letterPage({{Op::SetStyle, strokeStyle(), {}}, guide(100, 100, 200, 30)}));
    complete(rec, read(drawing(1, {wordArt(1025, "Coolant\r\n", 100, 100, 200, 30)})));
    const std::vector<DrawCall> &calls = rec.pages[0].calls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].op, Op::WordArt);
    EXPECT_EQ(calls[1].text, "Coolant");
    EXPECT_DOUBLE_EQ(props::length(calls[1].props, "svg:x"), 100);
    EXPECT_DOUBLE_EQ(props::length(calls[1].props, "svg:height"), 30);
}

TEST(Matching, WordArtWithoutAGuideIsAddedAfterTheShapeBeforeIt)
{
    Recording rec;
    rec.pages.push_back(letterPage({{Op::SetStyle, strokeStyle("solid"), {}}, rectangleCall(50, 50, 100, 100),
                                    {Op::SetStyle, strokeStyle("solid"), {}}, rectangleCall(400, 400, 50, 50)}));
    complete(rec, read(drawing(1, {shapeAt(1, 1025, 50, 50, 100, 100, {{0x0181, 0xFF}}),
                                   wordArt(1026, "Title", 200, 200, 100, 20),
                                   shapeAt(1, 1027, 400, 400, 50, 50, {{0x0181, 0xFF}})})));
    const std::vector<DrawCall> &calls = rec.pages[0].calls;
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[2].op, Op::WordArt);
    EXPECT_EQ(calls[2].text, "Title");
    EXPECT_EQ(calls[4].op, Op::Rectangle);
}

TEST(Matching, PresetsTheLibraryCannotDrawAreDrawnInTheirPlace)
{
    // libmspub has no geometry for the arrow and wedge callouts and draws
    // nothing for them. A right arrow callout, its box to the middle
    // (adjustValue 10800), its head from three quarters (adjust3Value
    // 16200), and a wedge callout (speech bubble) whose tail points down
    // and left of it (the default tip), both in red; a rectangle after
    // them stays in front.
    const std::vector<Prop> red = {{0x0181, 0x0000FF}, {0x01BF, 0x00100010}, {0x01FF, 0x00080000}};
    std::vector<Prop> arrow = red;
    arrow.push_back({0x0147, 10800});
    arrow.push_back({0x0149, 16200});
    Recording rec;
    rec.pages.push_back(letterPage({{Op::SetStyle, strokeStyle("solid"), {}}, rectangleCall(400, 600, 50, 50)}));
    complete(rec, read(drawing(1, {shapeAt(78, 1025, 100, 300, 200, 100, arrow),
                                   shapeAt(61, 1026, 100, 500, 100, 50, red),
                                   shapeAt(1, 1027, 400, 600, 50, 50, {{0x0181, 0xFF}})})));
    const std::vector<DrawCall> &calls = rec.pages[0].calls;
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls.back().op, Op::Rectangle); // drawn last, over them, as the drawing orders it
    int paths = 0;
    for (const DrawCall &c : calls)
        paths += c.op == Op::Path;
    EXPECT_EQ(paths, 2);

    pstest::TempDir dir;
    const std::string ps = dir.file("presets.ps");
    ASSERT_TRUE(pstest::writePages(rec, {0}, ps));
    cairo_surface_t *img = pstest::renderPage(ps, 1, 72, dir.path());
    ASSERT_NE(img, nullptr);
    auto isRed = [&](int x, int y) {
        const pstest::Rgb p = pstest::pixel(img, x, y);
        return p.r > 200 && p.g < 60 && p.b < 60;
    };
    EXPECT_TRUE(isRed(150, 310));  // the box, full height
    EXPECT_TRUE(isRed(225, 350));  // the shaft
    EXPECT_FALSE(isRed(225, 310)); // above the shaft, beside the box
    EXPECT_TRUE(isRed(255, 332));  // the head, wider than the shaft (from y 337.5)
    EXPECT_TRUE(isRed(292, 350));  // near its tip
    EXPECT_FALSE(isRed(305, 350)); // past the tip
    EXPECT_FALSE(isRed(292, 310)); // beside the tip
    // The bubble, and its tail below its left half down to the tip
    // (1350, 25920 of 21600: x 106 pt, y 560 pt).
    EXPECT_TRUE(isRed(150, 525));
    EXPECT_TRUE(isRed(130, 552));
    EXPECT_FALSE(isRed(170, 552)); // below the right half: no tail
    cairo_surface_destroy(img);
}

TEST(Matching, FilledShapeWithoutAStoredColourGetsTheDefaultWhite)
{
    Recording rec;
    rec.pages.push_back(letterPage({{Op::SetStyle, strokeStyle(), {}}, ellipse(100, 100, 80, 60),
                                    {Op::SetStyle, strokeStyle(), {}}, ellipse(300, 100, 80, 60)}));
    complete(rec, read(drawing(1, {shapeAt(3, 1025, 100, 100, 80, 60, {{0x01BF, 0x00100010}}),
                                   shapeAt(3, 1026, 300, 100, 80, 60, {{0x01BF, 0x00100000}})})));
    const std::vector<DrawCall> &calls = rec.pages[0].calls;
    EXPECT_EQ(props::string(calls[0].props, "draw:fill"), "solid");
    EXPECT_EQ(props::string(calls[0].props, "draw:fill-color"), "#ffffff");
    EXPECT_EQ(props::string(calls[2].props, "draw:fill"), "none"); // fFilled off: stays unfilled
}

TEST(Matching, CropOfAPictureReachesTheFillOfItsFrame)
{
    librevenge::RVNGPropertyList picture;
    picture.insert("draw:fill", "bitmap");
    picture.insert("style:repeat", "stretch");
    Recording rec;
    rec.pages.push_back(letterPage({{Op::SetStyle, picture, {}}, rectangleCall(100, 100, 200, 100),
                                    {Op::SetStyle, picture, {}}, rectangleCall(100, 300, 200, 100)}));
    // cropFromTop a quarter, cropFromRight a tenth; the second picture is whole.
    complete(rec, read(drawing(1, {shapeAt(75, 1025, 100, 100, 200, 100, {{0x0100, 0x4000}, {0x0103, 6554}}),
                                   shapeAt(75, 1026, 100, 300, 200, 100, {})})));
    const std::vector<DrawCall> &calls = rec.pages[0].calls;
    EXPECT_DOUBLE_EQ(props::number(calls[0].props, "tessal:crop-top"), 0.25);
    EXPECT_NEAR(props::number(calls[0].props, "tessal:crop-right"), 0.1, 1e-4);
    EXPECT_DOUBLE_EQ(props::number(calls[0].props, "tessal:crop-left"), 0);
    EXPECT_FALSE(props::has(calls[2].props, "tessal:crop-top"));
}

TEST(Matching, TextureScaleReachesTheTiledFillOfItsShapeAndOfThePageBackground)
{
    librevenge::RVNGPropertyList texture;
    texture.insert("draw:fill", "bitmap");
    texture.insert("draw:fill-image-ref-point", "top-left");
    Recording rec;
    // The page's background over the whole Letter page, then a textured shape.
    rec.pages.push_back(letterPage({{Op::SetStyle, texture, {}}, rectangleCall(0, 0, 612, 792),
                                    {Op::SetStyle, texture, {}}, rectangleCall(100, 100, 200, 100),
                                    {Op::SetStyle, texture, {}}, rectangleCall(100, 300, 200, 100)}));
    // fillType texture; scales 0.5 x 0.25, and 2 x 2 for the background,
    // which lies in a drawing of its own that pairs with no page.
    Drawing d = read(cat({drawing(1, {shapeAt(1, 1025, 100, 100, 200, 100, {{0x0180, 2}, {0x08C4, 0x8000}, {0x08C5, 0x4000}}),
                                      shapeAt(1, 1026, 100, 300, 200, 100, {{0x0180, 2}})}),
                          drawing(3, {shapeAt(1, 3074, 0, 0, 612, 792, {{0x0180, 2}, {0x08C4, 0x20000}, {0x08C5, 0x20000}})})}));
    complete(rec, d);
    const std::vector<DrawCall> &calls = rec.pages[0].calls;
    EXPECT_DOUBLE_EQ(props::number(calls[0].props, "tessal:tile-scale-x"), 2);
    EXPECT_DOUBLE_EQ(props::number(calls[0].props, "tessal:tile-scale-y"), 2);
    EXPECT_DOUBLE_EQ(props::number(calls[2].props, "tessal:tile-scale-x"), 0.5);
    EXPECT_DOUBLE_EQ(props::number(calls[2].props, "tessal:tile-scale-y"), 0.25);
    EXPECT_FALSE(props::has(calls[4].props, "tessal:tile-scale-x")); // no scale stored: a pixel to a point
}

// [MS-ODRAW] 2.3.4: wzName 0x0380 and wzDescription 0x0381, UTF-16 with a
// NUL, as complex properties.
std::vector<Prop> names(const std::u16string &name, const std::u16string &description)
{
    std::vector<Prop> out;
    for (auto [id, text] : {std::pair{uint16_t(0x0380), name}, std::pair{uint16_t(0x0381), description}}) {
        if (text.empty())
            continue;
        drawtest::Bytes data;
        for (char16_t c : text + u'\0') {
            data.push_back(static_cast<unsigned char>(c & 0xFF));
            data.push_back(static_cast<unsigned char>(c >> 8));
        }
        out.push_back({id, 0, data});
    }
    return out;
}

// The author's name and alternative text of a shape reach the call that
// draws it; a blank description is none.
TEST(Matching, NameAndAlternativeTextReachTheirCall)
{
    librevenge::RVNGPropertyList picture;
    picture.insert("draw:fill", "bitmap");
    Recording rec;
    rec.pages.push_back(letterPage({{Op::SetStyle, picture, {}}, rectangleCall(100, 100, 200, 100),
                                    {Op::SetStyle, picture, {}}, rectangleCall(100, 300, 200, 100)}));
    complete(rec, read(drawing(1, {shapeAt(75, 1025, 100, 100, 200, 100, names(u"Picture 3", u"A fox (r\u00e9d) \\ ) pdfmark")),
                                   shapeAt(75, 1026, 100, 300, 200, 100, names(u"Picture 4", u"  \r\n"))})));
    const std::vector<DrawCall> &calls = rec.pages[0].calls;
    EXPECT_EQ(props::string(calls[1].props, "tessal:name"), "Picture 3");
    EXPECT_EQ(props::string(calls[1].props, "tessal:alt"), "A fox (r\u00e9d) \\ ) pdfmark");
    EXPECT_EQ(props::string(calls[3].props, "tessal:name"), "Picture 4");
    EXPECT_FALSE(props::has(calls[3].props, "tessal:alt"));
}

TEST(Matching, SchemeColoursResolveToWhatTheLibraryReportsForTheirIndex)
{
    librevenge::RVNGPropertyList blue = strokeStyle("solid");
    blue.insert("draw:fill-color", "#5b9bd5");
    Recording rec;
    rec.pages.push_back(letterPage({{Op::SetStyle, blue, {}}, rectangleCall(50, 50, 300, 500),
                                    {Op::SetStyle, strokeStyle(), {}}, guide(100, 100, 200, 30)}));
    complete(rec, read(drawing(1, {shapeAt(1, 1025, 50, 50, 300, 500, {{0x0181, 0x08000001}}),
                                   wordArt(1026, "Blue", 100, 100, 200, 30, {{0x0181, 0x08000001}})})));
    const DrawCall &art = rec.pages[0].calls[3];
    ASSERT_EQ(art.op, Op::WordArt);
    EXPECT_EQ(props::string(art.props, "draw:fill-color"), "#5b9bd5");
}

TEST(Matching, PagesPairWithTheirDrawingsByGeometryAndGetTheirWrapData)
{
    Recording rec;
    rec.pages.push_back(letterPage({{Op::SetStyle, strokeStyle("solid"), {}}, rectangleCall(10, 10, 100, 100)}));
    rec.pages.push_back(letterPage({{Op::SetStyle, strokeStyle("solid"), {}}, rectangleCall(200, 300, 50, 40)}));
    // The drawings come in the other order, as Publisher may store them.
    complete(rec, read(cat({drawing(2, {shapeAt(1, 2049, 200, 300, 50, 40, {{0x0181, 0xFF}, {0x0384, uint32_t(emu(3))}})}),
                            drawing(1, {shapeAt(1, 1025, 10, 10, 100, 100, {{0x0181, 0xFF}, {0x0085, 3}})})})));
    ASSERT_EQ(rec.pages[0].wraps.size(), 1u);
    EXPECT_DOUBLE_EQ(rec.pages[0].wraps[0].width, 100);
    EXPECT_EQ(rec.pages[0].wraps[0].mode, 3);
    ASSERT_EQ(rec.pages[1].wraps.size(), 1u);
    EXPECT_DOUBLE_EQ(rec.pages[1].wraps[0].x, 200);
    EXPECT_DOUBLE_EQ(rec.pages[1].wraps[0].left, 3);
}

TEST(Matching, ADrawingHoldingTwoPagesShapesCompletesEachPageWithItsOwn)
{
    // Publisher 2010 may keep several pages' shapes in one drawing.
    Recording rec;
    rec.pages.push_back(letterPage({{Op::SetStyle, strokeStyle(), {}}, ellipse(100, 100, 80, 60),
                                    {Op::SetStyle, strokeStyle(), {}}, ellipse(100, 300, 80, 60)}));
    rec.pages.push_back(letterPage({{Op::SetStyle, strokeStyle(), {}}, ellipse(300, 400, 80, 60),
                                    {Op::SetStyle, strokeStyle(), {}}, ellipse(300, 600, 80, 60)}));
    const std::vector<Prop> white = {{0x01BF, 0x00100010}};
    complete(rec, read(drawing(1, {shapeAt(3, 1025, 100, 100, 80, 60, white), shapeAt(3, 1026, 100, 300, 80, 60, white),
                                   wordArt(1027, "Nowhere", 200, 200, 100, 20),
                                   shapeAt(3, 1028, 300, 400, 80, 60, white), shapeAt(3, 1029, 300, 600, 80, 60, white)})));
    for (const RecordedPage &page : rec.pages) {
        ASSERT_EQ(page.calls.size(), 4u); // no WordArt: it pairs with no page
        EXPECT_EQ(props::string(page.calls[0].props, "draw:fill"), "solid");
        EXPECT_EQ(props::string(page.calls[2].props, "draw:fill"), "solid");
        ASSERT_EQ(page.wraps.size(), 2u);
    }
    EXPECT_DOUBLE_EQ(rec.pages[0].wraps[0].x, 100);
    EXPECT_DOUBLE_EQ(rec.pages[1].wraps[0].x, 300);
}

TEST(Matching, NothingPairsWithAForeignDrawing)
{
    Recording rec;
    rec.pages.push_back(letterPage({{Op::SetStyle, strokeStyle(), {}}, guide(100, 100, 200, 30)}));
    const Recording before = rec;
    complete(rec, read(drawing(1, {wordArt(1025, "Elsewhere", 400, 600, 100, 30)})));
    ASSERT_EQ(rec.pages[0].calls.size(), before.pages[0].calls.size());
    EXPECT_EQ(rec.pages[0].calls[1].op, Op::Path);
    EXPECT_TRUE(rec.pages[0].wraps.empty());
}

} // namespace
