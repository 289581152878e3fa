// WordArt as drawn: lines placed in the box as Publisher places them, the
// words as text once (shadow and outline are shapes); and the sample card,
// whose WordArt the reading library does not report at all.

#include "PsHelpers.h"
#include "pubserver/DocumentLoader.h"
#include "pubserver/officeart/WordArt.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using namespace pubserver;
using Op = DrawCall::Op;

namespace {

// A WordArt call in a box of points, black fill and a grey shadow.
DrawCall wordArtCall(const std::string &text, double x, double y, double w, double h)
{
    librevenge::RVNGPropertyList p;
    p.insert("svg:x", x, librevenge::RVNG_POINT);
    p.insert("svg:y", y, librevenge::RVNG_POINT);
    p.insert("svg:width", w, librevenge::RVNG_POINT);
    p.insert("svg:height", h, librevenge::RVNG_POINT);
    p.insert("style:font-name", "Liberation Sans");
    p.insert("fo:font-weight", "bold");
    p.insert("draw:fill", "solid");
    p.insert("draw:fill-color", "#000000");
    p.insert("draw:stroke", "none");
    p.insert("draw:shadow", "visible");
    p.insert("draw:shadow-color", "#808080");
    p.insert("draw:shadow-offset-x", 3.0, librevenge::RVNG_POINT);
    p.insert("draw:shadow-offset-y", 3.0, librevenge::RVNG_POINT);
    return {Op::WordArt, p, text};
}

Recording onePage(std::vector<DrawCall> calls)
{
    Recording rec;
    RecordedPage pg;
    pg.props.insert("svg:width", 5.0);
    pg.props.insert("svg:height", 3.0);
    pg.calls = std::move(calls);
    rec.pages.push_back(pg);
    return rec;
}

bool dark(cairo_surface_t *img, int x, int y)
{
    const pstest::Rgb c = pstest::pixel(img, x, y);
    return c.r < 80 && c.g < 80 && c.b < 80;
}

// The first and last column (or row, `rows`) of the band x0..x1, y0..y1
// that holds black ink; -1 when none does.
std::pair<int, int> inkExtent(cairo_surface_t *img, int x0, int x1, int y0, int y1, bool rows = false)
{
    int first = -1, last = -1;
    const int a0 = rows ? y0 : x0, a1 = rows ? y1 : x1, b0 = rows ? x0 : y0, b1 = rows ? x1 : y1;
    for (int a = a0; a < a1; ++a)
        for (int b = b0; b < b1; ++b)
            if (rows ? dark(img, b, a) : dark(img, a, b)) {
                if (first < 0)
                    first = a;
                last = a;
                break;
            }
    return {first, last};
}

TEST(WordArt, BlockFillsTheBoxLinesCentredAndWordsAreTextOnce)
{
    // Box 200 x 100 points at (50, 50): two lines, the wider one fills the width.
    const Recording rec = onePage({wordArtCall("WIDE WORD\nI", 50, 50, 200, 100)});
    pstest::TempDir dir;
    const std::string ps = dir.file("art.ps");
    {
        const auto written = pstest::writePages(rec, {0}, ps);
        ASSERT_TRUE(written) << written.error();
    }
    cairo_surface_t *img = pstest::renderPage(ps, 1, 72, dir.path());
    ASSERT_NE(img, nullptr);
    const auto [wideFirst, wideLast] = inkExtent(img, 40, 260, 50, 85);
    EXPECT_NEAR(wideFirst, 50, 4);
    EXPECT_NEAR(wideLast, 250, 4);
    // The "I" is centred under it and far narrower.
    const auto [iFirst, iLast] = inkExtent(img, 40, 260, 115, 150);
    ASSERT_GE(iFirst, 0);
    EXPECT_NEAR((iFirst + iLast) / 2.0, 150, 4);
    EXPECT_LT(iLast - iFirst, 40);
    // The ink of the block reaches the box's top and bottom, not beyond.
    const auto [top, bottom] = inkExtent(img, 40, 260, 30, 170, true);
    EXPECT_NEAR(top, 50, 2);
    EXPECT_NEAR(bottom, 150, 2);
    cairo_surface_destroy(img);

    const std::string text = pstest::extractText(ps, dir.path());
    EXPECT_NE(text.find("WIDE WORD"), std::string::npos) << text;
    // The shadow is no second copy of the words.
    EXPECT_EQ(text.find("WIDE WORD"), text.rfind("WIDE WORD")) << text;
}

TEST(WordArt, EmptyOrInvisibleWordArtDrawsNothing)
{
    DrawCall none = wordArtCall("Hidden", 10, 10, 100, 30);
    none.props.insert("draw:fill", "none");
    none.props.insert("draw:shadow", "hidden");
    const Recording rec = onePage({wordArtCall("", 10, 10, 100, 30), wordArtCall("Flat", 10, 50, 100, 0), none});
    pstest::TempDir dir;
    const std::string ps = dir.file("none.ps");
    {
        const auto written = pstest::writePages(rec, {0}, ps);
        ASSERT_TRUE(written) << written.error();
    }
    cairo_surface_t *img = pstest::renderPage(ps, 1, 72, dir.path());
    ASSERT_NE(img, nullptr);
    int inked = 0;
    for (int y = 0; y < 216; ++y)
        for (int x = 0; x < 360; ++x)
            inked += dark(img, x, y);
    EXPECT_EQ(inked, 0);
    cairo_surface_destroy(img);
}

class SampleCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(loadDocumentFile(pstest::corpusDoc("pub365_samplecard_Publication1.pub"), rec), LoadStatus::Ok);
        ps = dir.file("card.ps");
        {
            const auto written = pstest::writePages(rec, {0}, ps);
            ASSERT_TRUE(written) << written.error();
        }
    }
    Recording rec;
    pstest::TempDir dir;
    std::string ps;
};

TEST_F(SampleCard, WordArtWordsAreInThePdfOncePerCard)
{
    const std::string pdf = dir.file("card.pdf"), txt = dir.file("card.txt");
    ASSERT_EQ(pstest::run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sOutputFile=" + pdf, ps}), 0);
    std::string text;
    ASSERT_EQ(pstest::run({"pdftotext", pdf, "-"}, &text), 0);
    // The page holds the card twice.
    for (const char *words : {"Fluid Sample Card", "Transmission", "Coolant", "Power", "Steering", "Transfer", "Case",
                              "Front Diff", "Back Diff"}) {
        const std::regex re(words);
        const auto n = std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator());
        EXPECT_EQ(n, 2) << words << " in:\n" << text;
    }
}

TEST_F(SampleCard, CirclesAreWhiteOnTheBluePanelAsTheDocumentsOwnPreviewShows)
{
    // 72 dpi: one pixel per point. The card's right half is a rectangle in
    // the scheme's accent blue; its circles have the default white fill.
    cairo_surface_t *img = pstest::renderPage(ps, 1, 72, dir.path());
    ASSERT_NE(img, nullptr);
    const pstest::Rgb panel = pstest::pixel(img, 590, 400);
    EXPECT_NEAR(panel.r, 0x5b, 12);
    EXPECT_NEAR(panel.g, 0x9b, 12);
    EXPECT_NEAR(panel.b, 0xd5, 12);
    const pstest::Rgb circle = pstest::pixel(img, 386, 137); // centre of the first circle
    EXPECT_GT(circle.r, 240);
    EXPECT_GT(circle.b, 240);
    const pstest::Rgb left = pstest::pixel(img, 100, 100);
    EXPECT_GT(left.r + left.g + left.b, 3 * 245);
    cairo_surface_destroy(img);
}

} // namespace
