// Metafile pictures: enhanced metafiles drawn as vectors, and the texts of
// the metafiles' SVG lifted out so that they stay text in the output.

#include "PsHelpers.h"
#include "pubserver/Metafile.h"
#include "pubserver/SvgText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace pubserver;
using Op = DrawCall::Op;

namespace {

// An enhanced metafile of 200 x 100 device units: a red rectangle on the
// left half and the word `word` in black on the right half.
std::string redBoxAndWordEmf(const std::u16string &word)
{
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>(v >> 8));
    };
    uint32_t records = 0;
    auto begin = [&](uint32_t type, uint32_t size) {
        ++records;
        u32(type);
        u32(size);
    };
    begin(1, 88); // EMR_HEADER
    for (uint32_t v : {0u, 0u, 199u, 99u})
        u32(v); // bounds
    for (uint32_t v : {0u, 0u, 5292u, 2646u})
        u32(v);        // frame in 0.01 mm, 96 units per inch
    u32(0x464D4520);   // " EMF"
    u32(0x10000);      // version
    u32(0);            // bytes, set below
    u32(0);            // records, set below
    u16(3);            // handles
    u16(0);
    u32(0);            // description
    u32(0);
    u32(0);            // palette entries
    for (uint32_t v : {1024u, 768u, 271u, 203u})
        u32(v);        // device in pixels and millimetres
    begin(39, 24); // EMR_CREATEBRUSHINDIRECT
    u32(1);
    u32(0);           // solid
    u32(0x000000ff);  // red
    u32(0);
    begin(37, 12); // EMR_SELECTOBJECT
    u32(1);
    begin(43, 24); // EMR_RECTANGLE
    for (uint32_t v : {0u, 0u, 100u, 100u})
        u32(v);
    begin(82, 104); // EMR_EXTCREATEFONTINDIRECTW
    u32(2);
    u32(static_cast<uint32_t>(-30)); // height: 30 units of character height
    for (int i = 0; i < 3; ++i)
        u32(0);
    u32(400); // weight
    u32(0);   // italic, underline, strike-out, charset
    u32(0);   // precisions, quality, pitch
    const std::u16string face = u"Liberation Sans";
    for (int i = 0; i < 32; ++i)
        u16(i < static_cast<int>(face.size()) ? face[static_cast<size_t>(i)] : 0);
    begin(37, 12);
    u32(2);
    begin(18, 12); // EMR_SETBKMODE transparent
    u32(1);
    begin(24, 12); // EMR_SETTEXTCOLOR black
    u32(0);
    const uint32_t chars = static_cast<uint32_t>(word.size());
    const uint32_t textBytes = (chars * 2 + 3) / 4 * 4;
    begin(84, 76 + textBytes + 4 * chars); // EMR_EXTTEXTOUTW
    for (uint32_t v : {0u, 0u, 0u, 0u})
        u32(v);
    u32(1);          // compatible graphics mode
    u32(0);          // x and y scales (floats 0)
    u32(0);
    u32(110);        // reference point
    u32(40);
    u32(chars);
    u32(76);         // string offset
    u32(0);          // options
    for (uint32_t v : {0u, 0u, 0u, 0u})
        u32(v);
    u32(76 + textBytes); // advances offset
    for (char16_t c : word)
        u16(c);
    while (out.size() % 4)
        out.push_back(0);
    for (uint32_t i = 0; i < chars; ++i)
        u32(16);
    begin(14, 20); // EMR_EOF
    u32(0);
    u32(16);
    u32(20);
    const uint32_t total = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) {
        out[48 + i] = static_cast<char>((total >> (8 * i)) & 0xff);
        out[52 + i] = static_cast<char>((records >> (8 * i)) & 0xff);
    }
    return out;
}

TEST(Metafile, EnhancedMetafileIsDrawnWithItsTextAsText)
{
    const std::string emf = redBoxAndWordEmf(u"metafileword");
    ASSERT_TRUE(isEmf(reinterpret_cast<const unsigned char *>(emf.data()), emf.size()));
    librevenge::RVNGPropertyList pic;
    pic.insert("svg:x", 0.5);
    pic.insert("svg:y", 0.5);
    pic.insert("svg:width", 4.0);
    pic.insert("svg:height", 2.0);
    pic.insert("librevenge:mime-type", "image/emf");
    pic.insert("office:binary-data", librevenge::RVNGBinaryData(reinterpret_cast<const unsigned char *>(emf.data()), emf.size()));
    Recording rec;
    RecordedPage pg;
    pg.props.insert("svg:width", 5.0);
    pg.props.insert("svg:height", 3.0);
    pg.calls = {{Op::GraphicObject, pic, {}}};
    rec.pages.push_back(pg);

    pstest::TempDir dir;
    const std::string ps = dir.file("out.ps");
    const auto written = pstest::writePages(rec, {0}, ps);
    ASSERT_TRUE(written) << written.error();
    cairo_surface_t *img = pstest::renderPage(ps, 1, 72, dir.path());
    ASSERT_NE(img, nullptr);
    const pstest::Rgb box = pstest::pixel(img, 100, 108); // middle of the red half
    EXPECT_GT(box.r, 200);
    EXPECT_LT(box.g, 60);
    const pstest::Rgb outside = pstest::pixel(img, 20, 20);
    EXPECT_GT(outside.g, 200);
    cairo_surface_destroy(img);
    EXPECT_NE(pstest::extractText(ps, dir.path()).find("metafileword"), std::string::npos);
}

struct LiftCase {
    const char *name;
    const char *svg;
    const char *content; // the one text expected, or nullptr for none
    double x, y;         // where its start lands in the SVG's user space
    double size;
};

class Lift : public ::testing::TestWithParam<LiftCase> {};

TEST_P(Lift, TextLeavesTheSvgWithItsPlace)
{
    const LiftCase &c = GetParam();
    std::string svg = c.svg;
    const std::vector<SvgText> texts = liftSvgTexts(svg);
    if (!c.content) {
        EXPECT_TRUE(texts.empty());
        EXPECT_EQ(svg, c.svg); // left for librsvg to draw
        return;
    }
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].content, c.content);
    EXPECT_EQ(svg.find("text"), std::string::npos) << svg;
    EXPECT_NE(svg.find("rect/>"), std::string::npos) << svg; // the rest stays
    double x = texts[0].x, y = texts[0].y;
    cairo_matrix_transform_point(&texts[0].transform, &x, &y);
    EXPECT_NEAR(x, c.x, 1e-6);
    EXPECT_NEAR(y, c.y, 1e-6);
    EXPECT_NEAR(texts[0].size, c.size, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Svg, Lift,
    ::testing::Values(
        LiftCase {"NestedGroupsCdata",
                  "<svg:svg width=\"10\" height=\"10\"><svg:g transform=\"translate(-1, -20)\">"
                  "<svg:g transform=\"matrix(0.5 0 0 0.5 4 0)\"><svg:rect/><svg:text x=\"10\" y=\"40\" "
                  "font-size=\"11\"><![CDATA[a</b> & c]]></svg:text></svg:g></svg:g></svg:svg>",
                  "a</b> & c", 8, 0, 11},
        LiftCase {"EntitiesStyleAndOwnTransform",
                  "<svg width=\"10\" height=\"10\"><rect/><g transform=\"scale(2)\"></g>"
                  "<text x=\"1\" y=\"2\" transform=\"translate(3 4)\" style=\"font-size:7px;fill:#ff0000\">"
                  "R&amp;D &#233;t&#xE9;</text></svg>",
                  "R&D \u00e9t\u00e9", 4, 6, 7},
        LiftCase {"ViewBoxLeavesTextToLibrsvg",
                  "<svg viewBox=\"0 0 5 5\" width=\"10\" height=\"10\"><rect/><text x=\"1\" y=\"2\">kept</text></svg>",
                  nullptr, 0, 0, 0}),
    [](const ::testing::TestParamInfo<LiftCase> &i) { return std::string(i.param.name); });

} // namespace
