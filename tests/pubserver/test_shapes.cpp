// Paths as libmspub gives them: the guide lines of WordArt whose text it
// does not read are left out; other line paths are drawn.

#include "PsHelpers.h"
#include "pubserver/Shapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pubserver;
using Op = DrawCall::Op;

namespace {

struct Step {
    const char *action;
    double x, y; // inches
};

librevenge::RVNGPropertyListVector pathData(const std::vector<Step> &steps)
{
    librevenge::RVNGPropertyListVector d;
    for (const Step &s : steps) {
        librevenge::RVNGPropertyList p;
        p.insert("librevenge:path-action", s.action);
        p.insert("svg:x", s.x);
        p.insert("svg:y", s.y);
        d.append(p);
    }
    return d;
}

struct GuideCase {
    const char *name;
    std::vector<Step> steps;
    bool guide;
};

class WordArtGuide : public ::testing::TestWithParam<GuideCase> {};

TEST_P(WordArtGuide, OnlyTwoParallelLinesOfOneLengthAreAGuide)
{
    EXPECT_EQ(isWordArtGuide(pathData(GetParam().steps)), GetParam().guide);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WordArtGuide,
    ::testing::Values(
        GuideCase {"TopAndBottomOfText", {{"M", 1, 1}, {"L", 3, 1}, {"M", 1, 1.5}, {"L", 3, 1.5}}, true},
        GuideCase {"LinesOfOtherLengths", {{"M", 1, 1}, {"L", 3, 1}, {"M", 1, 1.5}, {"L", 2.5, 1.5}}, false},
        GuideCase {"SlantedLines", {{"M", 1, 1}, {"L", 3, 1.2}, {"M", 1, 1.5}, {"L", 3, 1.7}}, false},
        GuideCase {"OneLineTwice", {{"M", 1, 1}, {"L", 3, 1}, {"M", 1, 1}, {"L", 3, 1}}, false},
        GuideCase {"SingleLine", {{"M", 1, 1}, {"L", 3, 1}}, false},
        GuideCase {"ClosedOutline", {{"M", 1, 1}, {"L", 3, 1}, {"L", 3, 1.5}, {"L", 1, 1.5}}, false}),
    [](const ::testing::TestParamInfo<GuideCase> &i) { return std::string(i.param.name); });

TEST(WordArtGuideOnPage, GuideIsLeftOutAndALineIsDrawn)
{
    librevenge::RVNGPropertyList style;
    style.insert("draw:fill", "none");
    style.insert("draw:stroke", "solid");
    style.insert("svg:stroke-color", "#000000");
    style.insert("svg:stroke-width", 4.0 / 72);
    librevenge::RVNGPropertyList guide, line;
    guide.insert("svg:d", pathData({{"M", 0.5, 0.5}, {"L", 2.5, 0.5}, {"M", 0.5, 1}, {"L", 2.5, 1}}));
    line.insert("svg:d", pathData({{"M", 0.5, 2}, {"L", 2.5, 2}}));
    Recording rec;
    RecordedPage pg;
    pg.props.insert("svg:width", 3.0);
    pg.props.insert("svg:height", 3.0);
    pg.calls = {{Op::SetStyle, style, {}}, {Op::Path, guide, {}}, {Op::Path, line, {}}};
    rec.pages.push_back(pg);

    pstest::TempDir dir;
    const std::string ps = dir.file("out.ps");
    const auto written = pstest::writePages(rec, {0}, ps);
    ASSERT_TRUE(written) << written.error();
    cairo_surface_t *img = pstest::renderPage(ps, 1, 72, dir.path());
    ASSERT_NE(img, nullptr);
    EXPECT_GT(pstest::pixel(img, 108, 36).r, 200);  // where the guide's top line would be
    EXPECT_GT(pstest::pixel(img, 108, 72).r, 200);  // and its bottom line
    EXPECT_LT(pstest::pixel(img, 108, 144).r, 60);  // the plain line is there
    cairo_surface_destroy(img);
}

} // namespace
