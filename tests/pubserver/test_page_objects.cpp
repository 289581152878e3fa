// Objects of a page where Publisher puts them: shapes of a drawing that
// several pages share paired with their own page, turned pictures cut on
// their own sides, checked on the corpus and through Ghostscript.

#include "PsHelpers.h"
#include "pubserver/DocumentLoader.h"
#include "pubserver/Props.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <string>
#include <vector>

using namespace pubserver;
using Op = DrawCall::Op;

namespace {

// The crop of each full-width banner picture (the romewarrier documents'
// top picture, twice as wide as the page), page by page.
std::vector<std::pair<double, double>> bannerCrops(const Recording &rec)
{
    std::vector<std::pair<double, double>> out;
    for (const RecordedPage &page : rec.pages)
        for (const DrawCall &c : page.calls)
            if (c.op == Op::SetStyle && props::has(c.props, "tessal:crop-left") && !props::has(c.props, "librevenge:rotate")
                && props::number(c.props, "tessal:crop-left") + props::number(c.props, "tessal:crop-right") > 0.45) {
                out.emplace_back(props::number(c.props, "tessal:crop-left"), props::number(c.props, "tessal:crop-right"));
                break;
            }
    return out;
}

TEST(SharedDrawing, EachPageTakesItsOwnShapes)
{
    // The three pages keep their shapes in one drawing, and each has the
    // same banner in the same place, cut differently: "Contents" lists
    // which belongs to which page. Publisher's PDF shows the banner's left
    // half on pages 1 and 3, its right half on page 2.
    Recording rec;
    ASSERT_EQ(loadDocumentFile(pstest::corpusDoc("pub2016_romewarrier_intro_project.pub"), rec), LoadStatus::Ok);
    const auto crops = bannerCrops(rec);
    ASSERT_EQ(crops.size(), 3u);
    EXPECT_NEAR(crops[0].second, 0.5, 0.01); // right half cut off
    EXPECT_NEAR(crops[1].first, 0.5, 0.01);  // left half cut off
    EXPECT_NEAR(crops[2].second, 0.5, 0.01);
}

cairo_status_t appendPng(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// PNG bytes of an 8 x 1 picture: four red pixels, then four green.
std::string redThenGreenPng()
{
    cairo_surface_t *pic = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 1);
    cairo_t *cr = cairo_create(pic);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 4, 1);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_rectangle(cr, 4, 0, 4, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(pic, appendPng, &png);
    cairo_surface_destroy(pic);
    return png;
}

// The corners of a frame (inches) turned half round, as the reader gives
// them: its top left comes first, now at the bottom right.
librevenge::RVNGPropertyList turnedFramePoints(double x, double y, double w, double h)
{
    librevenge::RVNGPropertyListVector pts;
    const double xs[] = {x + w, x, x, x + w}, ys[] = {y + h, y + h, y, y};
    for (int i = 0; i < 4; ++i) {
        librevenge::RVNGPropertyList pt;
        pt.insert("svg:x", xs[i]);
        pt.insert("svg:y", ys[i]);
        pts.append(pt);
    }
    librevenge::RVNGPropertyList p;
    p.insert("svg:points", pts);
    return p;
}

bool isRed(const pstest::Rgb &c)
{
    return c.r > 200 && c.g < 80 && c.b < 80;
}

bool isGreen(const pstest::Rgb &c)
{
    return c.g > 200 && c.r < 80 && c.b < 80;
}

TEST(TurnedPicture, IsCutOnItsOwnSidesAndTurnedWithItsFrame)
{
    // The frame cuts off the picture's left quarter, leaving a third red
    // and two thirds green; turned half round, green is on the left.
    const std::string png = redThenGreenPng();
    librevenge::RVNGPropertyList st;
    for (auto [k, v] : {std::pair<const char *, const char *> {"draw:fill", "bitmap"}, {"draw:stroke", "none"},
                        {"librevenge:mime-type", "image/png"}, {"style:repeat", "stretch"}})
        st.insert(k, v);
    st.insert("draw:fill-image", librevenge::RVNGBinaryData(reinterpret_cast<const unsigned char *>(png.data()), png.size()));
    st.insert("tessal:crop-left", 0.25);
    st.insert("librevenge:rotate", 180.0);
    Recording rec;
    RecordedPage page;
    page.props.insert("svg:width", 3.0);
    page.props.insert("svg:height", 2.0);
    page.calls = {{Op::SetStyle, st, {}}, {Op::Polygon, turnedFramePoints(0.5, 0.5, 1.5, 1), {}}};
    rec.pages.push_back(std::move(page));
    pstest::TempDir dir;
    const std::string ps = dir.file("turned.ps");
    ASSERT_TRUE(pstest::writePages(rec, {0}, ps));
    cairo_surface_t *img = pstest::renderPage(ps, 1, 72, dir.path());
    ASSERT_NE(img, nullptr);
    // At 72 dpi the frame runs from pixel 36 to 144 across.
    EXPECT_TRUE(isGreen(pstest::pixel(img, 45, 72)));
    EXPECT_TRUE(isGreen(pstest::pixel(img, 100, 72)));
    EXPECT_TRUE(isRed(pstest::pixel(img, 135, 72)));
    cairo_surface_destroy(img);
}

// PNG bytes of a grey disc on a transparent square, its edge antialiased.
std::string softEdgedDiscPng()
{
    cairo_surface_t *pic = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
    cairo_t *cr = cairo_create(pic);
    cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
    cairo_arc(cr, 100, 100, 95, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(pic, appendPng, &png);
    cairo_surface_destroy(pic);
    return png;
}

TEST(SoftEdgedPicture, LeavesTheTextOverItText)
{
    // cairo draws a picture with partial alpha into PostScript as a bitmap
    // of its region, and the text over it with it: the romewarrier cards'
    // text was in the PDF as pixels only.
    const std::string png = softEdgedDiscPng();
    librevenge::RVNGPropertyList st, box, span;
    for (auto [k, v] : {std::pair<const char *, const char *> {"draw:fill", "bitmap"}, {"draw:stroke", "none"},
                        {"librevenge:mime-type", "image/png"}, {"style:repeat", "stretch"}})
        st.insert(k, v);
    st.insert("draw:fill-image", librevenge::RVNGBinaryData(reinterpret_cast<const unsigned char *>(png.data()), png.size()));
    librevenge::RVNGPropertyListVector pts;
    for (auto [x, y] : {std::pair<double, double> {0.5, 0.5}, {2.5, 0.5}, {2.5, 2.5}, {0.5, 2.5}}) {
        librevenge::RVNGPropertyList pt;
        pt.insert("svg:x", x);
        pt.insert("svg:y", y);
        pts.append(pt);
    }
    librevenge::RVNGPropertyList square;
    square.insert("svg:points", pts);
    box.insert("svg:x", 0.8);
    box.insert("svg:y", 1.2);
    box.insert("svg:width", 1.6);
    box.insert("svg:height", 0.5);
    span.insert("style:font-name", "Liberation Sans");
    span.insert("fo:font-size", 12.0, librevenge::RVNG_POINT);
    Recording rec;
    RecordedPage page;
    page.props.insert("svg:width", 3.0);
    page.props.insert("svg:height", 3.0);
    // Over something: cairo blends a picture's alpha into white paper by
    // itself, but not into what lies under it.
    librevenge::RVNGPropertyList backdrop;
    for (auto [k, v] : {std::pair<const char *, const char *> {"draw:fill", "solid"}, {"draw:fill-color", "#ffff00"},
                        {"draw:stroke", "none"}})
        backdrop.insert(k, v);
    page.calls = {{Op::SetStyle, backdrop, {}},    {Op::Polygon, square, {}},
                  {Op::SetStyle, st, {}},          {Op::Polygon, square, {}},       {Op::StartText, box, {}},
                  {Op::OpenParagraph, {}, {}},     {Op::OpenSpan, span, {}},         {Op::Text, {}, "Inside the disc"},
                  {Op::CloseSpan, {}, {}},         {Op::CloseParagraph, {}, {}},     {Op::EndText, {}, {}}};
    rec.pages.push_back(std::move(page));
    pstest::TempDir dir;
    const std::string ps = dir.file("disc.ps"), pdf = dir.file("disc.pdf");
    ASSERT_TRUE(pstest::writePages(rec, {0}, ps));
    ASSERT_TRUE(pstest::makePdf(ps, pdf));
    std::string text;
    ASSERT_EQ(pstest::run({"pdftotext", pdf, "-"}, &text), 0);
    EXPECT_NE(text.find("Inside the disc"), std::string::npos) << text;
    // The disc is still drawn, the corners of its square still show what
    // lies under it.
    cairo_surface_t *img = pstest::renderPage(ps, 1, 72, dir.path());
    ASSERT_NE(img, nullptr);
    const pstest::Rgb centre = pstest::pixel(img, 108, 150), corner = pstest::pixel(img, 40, 40);
    EXPECT_LT(centre.r, 140);
    EXPECT_GT(corner.r, 240);
    EXPECT_LT(corner.b, 40);
    cairo_surface_destroy(img);
}

} // namespace

namespace {

TEST(RuledTable, KeepsItsHeaderFillBandsGridAndBottomAlignedHeader)
{
    // smbalf's first table: a black header row with white text set at the
    // bottom of its cells, rows banded in two greys, thin grey grid lines.
    // libmspub passes none of it; Publisher keeps fills and lines as shapes
    // of a drawing of no page, and the alignment in the table's cells chunk.
    Recording rec;
    ASSERT_EQ(loadDocumentFile(pstest::corpusDoc("pub365_smbalf_poster.pub"), rec), LoadStatus::Ok);
    ASSERT_EQ(rec.pages.size(), 1u);
    double tx = -1, ty = -1, tw = 0;
    std::vector<double> rows;
    for (const DrawCall &c : rec.pages[0].calls) {
        if (c.op == Op::StartTable && tx < 0 && props::length(c.props, "svg:width") > 200) {
            tx = props::length(c.props, "svg:x");
            ty = props::length(c.props, "svg:y");
            tw = props::length(c.props, "svg:width");
        } else if (c.op == Op::OpenRow && tx >= 0 && rows.size() < 5) {
            rows.push_back(props::length(c.props, "librevenge:row-height"));
        }
    }
    ASSERT_GT(tx, 0);
    ASSERT_EQ(rows.size(), 5u);

    pstest::TempDir dir;
    const std::string ps = dir.file("smbalf.ps"), pdf = dir.file("smbalf.pdf");
    ASSERT_TRUE(pstest::writePages(rec, {0}, ps));
    ASSERT_TRUE(pstest::makePdf(ps, pdf));
    const pstest::PdfWord *smoothing = nullptr;
    const std::vector<pstest::PdfWord> words = pstest::pdfWords(pdf, 1);
    for (const pstest::PdfWord &w : words)
        if (w.text == "Smoothing" && w.x0 > tx && w.x1 < tx + tw && w.y0 > ty - 1)
            smoothing = &w;
    ASSERT_NE(smoothing, nullptr);
    // Bottom-aligned: the header's text sits in the lower half of its row.
    EXPECT_GT((smoothing->y0 + smoothing->y1) / 2, ty + rows[0] / 2);
    EXPECT_LT(smoothing->y1, ty + rows[0] + 0.5);

    cairo_surface_t *img = pstest::renderPage(ps, 1, 72, dir.path());
    ASSERT_NE(img, nullptr);
    auto at = [&](double x, double y) { return pstest::pixel(img, int(std::lround(x)), int(std::lround(y))); };
    const double x = tx + 6; // inside the first column, left of its centred text
    // Header black behind its white text; the bands below alternate darker and lighter grey.
    const pstest::Rgb header = at(x, ty + 4);
    EXPECT_LT(header.r + header.g + header.b, 60);
    double y = ty + rows[0];
    const pstest::Rgb band1 = at(x, y + rows[1] / 2), band2 = at(x, y + rows[1] + rows[2] / 2);
    EXPECT_NEAR(band1.r, 0xa6, 12);
    EXPECT_NEAR(band2.r, 0xd9, 12);
    EXPECT_EQ(band1.r, band1.b); // grey, not tinted
    // The table's left edge has its grey line between the white page and the band.
    bool line = false;
    for (int dx = -3; dx <= 3; ++dx) {
        const pstest::Rgb p = at(tx + dx, y + rows[1] / 2);
        line = line || (p.r > 100 && p.r < 150);
    }
    EXPECT_TRUE(line);
    EXPECT_GT(at(tx - 6, y + rows[1] / 2).r, 240); // white page outside
    cairo_surface_destroy(img);
}

} // namespace
