// The drawing layer on small librevenge call sequences: each case is written
// as PostScript, rendered by Ghostscript and checked at known pixels.

#include "PsHelpers.h"
#include "pubserver/DocumentProperties.h"
#include "pubserver/Images.h"
#include "pubserver/PageRenderer.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>

#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace pubserver;
using pstest::Rgb;
using Op = DrawCall::Op;

namespace {

librevenge::RVNGPropertyList box(double x, double y, double w, double h)
{
    librevenge::RVNGPropertyList p;
    p.insert("svg:x", x);
    p.insert("svg:y", y);
    p.insert("svg:width", w);
    p.insert("svg:height", h);
    return p;
}

librevenge::RVNGPropertyList rectPoints(double x, double y, double w, double h)
{
    librevenge::RVNGPropertyListVector pts;
    const double xs[] = {x, x + w, x + w, x}, ys[] = {y, y, y + h, y + h};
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

// A polyline from (x0, y) to (x1, y), in inches.
librevenge::RVNGPropertyList horizontalLine(double x0, double x1, double y)
{
    librevenge::RVNGPropertyListVector pts;
    for (double x : {x0, x1}) {
        librevenge::RVNGPropertyList pt;
        pt.insert("svg:x", x);
        pt.insert("svg:y", y);
        pts.append(pt);
    }
    librevenge::RVNGPropertyList line;
    line.insert("svg:points", pts);
    return line;
}

librevenge::RVNGPropertyList style(std::initializer_list<std::pair<const char *, const char *>> kv)
{
    librevenge::RVNGPropertyList p;
    for (auto [k, v] : kv)
        p.insert(k, v);
    return p;
}

RecordedPage page(double wIn, double hIn, std::vector<DrawCall> calls)
{
    RecordedPage pg;
    pg.props.insert("svg:width", wIn);
    pg.props.insert("svg:height", hIn);
    pg.calls = std::move(calls);
    return pg;
}

std::vector<DrawCall> textObject(const librevenge::RVNGPropertyList &b, const std::string &text, double sizeIn = 12.0 / 72)
{
    librevenge::RVNGPropertyList span;
    span.insert("style:font-name", "Liberation Sans");
    span.insert("fo:font-size", sizeIn);
    return {{Op::StartText, b, {}}, {Op::OpenParagraph, {}, {}}, {Op::OpenSpan, span, {}},
            {Op::Text, {}, text},  {Op::CloseSpan, {}, {}},     {Op::CloseParagraph, {}, {}},
            {Op::EndText, {}, {}}};
}

bool near(Rgb c, Rgb want, int tolerance = 40)
{
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance
        && std::abs(c.b - want.b) <= tolerance;
}

const Rgb kWhite {255, 255, 255}, kRed {255, 0, 0}, kBlue {0, 0, 255}, kGreen {0, 255, 0};

class Drawing : public ::testing::Test {
protected:
    // Writes the pages as PostScript; returns its path.
    std::string write(const Recording &rec, std::vector<int> order = {0})
    {
        const std::string ps = dir.file("out.ps");
        const auto written = pstest::writePages(rec, order, ps);
        EXPECT_TRUE(written) << written.error();
        return ps;
    }
    // Renders page 1 at 72 dpi: one pixel per point.
    cairo_surface_t *render(const Recording &rec)
    {
        cairo_surface_t *img = pstest::renderPage(write(rec), 1, 72, dir.path());
        EXPECT_NE(img, nullptr);
        return img;
    }
    // Count of non-white pixels in a rectangle of the image.
    int ink(cairo_surface_t *img, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (!near(pstest::pixel(img, x, y), kWhite, 60))
                    ++n;
        return n;
    }
    pstest::TempDir dir;
};

TEST_F(Drawing, FilledAndStrokedPolygon)
{
    Recording rec;
    rec.pages.push_back(page(3, 3, {
        {Op::SetStyle, style({{"draw:fill", "solid"}, {"draw:fill-color", "#ff0000"}, {"draw:stroke", "solid"},
                              {"svg:stroke-color", "#0000ff"}}), {}},
        {Op::Polygon, rectPoints(0.5, 0.5, 2, 2), {}},
    }));
    rec.pages[0].calls[0].props.insert("svg:stroke-width", 0.1);
    cairo_surface_t *img = render(rec);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(img), 216);
    EXPECT_TRUE(near(pstest::pixel(img, 108, 108), kRed));
    EXPECT_TRUE(near(pstest::pixel(img, 36, 108), kBlue));   // the left edge, under the 7.2 pt line
    EXPECT_TRUE(near(pstest::pixel(img, 108, 180), kBlue));  // the bottom edge
    EXPECT_TRUE(near(pstest::pixel(img, 10, 10), kWhite));
    EXPECT_TRUE(near(pstest::pixel(img, 200, 200), kWhite));
    cairo_surface_destroy(img);
}

TEST_F(Drawing, LinearGradientRunsTopToBottom)
{
    librevenge::RVNGPropertyList st = style({{"draw:fill", "gradient"}, {"draw:stroke", "none"}});
    librevenge::RVNGPropertyListVector stops;
    for (auto [offset, colour] : {std::pair {0.0, "#000000"}, std::pair {1.0, "#ffffff"}}) {
        librevenge::RVNGPropertyList s;
        s.insert("svg:offset", offset, librevenge::RVNG_PERCENT);
        s.insert("svg:stop-color", colour);
        stops.append(s);
    }
    st.insert("svg:linearGradient", stops);
    Recording rec;
    rec.pages.push_back(page(2, 2, {{Op::SetStyle, st, {}}, {Op::Polygon, rectPoints(0, 0, 2, 2), {}}}));
    cairo_surface_t *img = render(rec);
    ASSERT_NE(img, nullptr);
    const Rgb top = pstest::pixel(img, 72, 5), middle = pstest::pixel(img, 72, 72), bottom = pstest::pixel(img, 72, 139);
    EXPECT_LT(top.r, 40);
    EXPECT_GT(bottom.r, 215);
    EXPECT_LT(top.r, middle.r);
    EXPECT_LT(middle.r, bottom.r);
    EXPECT_EQ(pstest::pixel(img, 5, 72).r, pstest::pixel(img, 139, 72).r); // no change across
    cairo_surface_destroy(img);
}

TEST_F(Drawing, DashedPolylineHasGaps)
{
    librevenge::RVNGPropertyList st = style({{"draw:fill", "none"}, {"draw:stroke", "dash"},
                                             {"svg:stroke-color", "#000000"}});
    st.insert("svg:stroke-width", 0.05);
    st.insert("draw:dots1", 1);
    st.insert("draw:dots1-length", 0.2);
    st.insert("draw:distance", 0.2);
    const librevenge::RVNGPropertyList line = horizontalLine(0.25, 2.75, 0.5);
    Recording rec;
    rec.pages.push_back(page(3, 1, {{Op::SetStyle, st, {}}, {Op::Polyline, line, {}}}));
    cairo_surface_t *img = render(rec);
    ASSERT_NE(img, nullptr);
    int inked = 0, blank = 0;
    for (int x = 20; x < 190; ++x)
        (near(pstest::pixel(img, x, 36), kWhite, 60) ? blank : inked)++;
    EXPECT_GT(inked, 50);
    EXPECT_GT(blank, 50);
    cairo_surface_destroy(img);
}

TEST_F(Drawing, ArrowHeadSitsOnTheLineEndPointingOut)
{
    librevenge::RVNGPropertyList st = style({{"draw:fill", "none"}, {"draw:stroke", "solid"},
                                             {"svg:stroke-color", "#000000"},
                                             {"draw:marker-end-path", "m10 0-10 30h20z"},
                                             {"draw:marker-end-viewbox", "0 0 20 30"}});
    st.insert("svg:stroke-width", 2.0 / 72);
    st.insert("draw:marker-end-width", 0.3);
    const librevenge::RVNGPropertyList line = horizontalLine(0.5, 2.5, 1.0);
    Recording rec;
    rec.pages.push_back(page(3, 2, {{Op::SetStyle, st, {}}, {Op::Polyline, line, {}}}));
    cairo_surface_t *img = render(rec);
    ASSERT_NE(img, nullptr);
    // The head's base lies back along the line, wider than the line itself.
    EXPECT_GT(ink(img, 150, 77, 160, 80), 0);
    EXPECT_EQ(ink(img, 185, 60, 216, 84), 0); // nothing past the end
    EXPECT_EQ(ink(img, 40, 77, 100, 80), 0);  // no head at the start
    cairo_surface_destroy(img);
}

cairo_status_t appendPng(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// PNG bytes of a picture one pixel high: `red` red pixels, then `green` green ones.
std::string redThenGreenPng(int red, int green)
{
    cairo_surface_t *pic = cairo_image_surface_create(CAIRO_FORMAT_RGB24, red + green, 1);
    cairo_t *cr = cairo_create(pic);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, red, 1);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_rectangle(cr, red, 0, green, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(pic, appendPng, &png);
    cairo_surface_destroy(pic);
    return png;
}

TEST_F(Drawing, PictureFillStretchesImageOverShape)
{
    // A 2 x 1 picture, red then green.
    const std::string png = redThenGreenPng(1, 1);

    librevenge::RVNGPropertyList st = style({{"draw:fill", "bitmap"}, {"draw:stroke", "none"},
                                             {"librevenge:mime-type", "image/png"}});
    st.insert("draw:fill-image", librevenge::RVNGBinaryData(reinterpret_cast<const unsigned char *>(png.data()), png.size()));
    Recording rec;
    rec.pages.push_back(page(3, 2, {{Op::SetStyle, st, {}}, {Op::Polygon, rectPoints(0.5, 0.5, 2, 1), {}}}));
    cairo_surface_t *img = render(rec);
    ASSERT_NE(img, nullptr);
    EXPECT_TRUE(near(pstest::pixel(img, 60, 72), kRed));
    EXPECT_TRUE(near(pstest::pixel(img, 156, 72), kGreen));
    EXPECT_TRUE(near(pstest::pixel(img, 20, 72), kWhite));  // outside the shape
    cairo_surface_destroy(img);
}

TEST_F(Drawing, CroppedPictureShowsWhatItsFrameLeaves)
{
    // An 8 x 1 picture, red then green; the frame cuts off its left half
    // and a quarter of its height at the top: green fills the frame.
    const std::string png = redThenGreenPng(4, 4);
    librevenge::RVNGPropertyList st = style({{"draw:fill", "bitmap"}, {"draw:stroke", "none"},
                                             {"librevenge:mime-type", "image/png"}, {"style:repeat", "stretch"}});
    st.insert("draw:fill-image", librevenge::RVNGBinaryData(reinterpret_cast<const unsigned char *>(png.data()), png.size()));
    st.insert("tessal:crop-left", 0.5);
    st.insert("tessal:crop-top", 0.25);
    Recording rec;
    rec.pages.push_back(page(3, 2, {{Op::SetStyle, st, {}}, {Op::Polygon, rectPoints(0.5, 0.5, 2, 1), {}}}));
    cairo_surface_t *img = render(rec);
    ASSERT_NE(img, nullptr);
    for (int x : {60, 108, 176})
        EXPECT_TRUE(near(pstest::pixel(img, x, 72), kGreen)) << x;
    EXPECT_TRUE(near(pstest::pixel(img, 20, 72), kWhite)); // outside the frame
    cairo_surface_destroy(img);
}

TEST_F(Drawing, TextureFillIsTiledAPixelToAPoint)
{
    // An 8 x 1 texture, four red pixels then four green.
    const std::string png = redThenGreenPng(4, 4);

    // As libmspub gives a texture: a reference point, no "stretch".
    librevenge::RVNGPropertyList st = style({{"draw:fill", "bitmap"}, {"draw:stroke", "none"},
                                             {"draw:fill-image-ref-point", "top-left"},
                                             {"librevenge:mime-type", "image/png"}});
    st.insert("draw:fill-image", librevenge::RVNGBinaryData(reinterpret_cast<const unsigned char *>(png.data()), png.size()));
    Recording rec;
    rec.pages.push_back(page(3, 2, {{Op::SetStyle, st, {}}, {Op::Polygon, rectPoints(0.5, 0.5, 2, 1), {}}}));
    cairo_surface_t *img = render(rec);
    ASSERT_NE(img, nullptr);
    // 72 dpi: the shape starts at pixel 36; the tile repeats every 8 points.
    for (int x : {38, 54, 36 + 139})
        EXPECT_TRUE(near(pstest::pixel(img, x, 72), kRed)) << x;
    for (int x : {42, 58, 36 + 133})
        EXPECT_TRUE(near(pstest::pixel(img, x, 72), kGreen)) << x;
    EXPECT_TRUE(near(pstest::pixel(img, 20, 72), kWhite)); // outside the shape
    cairo_surface_destroy(img);
}

TEST_F(Drawing, TextureFillIsTiledAtTheScaleTheDocumentGives)
{
    // The same 8 x 1 texture at half scale: four red points, four green.
    const std::string png = redThenGreenPng(4, 4);
    librevenge::RVNGPropertyList st = style({{"draw:fill", "bitmap"}, {"draw:stroke", "none"},
                                             {"draw:fill-image-ref-point", "top-left"},
                                             {"librevenge:mime-type", "image/png"}});
    st.insert("draw:fill-image", librevenge::RVNGBinaryData(reinterpret_cast<const unsigned char *>(png.data()), png.size()));
    st.insert("tessal:tile-scale-x", 0.5);
    st.insert("tessal:tile-scale-y", 0.5);
    Recording rec;
    rec.pages.push_back(page(3, 2, {{Op::SetStyle, st, {}}, {Op::Polygon, rectPoints(0.5, 0.5, 2, 1), {}}}));
    cairo_surface_t *img = render(rec);
    ASSERT_NE(img, nullptr);
    // The tile repeats every 4 points from pixel 36: red on 36-38, green on 38-40.
    for (int x : {37, 41, 36 + 129})
        EXPECT_TRUE(near(pstest::pixel(img, x, 72), kRed)) << x;
    for (int x : {39, 43, 36 + 131})
        EXPECT_TRUE(near(pstest::pixel(img, x, 72), kGreen)) << x;
    cairo_surface_destroy(img);
}

TEST_F(Drawing, PictureColourModesGreyRecolourAndMono)
{
    cairo_surface_t *pic = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3, 1);
    cairo_t *cr = cairo_create(pic);
    const double colours[3][3] = {{0, 0, 0}, {1, 1, 1}, {1, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        cairo_set_source_rgb(cr, colours[i][0], colours[i][1], colours[i][2]);
        cairo_rectangle(cr, i, 0, 1, 1);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(pic, appendPng, &png);
    cairo_surface_destroy(pic);

    struct Case {
        const char *name;
        std::vector<std::pair<const char *, double>> channels; // the reader's recolour, shares of full
        const char *mode;
        Rgb black, white, red; // what each picture pixel becomes
    };
    const Rgb grey {76, 76, 76};
    const std::vector<Case> cases = {
        {"greyscale", {}, "greyscale", {0, 0, 0}, kWhite, grey},
        {"recoloured blue", {{"draw:red", 0}, {"draw:green", 0}, {"draw:blue", 1}}, "greyscale", kBlue, kWhite,
         {76, 76, 255}},
        {"recoloured white", {{"draw:red", 1}, {"draw:green", 1}, {"draw:blue", 1}}, "greyscale", kWhite, kWhite,
         kWhite},
        {"mono", {}, "mono", {0, 0, 0}, kWhite, {0, 0, 0}},
        {"standard", {}, "standard", {0, 0, 0}, kWhite, kRed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        librevenge::RVNGPropertyList st = style({{"draw:fill", "bitmap"}, {"draw:stroke", "none"},
                                                 {"librevenge:mime-type", "image/png"}, {"draw:color-mode", c.mode}});
        for (auto [key, share] : c.channels)
            st.insert(key, share, librevenge::RVNG_PERCENT);
        st.insert("draw:fill-image",
                  librevenge::RVNGBinaryData(reinterpret_cast<const unsigned char *>(png.data()), png.size()));
        Recording rec;
        rec.pages.push_back(page(4, 2, {{Op::SetStyle, st, {}}, {Op::Polygon, rectPoints(0.5, 0.5, 3, 1), {}}}));
        cairo_surface_t *img = render(rec);
        ASSERT_NE(img, nullptr);
        // The picture is smoothed as it is stretched: neighbours bleed a little.
        EXPECT_TRUE(near(pstest::pixel(img, 72, 72), c.black, 30));
        EXPECT_TRUE(near(pstest::pixel(img, 144, 72), c.white, 30));
        EXPECT_TRUE(near(pstest::pixel(img, 216, 72), c.red, 30));
        cairo_surface_destroy(img);
    }
}

// A red JPEG picture of `width` x `height` pixels.
librevenge::RVNGBinaryData redJpeg(int width, int height)
{
    GdkPixbuf *red = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    gdk_pixbuf_fill(red, 0xff0000ff);
    gchar *jpeg = nullptr;
    gsize size = 0;
    const bool saved = gdk_pixbuf_save_to_buffer(red, &jpeg, &size, "jpeg", nullptr, nullptr);
    g_object_unref(red);
    EXPECT_TRUE(saved);
    librevenge::RVNGBinaryData data(reinterpret_cast<const unsigned char *>(jpeg), saved ? size : 0);
    g_free(jpeg);
    return data;
}

TEST_F(Drawing, RecolouredJpegIsNotEmbeddedAsTheOriginal)
{
    // PostScript output passes JPEG pictures through unchanged; a recoloured
    // one must be drawn from its changed pixels instead.
    librevenge::RVNGPropertyList st = style({{"draw:fill", "bitmap"}, {"draw:stroke", "none"},
                                             {"librevenge:mime-type", "image/jpeg"}, {"draw:color-mode", "greyscale"}});
    st.insert("draw:fill-image", redJpeg(8, 8));
    Recording rec;
    rec.pages.push_back(page(3, 2, {{Op::SetStyle, st, {}}, {Op::Polygon, rectPoints(0.5, 0.5, 2, 1), {}}}));
    cairo_surface_t *img = render(rec);
    ASSERT_NE(img, nullptr);
    EXPECT_TRUE(near(pstest::pixel(img, 108, 72), {76, 76, 76}, 20));
    cairo_surface_destroy(img);
}

// A JPEG picture reaches the print file as the JPEG it is (DCTDecode), also
// when its frame crops it; one whose colours were changed cannot.
TEST_F(Drawing, JpegPicturesArePassedThroughUnlessRecoloured)
{
    const librevenge::RVNGBinaryData data = redJpeg(37, 23);
    struct Case {
        const char *what;
        std::map<std::string, double> numbers;
        const char *colourMode;
        bool passed;
    } cases[] = {
        {"as it is", {}, nullptr, true},
        {"cropped by its frame", {{"tessal:crop-left", 0.3}, {"tessal:crop-bottom", 0.2}}, nullptr, true},
        {"recoloured", {}, "greyscale", false},
    };
    for (const Case &c : cases) {
        librevenge::RVNGPropertyList st = style({{"draw:fill", "bitmap"}, {"draw:stroke", "none"},
                                                 {"librevenge:mime-type", "image/jpeg"}, {"style:repeat", "stretch"}});
        st.insert("draw:fill-image", data);
        for (const auto &[key, value] : c.numbers)
            st.insert(key.c_str(), value);
        if (c.colourMode)
            st.insert("draw:color-mode", c.colourMode);
        Recording rec;
        rec.pages.push_back(page(3, 2, {{Op::SetStyle, st, {}}, {Op::Polygon, rectPoints(0.37, 0.41, 1.93, 1.17), {}}}));
        const std::string ps = pstest::readFile(write(rec));
        EXPECT_EQ(ps.find("/DCTDecode") != std::string::npos, c.passed) << c.what;
    }
}

// A JPEG whose header claims far more pixels than its data holds (60000 x
// 60000): we draw it scaled to what we decode, and the interpreter must
// not get the original to decode at full size.
TEST_F(Drawing, AJpegLargerThanWeDecodeIsNotPassedThrough)
{
    librevenge::RVNGBinaryData data = redJpeg(37, 23);
    std::vector<unsigned char> bytes(data.getDataBuffer(), data.getDataBuffer() + data.size());
    // The frame header (SOF0): FF C0, length, precision, height, width.
    std::size_t sof = 2;
    while (sof + 4 < bytes.size() && !(bytes[sof] == 0xff && bytes[sof + 1] == 0xc0))
        sof += 2 + (std::size_t(bytes[sof + 2]) << 8 | bytes[sof + 3]);
    ASSERT_LT(sof + 9, bytes.size());
    for (std::size_t at : {sof + 5, sof + 7}) {
        bytes[at] = 60000 >> 8;
        bytes[at + 1] = 60000 & 0xff;
    }
    const struct {
        const char *what;
        librevenge::RVNGBinaryData data;
        bool passed;
    } cases[] = {
        {"as written", data, true},
        {"claiming 60000 x 60000", librevenge::RVNGBinaryData(bytes.data(), bytes.size()), false},
    };
    for (const auto &c : cases) {
        cairo_surface_t *img = decodeImage(c.data, "image/jpeg");
        ASSERT_NE(img, nullptr) << c.what;
        const unsigned char *jpeg = nullptr;
        unsigned long length = 0;
        cairo_surface_get_mime_data(img, CAIRO_MIME_TYPE_JPEG, &jpeg, &length);
        EXPECT_EQ(jpeg != nullptr, c.passed) << c.what;
        EXPECT_LE(double(cairo_image_surface_get_width(img)) * cairo_image_surface_get_height(img), 40e6) << c.what;
        cairo_surface_destroy(img);
    }
}

// A picture whose left half is translucent red and right half opaque green.
cairo_surface_t *halfTranslucent(int width, int height)
{
    cairo_surface_t *pic = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t *cr = cairo_create(pic);
    cairo_set_source_rgba(cr, 1, 0, 0, 0.5);
    cairo_rectangle(cr, 0, 0, width / 2, height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_rectangle(cr, width / 2, 0, width - width / 2, height);
    cairo_fill(cr);
    cairo_destroy(cr);
    return pic;
}

// Pixels that no packer can shrink.
cairo_surface_t *noise(int width, int height)
{
    cairo_surface_t *pic = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(pic);
    unsigned char *p = cairo_image_surface_get_data(pic);
    uint32_t state = 2463534242u;
    for (long i = 0, n = static_cast<long>(cairo_image_surface_get_stride(pic)) * height; i < n; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        p[i] = static_cast<unsigned char>(state);
    }
    cairo_surface_mark_dirty(pic);
    return pic;
}

cairo_surface_t *withJpeg(cairo_surface_t *pic)
{
    static const unsigned char kJpegStart[] = {0xff, 0xd8, 0xff};
    cairo_surface_set_mime_data(pic, CAIRO_MIME_TYPE_JPEG, kJpegStart, sizeof kJpegStart, nullptr, nullptr);
    return pic;
}

// A PostScript page keeps its pictures until it is written; large ones that
// pack well are held packed and must give back the very pixels each time
// cairo reads them.
TEST(PictureSource, LargePicturesOnPostScriptPagesAreHeldPacked)
{
    struct Case {
        const char *what;
        cairo_surface_t *picture;
        cairo_surface_type_t target;
        bool packed;
    } cases[] = {
        {"large, on a PostScript page", halfTranslucent(1024, 512), CAIRO_SURFACE_TYPE_PS, true},
        {"large, drawn to pixels", halfTranslucent(1024, 512), CAIRO_SURFACE_TYPE_IMAGE, false},
        {"small", halfTranslucent(64, 32), CAIRO_SURFACE_TYPE_PS, false},
        {"large noise", noise(1024, 512), CAIRO_SURFACE_TYPE_PS, false},
        {"large JPEG", withJpeg(halfTranslucent(1024, 512)), CAIRO_SURFACE_TYPE_PS, false},
    };
    for (const Case &c : cases) {
        cairo_pattern_t *source = pictureSource(c.picture, c.target);
        const bool packed = cairo_pattern_get_type(source) == CAIRO_PATTERN_TYPE_RASTER_SOURCE;
        EXPECT_EQ(packed, c.packed) << c.what;
        // What cairo reads through the pattern, twice, is the picture.
        const int w = cairo_image_surface_get_width(c.picture), h = cairo_image_surface_get_height(c.picture);
        for (int round = 0; round < 2; ++round) {
            cairo_surface_t *copy = cairo_image_surface_create(cairo_image_surface_get_format(c.picture), w, h);
            cairo_t *cr = cairo_create(copy);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source(cr, source);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_flush(copy);
            const long bytes = static_cast<long>(cairo_image_surface_get_stride(copy)) * h;
            ASSERT_EQ(cairo_image_surface_get_stride(copy), cairo_image_surface_get_stride(c.picture));
            EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(copy), cairo_image_surface_get_data(c.picture), bytes), 0)
                << c.what << ", round " << round;
            cairo_surface_destroy(copy);
        }
        cairo_pattern_destroy(source);
        cairo_surface_destroy(c.picture);
    }
}

// A large translucent picture over a blue page takes cairo's fallback image,
// which reads the picture again while the page is written.
TEST_F(Drawing, LargeTranslucentPictureOverOtherShapes)
{
    for (int width : {64, 2048}) {
        cairo_surface_t *pic = halfTranslucent(width, width / 2);
        std::string png;
        cairo_surface_write_to_png_stream(pic, appendPng, &png);
        cairo_surface_destroy(pic);
        librevenge::RVNGPropertyList st = style({{"draw:fill", "bitmap"}, {"draw:stroke", "none"},
                                                 {"librevenge:mime-type", "image/png"}, {"style:repeat", "stretch"}});
        st.insert("draw:fill-image", librevenge::RVNGBinaryData(reinterpret_cast<const unsigned char *>(png.data()), png.size()));
        Recording rec;
        rec.pages.push_back(page(3, 2, {{Op::SetStyle, style({{"draw:fill", "solid"}, {"draw:fill-color", "#0000ff"},
                                                                {"draw:stroke", "none"}}), {}},
                                        {Op::Polygon, rectPoints(0, 0, 3, 2), {}},
                                        {Op::SetStyle, st, {}},
                                        {Op::Polygon, rectPoints(0.5, 0.5, 2, 1), {}}}));
        cairo_surface_t *img = render(rec);
        ASSERT_NE(img, nullptr);
        EXPECT_TRUE(near(pstest::pixel(img, 60, 72), {128, 0, 128}, 24)) << width; // half red over blue
        EXPECT_TRUE(near(pstest::pixel(img, 156, 72), kGreen, 24)) << width;
        EXPECT_TRUE(near(pstest::pixel(img, 20, 72), kBlue, 24)) << width;
        cairo_surface_destroy(img);
    }
}

// A plain Windows metafile: a 200 x 100 window, red on the left half, green on the right.
std::string redGreenWmf()
{
    std::vector<uint16_t> words = {1, 9, 0x0300, 0, 0, 2, 7, 0, 0};
    auto record = [&](uint16_t function, std::vector<uint16_t> params) {
        const uint32_t size = 3 + static_cast<uint32_t>(params.size());
        words.push_back(size & 0xffff);
        words.push_back(size >> 16);
        words.push_back(function);
        words.insert(words.end(), params.begin(), params.end());
    };
    record(0x020B, {0, 0});                 // SETWINDOWORG y, x
    record(0x020C, {100, 200});             // SETWINDOWEXT height, width
    record(0x02FC, {0, 0x00ff, 0x0000, 0}); // CREATEBRUSHINDIRECT solid, COLORREF red
    record(0x012D, {0});                    // SELECTOBJECT 0
    record(0x041B, {100, 100, 0, 0});       // RECTANGLE bottom, right, top, left
    record(0x02FC, {0, 0xff00, 0x0000, 0}); // CREATEBRUSHINDIRECT solid, green
    record(0x012D, {1});                    // SELECTOBJECT 1
    record(0x041B, {100, 200, 0, 100});
    record(0x0000, {});                     // EOF
    const uint32_t total = static_cast<uint32_t>(words.size());
    words[3] = total & 0xffff;
    words[4] = total >> 16;
    std::string bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<char>(w & 0xff));
        bytes.push_back(static_cast<char>(w >> 8));
    }
    return bytes;
}

TEST_F(Drawing, MetafileFillIsDrawnAndTheShapeKeepsItsLine)
{
    const std::string wmf = redGreenWmf();
    librevenge::RVNGPropertyList st = style({{"draw:fill", "bitmap"}, {"draw:stroke", "solid"},
                                             {"svg:stroke-color", "#0000ff"}, {"librevenge:mime-type", "image/wmf"}});
    st.insert("svg:stroke-width", 0.1);
    st.insert("draw:fill-image", librevenge::RVNGBinaryData(reinterpret_cast<const unsigned char *>(wmf.data()), wmf.size()));
    Recording rec;
    rec.pages.push_back(page(3, 2, {{Op::SetStyle, st, {}}, {Op::Polygon, rectPoints(0.5, 0.5, 2, 1), {}}}));
    cairo_surface_t *img = render(rec);
    ASSERT_NE(img, nullptr);
    EXPECT_TRUE(near(pstest::pixel(img, 70, 72), kRed));     // left half of the picture
    EXPECT_TRUE(near(pstest::pixel(img, 150, 72), kGreen));  // right half
    EXPECT_TRUE(near(pstest::pixel(img, 108, 36), kBlue));   // the shape's top edge
    EXPECT_TRUE(near(pstest::pixel(img, 180, 72), kBlue));   // and its right edge
    cairo_surface_destroy(img);
}

TEST_F(Drawing, ParagraphWrapsInsideItsBoxAndStaysText)
{
    const std::string text = "alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima";
    Recording rec;
    rec.pages.push_back(page(4, 4, textObject(box(0.5, 0.5, 1.5, 3), text)));
    const std::string ps = write(rec);
    cairo_surface_t *img = pstest::renderPage(ps, 1, 72, dir.path());
    ASSERT_NE(img, nullptr);
    EXPECT_GT(ink(img, 36, 36, 144, 50), 0);     // the first line
    EXPECT_GT(ink(img, 36, 80, 144, 110), 0);    // wrapped lines further down
    EXPECT_EQ(ink(img, 150, 0, 288, 288), 0);    // nothing right of the box
    cairo_surface_destroy(img);
    const std::string found = pstest::extractText(ps, dir.path());
    for (const char *word : {"alpha", "foxtrot", "lima"})
        EXPECT_NE(found.find(word), std::string::npos) << word << " in: " << found;
}

TEST_F(Drawing, WordThatFitsByItsExactWidthIsNotBroken)
{
    // 133.98 pt wide in Liberation Sans at 10 pt; with each letter's width
    // rounded to whole points it would take 140 pt and lose its last letter.
    const std::string word = "smallcapsundALLundwordund";
    Recording rec;
    rec.pages.push_back(page(3, 2, textObject(box(0.25, 0.25, 135.0 / 72, 1), word, 10.0 / 72)));
    const std::string found = pstest::extractText(write(rec), dir.path());
    EXPECT_NE(found.find(word), std::string::npos) << found;
}

// Carlito has Calibri's metrics: ascender 0.75, descender 0.25 and line gap
// 0.2207 em. Publisher sets a line 1.2207 em high with its baseline 0.9707 em
// below the line's top; a line spacing of 140 % makes every line 1.4 times
// that high and an exact spacing sets the height, the extra room below the
// text.
TEST_F(Drawing, LinesTakeTheFontsHeightWithItsLineGap)
{
    struct Case {
        const char *name;
        double lineHeight;            // paragraph's fo:line-height, 0 for none
        librevenge::RVNGUnit unit;
        int secondBaseline;           // in points below the box's top at 36 pt
    };
    for (const Case &c : {Case {"single", 0, librevenge::RVNG_PERCENT, 44},
                          Case {"140 %", 1.4, librevenge::RVNG_PERCENT, 53},
                          Case {"exactly 30 pt", 30.0 / 72, librevenge::RVNG_INCH, 49}}) {
        SCOPED_TRACE(c.name);
        librevenge::RVNGPropertyList para, span;
        if (c.lineHeight > 0)
            para.insert("fo:line-height", c.lineHeight, c.unit);
        span.insert("style:font-name", "Carlito");
        span.insert("fo:font-size", 20.0 / 72);
        Recording rec;
        rec.pages.push_back(page(4, 3, {{Op::StartText, box(0.5, 0.5, 3, 2), {}}, {Op::OpenParagraph, para, {}},
                                        {Op::OpenSpan, span, {}}, {Op::Text, {}, "HHHH"}, {Op::LineBreak, {}, {}},
                                        {Op::Text, {}, "HHHH"}, {Op::CloseSpan, {}, {}},
                                        {Op::CloseParagraph, {}, {}}, {Op::EndText, {}, {}}}));
        cairo_surface_t *img = render(rec);
        ASSERT_NE(img, nullptr);
        // The capitals (0.644 em) of the first line stand on a baseline 19.4 pt down.
        EXPECT_EQ(ink(img, 36, 36, 200, 41), 0);
        EXPECT_GT(ink(img, 36, 45, 200, 54), 0);
        // Nothing between the lines, then the second line's capitals.
        const int top = 36 + c.secondBaseline;
        EXPECT_EQ(ink(img, 36, 57, 200, top - 14), 0);
        EXPECT_GT(ink(img, 36, top - 11, 200, top - 1), 0);
        EXPECT_EQ(ink(img, 36, top + 2, 200, top + 20), 0);
        cairo_surface_destroy(img);
    }
}

TEST_F(Drawing, PlainSpanAfterABoldOneIsPlain)
{
    librevenge::RVNGPropertyList bold, plain;
    for (auto *span : {&bold, &plain}) {
        span->insert("style:font-name", "Liberation Sans");
        span->insert("fo:font-size", 12.0 / 72);
    }
    bold.insert("fo:font-weight", "bold");
    Recording rec;
    rec.pages.push_back(page(4, 2, {{Op::StartText, box(0.5, 0.5, 3, 1), {}}, {Op::OpenParagraph, {}, {}},
                                    {Op::OpenSpan, bold, {}}, {Op::Text, {}, "Lotus:"}, {Op::CloseSpan, {}, {}},
                                    {Op::OpenSpan, plain, {}}, {Op::Text, {}, " a web app"}, {Op::CloseSpan, {}, {}},
                                    {Op::CloseParagraph, {}, {}}, {Op::EndText, {}, {}}}));
    const std::string ps = pstest::readFile(write(rec));
    EXPECT_NE(ps.find("/FontName /LiberationSans-Bold def"), std::string::npos);
    EXPECT_NE(ps.find("/FontName /LiberationSans def"), std::string::npos);
}

TEST_F(Drawing, RotatedTextBoxTurnsAboutItsCentre)
{
    librevenge::RVNGPropertyList b = box(0.5, 1.75, 3, 0.5); // wide and low, centred at (2in, 2in)
    b.insert("librevenge:rotate", 90.0, librevenge::RVNG_GENERIC);
    Recording rec;
    rec.pages.push_back(page(4, 4, textObject(b, "WWWWWWWWWWWWWW", 20.0 / 72)));
    cairo_surface_t *img = render(rec);
    ASSERT_NE(img, nullptr);
    EXPECT_GT(ink(img, 126, 40, 162, 120), 0);  // above the unrotated box: the turned line
    EXPECT_EQ(ink(img, 36, 126, 110, 162), 0);  // where the unrotated line would begin
    cairo_surface_destroy(img);
}

TEST_F(Drawing, TableCellsGetBackgroundsAndText)
{
    librevenge::RVNGPropertyList table = box(0.5, 0.5, 2, 1);
    librevenge::RVNGPropertyListVector cols;
    for (int i = 0; i < 2; ++i) {
        librevenge::RVNGPropertyList c;
        c.insert("style:column-width", 1.0);
        cols.append(c);
    }
    table.insert("librevenge:table-columns", cols);
    librevenge::RVNGPropertyList row;
    row.insert("librevenge:row-height", 0.5);
    auto cell = [](int r, int c, const char *bg) {
        librevenge::RVNGPropertyList p;
        p.insert("librevenge:row", r);
        p.insert("librevenge:column", c);
        if (bg)
            p.insert("fo:background-color", bg);
        p.insert("fo:border-bottom", "0.02in solid #0000ff");
        return p;
    };
    librevenge::RVNGPropertyList span;
    span.insert("fo:font-size", 10.0 / 72);
    std::vector<DrawCall> calls {{Op::StartTable, table, {}}};
    const char *texts[2][2] = {{"north", "east"}, {"west", "south"}};
    for (int r = 0; r < 2; ++r) {
        calls.push_back({Op::OpenRow, row, {}});
        for (int c = 0; c < 2; ++c) {
            calls.push_back({Op::OpenCell, cell(r, c, r == 0 && c == 0 ? "#00ff00" : nullptr), {}});
            calls.push_back({Op::OpenParagraph, {}, {}});
            calls.push_back({Op::OpenSpan, span, {}});
            calls.push_back({Op::Text, {}, texts[r][c]});
            calls.push_back({Op::CloseSpan, {}, {}});
            calls.push_back({Op::CloseParagraph, {}, {}});
            calls.push_back({Op::CloseCell, {}, {}});
        }
        calls.push_back({Op::CloseRow, {}, {}});
    }
    calls.push_back({Op::EndTable, {}, {}});
    Recording rec;
    rec.pages.push_back(page(3, 2, calls));
    const std::string ps = write(rec);
    cairo_surface_t *img = pstest::renderPage(ps, 1, 72, dir.path());
    ASSERT_NE(img, nullptr);
    EXPECT_TRUE(near(pstest::pixel(img, 100, 66), kGreen));   // cell 0,0, below its text
    EXPECT_TRUE(near(pstest::pixel(img, 150, 66), kWhite));   // cell 0,1 has no background
    EXPECT_TRUE(near(pstest::pixel(img, 150, 108), kBlue));   // bottom border of the first row
    cairo_surface_destroy(img);
    const std::string found = pstest::extractText(ps, dir.path());
    for (const char *word : {"north", "east", "west", "south"})
        EXPECT_NE(found.find(word), std::string::npos) << word;
}

TEST_F(Drawing, StoryRepeatedInTwoBoxesFlowsOnceThroughBoth)
{
    const std::string story = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
    std::vector<DrawCall> calls = textObject(box(0.5, 0.5, 1.2, 0.3), story); // room for one line
    std::vector<DrawCall> second = textObject(box(0.5, 2, 3, 1), story);
    calls.insert(calls.end(), second.begin(), second.end());
    Recording rec;
    rec.pages.push_back(page(4, 4, calls));
    const std::string ps = write(rec);
    const std::string found = pstest::extractText(ps, dir.path());
    auto count = [&](const std::string &w) {
        int n = 0;
        for (size_t at = found.find(w); at != std::string::npos; at = found.find(w, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("one"), 1) << found;
    EXPECT_EQ(count("fourteen"), 1) << found;
    cairo_surface_t *img = pstest::renderPage(ps, 1, 72, dir.path());
    ASSERT_NE(img, nullptr);
    EXPECT_GT(ink(img, 36, 36, 122, 58), 0);   // the story begins in the first box
    EXPECT_GT(ink(img, 36, 144, 250, 216), 0); // and goes on in the second
    cairo_surface_destroy(img);
}

TEST_F(Drawing, StoryOverflowingTheLastBoxOfItsChainIsHidden)
{
    const std::string story = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
    std::vector<DrawCall> calls = textObject(box(0.5, 0.5, 1.2, 0.3), story); // one line each
    std::vector<DrawCall> second = textObject(box(0.5, 2, 1.2, 0.3), story);
    calls.insert(calls.end(), second.begin(), second.end());
    Recording rec;
    rec.pages.push_back(page(4, 4, calls));
    const std::string ps = write(rec);
    const std::string found = pstest::extractText(ps, dir.path());
    EXPECT_NE(found.find("one"), std::string::npos) << found;
    EXPECT_EQ(found.find("fourteen"), std::string::npos) << found;
    cairo_surface_t *img = pstest::renderPage(ps, 1, 72, dir.path());
    ASSERT_NE(img, nullptr);
    EXPECT_GT(ink(img, 36, 144, 122, 166), 0);  // the second box has its line
    EXPECT_EQ(ink(img, 0, 170, 288, 288), 0);   // and nothing below it
    cairo_surface_destroy(img);
}

TEST_F(Drawing, SameTextThatFitsEachBoxStaysACopyInEach)
{
    const std::string label = "Contoso Gallery, 12 Harbour Street, Springfield";
    std::vector<DrawCall> calls = textObject(box(0.5, 0.5, 3.5, 0.6), label);
    std::vector<DrawCall> second = textObject(box(0.5, 2, 3.5, 0.6), label);
    calls.insert(calls.end(), second.begin(), second.end());
    Recording rec;
    rec.pages.push_back(page(4, 3, calls));
    const std::string found = pstest::extractText(write(rec), dir.path());
    size_t first = found.find("Harbour");
    ASSERT_NE(first, std::string::npos) << found;
    EXPECT_NE(found.find("Harbour", first + 1), std::string::npos) << found;
}

TEST_F(Drawing, EachPageHasItsOwnSize)
{
    Recording rec;
    rec.pages.push_back(page(3, 2, {}));
    rec.pages.push_back(page(2, 3, {}));
    const std::string ps = write(rec, {0, 1});
    EXPECT_EQ(pstest::countPages(ps), 2);
    for (int p = 1; p <= 2; ++p) {
        cairo_surface_t *img = pstest::renderPage(ps, p, 72, dir.path());
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(cairo_image_surface_get_width(img), p == 1 ? 216 : 144);
        EXPECT_EQ(cairo_image_surface_get_height(img), p == 1 ? 144 : 216);
        cairo_surface_destroy(img);
    }
}

TEST_F(Drawing, RefusesPagesThatDoNotExist)
{
    Recording rec;
    rec.pages.push_back(page(1, 1, {}));
    for (const std::vector<int> &order : {std::vector<int> {}, std::vector<int> {1}, std::vector<int> {-1}}) {
        int fd = open(dir.file("bad.ps").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_FALSE(writePostScript(rec, order, fd));
        close(fd);
    }
}

TEST_F(Drawing, AFullDiskIsAFailureNamedAsSuch)
{
    // Small pages fit in one buffered write, large ones take many: both
    // must fail when the disk takes nothing, however the output is cut.
    for (int pages : {1, 2000}) {
        SCOPED_TRACE(pages);
        Recording rec;
        std::vector<int> order;
        for (int i = 0; i < pages; ++i) {
            rec.pages.push_back(page(400, 400, {}));
            order.push_back(i);
        }
        EXPECT_EQ(std::filesystem::file_size(write(rec, order)) > (1u << 17), pages > 1);
        const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const Result<> written = writePostScript(rec, order, fd);
        close(fd);
        ASSERT_FALSE(written);
        EXPECT_NE(written.error().find("No space left on device"), std::string::npos) << written.error();
    }
}

struct OrderCase {
    int first, last, copies;
    bool collate;
    std::vector<int> want;
};

TEST(PageOrder, RangesCopiesAndCollation)
{
    const OrderCase cases[] = {
        {1, 3, 1, true, {0, 1, 2}},
        {2, 2, 1, true, {1}},
        {1, 2, 2, true, {0, 1, 0, 1}},
        {1, 2, 2, false, {0, 0, 1, 1}},
        {3, 2, 1, true, {}},
        {0, 2, 1, true, {}},
        {1, 2, 0, true, {}},
    };
    for (const OrderCase &c : cases)
        EXPECT_EQ(pageOrder(c.first, c.last, c.copies, c.collate), c.want)
            << c.first << ".." << c.last << " x" << c.copies << (c.collate ? " collated" : "");
}

} // namespace

// A file name is text, never code: whatever it holds, the PDF's title is
// the name as written and nothing else of the document information changes.
// Names that once ended our own code early or were searched for in the
// print file, and names that would run code if they reached PostScript.
TEST_F(Drawing, AFileNameReachesThePdfAsItsTitleAndNothingElse)
{
    const std::string names[] = {
        "Broch\xc3\xbcre \\351 (1).pub",
        "x%TessalineSetup [ (Subject) cvn (INJECTED) (DOCINFO) cvn pdfmark %.pub",
        "a) /Subject (INJECTED) /DOCINFO pdfmark [ /Title (b.pub",
        "a\n%%EndComments\n[ /Subject (INJECTED) /DOCINFO pdfmark\n%.pub",
        "x%TessalineSetup {} loop %.pub",
        "x%TessalineSetup true setglobal globaldict /restore {} put %.pub",
    };
    // A blank page, and one that starts with a fill over the whole page,
    // which cairo once took for a fresh start that dropped the code before it.
    Recording blank, background;
    blank.pages.push_back(page(3, 2, {}));
    background.pages.push_back(page(3, 2, {{Op::SetStyle, style({{"draw:fill", "solid"}, {"draw:fill-color", "#ddeeff"},
                                                                 {"draw:stroke", "none"}}), {}},
                                           {Op::Polygon, rectPoints(0, 0, 3, 2), {}}}));
    for (const std::string &name : names)
    for (const Recording *recording : {&blank, &background}) {
        const Recording &rec = *recording;
        SCOPED_TRACE(name + (recording == &blank ? " (blank page)" : " (page with a background)"));
        const std::string ps = dir.file("titled.ps");
        int fd = open(ps.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const Result<> written = writePostScript(rec, {0}, fd, docInfoPostScript({}, "Tessaline 1.0", name));
        close(fd);
        ASSERT_TRUE(written) << written.error();
        // No header comment carries the name for Ghostscript to read back.
        EXPECT_EQ(pstest::readFile(ps).find("%%Title"), std::string::npos);
        const std::string pdf = dir.file("titled.pdf");
        ASSERT_EQ(pstest::run({"timeout", "60", "gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                               "-dParseDSCCommentsForDocInfo=true", "-sOutputFile=" + pdf, ps}),
                  0);
        std::string info;
        ASSERT_EQ(pstest::run({"pdfinfo", pdf}, &info), 0);
        EXPECT_EQ(info.find("Subject:"), std::string::npos) << info;
        // pdfinfo shows a title up to its first line break.
        EXPECT_NE(info.find("Title:           " + name.substr(0, name.find('\n')) + "\n"), std::string::npos) << info;
    }
}
