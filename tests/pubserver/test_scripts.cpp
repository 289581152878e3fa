// Text in every script as a reader gets it back: the text each shaped glyph
// stands for, right-to-left lines in logical order, Thai and Chinese in
// the fonts that stand in for the documents' own, checked on Pango's
// shaping, through Ghostscript and pdftotext, and on corpus documents.

#include "PsHelpers.h"
#include "pubserver/DocumentLoader.h"
#include "pubserver/Fonts.h"
#include "pubserver/GlyphText.h"

#include <gtest/gtest.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace pubserver;
using Op = DrawCall::Op;

namespace {

// ---- the text of each glyph ----

std::vector<gunichar> characters(const std::string &utf8)
{
    std::vector<gunichar> out;
    for (const char *p = utf8.c_str(); *p; p = g_utf8_next_char(p))
        out.push_back(g_utf8_get_char(p));
    return out;
}

std::string nfkc(const std::string &s)
{
    gchar *n = g_utf8_normalize(s.c_str(), -1, G_NORMALIZE_ALL_COMPOSE);
    std::string out = n ? n : "";
    g_free(n);
    return out;
}

// The glyphs Pango shapes `text` into in `font`, with the text of each.
struct Shaped {
    std::vector<std::string> texts; ///< of the glyphs that draw something
    std::vector<PangoGlyph> glyphs;
    std::vector<hb_font_t *> fonts;
};

Shaped shape(const char *font, const std::string &text)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t *cr = cairo_create(surface);
    PangoLayout *layout = pango_cairo_create_layout(cr);
    PangoFontDescription *fd = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout, fd);
    pango_font_description_free(fd);
    pango_layout_set_text(layout, text.c_str(), -1);
    Shaped out;
    for (GSList *r = pango_layout_get_line_readonly(layout, 0)->runs; r; r = r->next) {
        const auto *run = static_cast<PangoGlyphItem *>(r->data);
        const std::vector<GlyphText> texts = glyphTexts(pango_layout_get_text(layout), run);
        for (int i = 0; i < run->glyphs->num_glyphs; ++i)
            if (run->glyphs->glyphs[i].glyph != PANGO_GLYPH_EMPTY) {
                out.texts.push_back(texts[static_cast<size_t>(i)].text);
                out.glyphs.push_back(run->glyphs->glyphs[i].glyph);
                // The layout holds its fonts, and Pango its fonts' hb fonts.
                out.fonts.push_back(pango_font_get_hb_font(run->item->analysis.font));
            }
    }
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

struct GlyphCase {
    const char *name;
    const char *font;
    const char *text;
    const char *oneGlyph; ///< a glyph must carry exactly this text (UTF-8), or null
};

class GlyphTextCase : public testing::TestWithParam<GlyphCase> {};

TEST_P(GlyphTextCase, EveryGlyphCarriesItsShareOfTheText)
{
    const GlyphCase &c = GetParam();
    const Shaped s = shape(c.font, c.text);
    ASSERT_FALSE(s.texts.empty());
    for (size_t k = 0; k < s.texts.size(); ++k) {
        const std::string &t = s.texts[k];
        EXPECT_FALSE(t.empty()) << "a glyph without text";
        for (gunichar ch : characters(t))
            EXPECT_NE(g_unichar_type(ch), G_UNICODE_PRIVATE_USE) << "private-use code in " << t;
        // The glyph a character maps to in the font's cmap says that
        // character.
        for (gunichar ch : characters(c.text)) {
            hb_codepoint_t nominal = 0;
            char utf8[6];
            const std::string one(utf8, static_cast<size_t>(g_unichar_to_utf8(ch, utf8)));
            if (hb_font_get_nominal_glyph(s.fonts[k], ch, &nominal) && nominal == s.glyphs[k]) {
                EXPECT_NE(t.find(one), std::string::npos) << "the glyph of " << one << " says " << t;
            }
        }
    }
    // Together the glyphs say the text, no letter lost or doubled (a
    // decomposed character as its compatibility parts).
    std::string joined;
    for (const std::string &t : s.texts)
        joined += t;
    std::vector<gunichar> expected = characters(nfkc(c.text)), got = characters(nfkc(joined));
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << joined;
    if (c.oneGlyph) {
        EXPECT_NE(std::find(s.texts.begin(), s.texts.end(), std::string(c.oneGlyph)), s.texts.end())
            << "no glyph stands for " << c.oneGlyph;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, GlyphTextCase,
    testing::Values(
        // HarfBuzz splits SARA AM into NIKHAHIT and SARA AA, one glyph each,
        // and moves NIKHAHIT before the tone mark.
        GlyphCase {"ThaiSaraAm", "Laksaman 20", "น้ำ", "\u0e4d"},
        // Tone marks over tall letters are glyphs Laksaman maps from U+F70A on.
        GlyphCase {"ThaiShiftedToneMarks", "Laksaman 20", "ปั่นป่วน ฝั่ง", nullptr},
        // Lam-alef is one glyph of two letters, right to left as readers
        // take a right-to-left line's glyphs.
        GlyphCase {"ArabicLamAlef", "DejaVu Sans 20", "بالا", "\u0627\u0644"},
        GlyphCase {"PersianJoiningForms", "DejaVu Sans 20", "سازمانها در طول حیات", nullptr},
        // Laksaman puts the lowered MAI EK before SARA UU.
        GlyphCase {"ThaiSwappedMarks", "Laksaman Bold 20", "หมู่ ผู้", "\u0e39"},
        // Kangxi radicals share the ideographs' glyphs and come lower in the
        // cmap: the glyph must say the ideograph.
        GlyphCase {"Ideographs", "Noto Sans CJK TC 20", "一人入作者", "\u4e00"},
        GlyphCase {"LatinLigature", "DejaVu Sans 20", "fit", "fi"}),
    [](const testing::TestParamInfo<GlyphCase> &i) { return std::string(i.param.name); });

// ---- through Ghostscript and pdftotext ----

// A page of one text box per paragraph, each `size` points in `font`.
struct Para {
    std::string text;
    const char *font;
    const char *language;
    const char *align;
};

std::vector<DrawCall> boxes(const std::vector<Para> &paras, double size)
{
    std::vector<DrawCall> calls;
    double y = 36;
    for (const Para &p : paras) {
        librevenge::RVNGPropertyList box;
        box.insert("svg:x", 36.0, librevenge::RVNG_POINT);
        box.insert("svg:y", y, librevenge::RVNG_POINT);
        box.insert("svg:width", 360.0, librevenge::RVNG_POINT);
        box.insert("svg:height", size * 3, librevenge::RVNG_POINT);
        librevenge::RVNGPropertyList para, span;
        para.insert("fo:text-align", p.align);
        span.insert("style:font-name", p.font);
        span.insert("fo:font-size", size, librevenge::RVNG_POINT);
        span.insert("fo:language", p.language);
        calls.push_back({Op::StartText, box, {}});
        calls.push_back({Op::OpenParagraph, para, {}});
        calls.push_back({Op::OpenSpan, span, {}});
        calls.push_back({Op::Text, {}, p.text});
        calls.push_back({Op::CloseSpan, {}, {}});
        calls.push_back({Op::CloseParagraph, {}, {}});
        calls.push_back({Op::EndText, {}, {}});
        y += size * 3;
    }
    return calls;
}

// A PDF made from pages of `rec` (the first alone unless `order` says)
// through Ghostscript.
class Printed {
public:
    explicit Printed(const Recording &rec, const std::vector<int> &order = {0}) : m_pdf(m_dir.file("page.pdf"))
    {
        const std::string ps = m_dir.file("page.ps");
        const auto written = pstest::writePages(rec, order, ps);
        EXPECT_TRUE(written) << written.error();
        EXPECT_TRUE(pstest::makePdf(ps, m_pdf));
    }
    /// What pdftotext reads, in its reading order or with `raw` in the
    /// order the page draws, without the marks it puts around
    /// right-to-left words.
    std::string text(bool raw = false) const
    {
        std::vector<std::string> argv {"pdftotext"};
        if (raw)
            argv.push_back("-raw");
        argv.insert(argv.end(), {m_pdf, "-"});
        std::string out;
        EXPECT_EQ(pstest::run(argv, &out), 0);
        for (const char *mark : {"\u202a", "\u202b", "\u202c"})
            for (size_t at; (at = out.find(mark)) != std::string::npos;)
                out.erase(at, std::string(mark).size());
        return out;
    }
    /// What pdffonts lists.
    std::string fonts() const
    {
        std::string out;
        pstest::run({"pdffonts", m_pdf}, &out);
        return out;
    }
    /// The words of the first page with their boxes.
    std::vector<pstest::PdfWord> words() const { return pstest::pdfWords(m_pdf, 1); }

private:
    pstest::TempDir m_dir;
    std::string m_pdf;
};

Recording onePage(std::vector<DrawCall> calls)
{
    Recording rec;
    RecordedPage page;
    page.props.insert("svg:width", 6.0);
    page.props.insert("svg:height", 6.0);
    page.calls = std::move(calls);
    rec.pages.push_back(std::move(page));
    return rec;
}

TEST(RightToLeftText, ReadsBackInWholeWordsInTheOrderOfTheText)
{
    // Joined letters, a lam-alef ligature and a word with a Latin name in it.
    const Printed pdf(onePage(boxes({{"تحولات بالا درخواست دستیار آموزشی با نرم افزار bpms", "DejaVu Sans", "fa",
                                      "right"}},
                                    14)));
    const std::string text = pdf.text();
    EXPECT_NE(text.find("تحولات بالا درخواست دستیار آموزشی با نرم افزار"), std::string::npos) << text;
    // In the order the page draws (pdftotext -raw), each word is whole: the
    // glyphs go onto the page from left to right.
    std::istringstream raw(pdf.text(true));
    std::vector<std::string> words {std::istream_iterator<std::string>(raw), {}};
    for (const char *word : {"تحولات", "بالا", "درخواست", "دستیار", "آموزشی", "افزار"})
        EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << word << " in " << pdf.text(true);
}

TEST(MixedScripts, DigitsBeforeThaiInOneFontKeepTheirText)
{
    // The digits come from the font's Latin subset, the letters from the
    // next: both subsets reach the PDF as fonts, not as bitmaps.
    const Printed pdf(onePage(boxes({{"1.นายภานุรุจ คอนโด รหัส 5804062663116", "TH Sarabun New", "th", "left"},
                                     {"2. Тогда тебе к нам! 2015", "Lato", "ru", "left"}},
                                    16)));
    const std::string text = pdf.text(), fonts = pdf.fonts();
    EXPECT_NE(text.find("1.นายภานุรุจ คอนโด รหัส 5804062663116"), std::string::npos) << text;
    EXPECT_NE(text.find("2. Тогда тебе к нам! 2015"), std::string::npos) << text;
    EXPECT_EQ(fonts.find("Type 3"), std::string::npos) << fonts;
}

TEST(ChineseText, LinesAreSetAsOfficeSetsEastAsianFonts)
{
    // Office sets lines of an East Asian font 1.3 times its Windows ascent
    // and descent apart: Publisher's PDF of the ikafire poster has 36 pt
    // Microsoft JhengHei lines 62.3 pt apart. Noto Sans CJK, installed,
    // takes the same rule with its own metrics (1160 + 288 of 1000).
    struct Case {
        const char *font;
        double pitch;
    };
    for (const Case &c : {Case {"微軟正黑體", 62.3}, Case {"Noto Sans CJK TC", 36 * 1.3 * 1.448}}) {
        librevenge::RVNGPropertyList box, para, span;
        box.insert("svg:x", 36.0, librevenge::RVNG_POINT);
        box.insert("svg:y", 36.0, librevenge::RVNG_POINT);
        box.insert("svg:width", 100.0, librevenge::RVNG_POINT);
        box.insert("svg:height", 300.0, librevenge::RVNG_POINT);
        para.insert("tessal:line-metrics", "typographic");
        span.insert("style:font-name", c.font);
        span.insert("fo:font-size", 36.0, librevenge::RVNG_POINT);
        span.insert("fo:language", "zh");
        span.insert("fo:country", "TW");
        const std::vector<pstest::PdfWord> words = Printed(onePage({{Op::StartText, box, {}},
                                                                     {Op::OpenParagraph, para, {}},
                                                                     {Op::OpenSpan, span, {}},
                                                                     {Op::Text, {}, "作者 標題 日期"},
                                                                     {Op::CloseSpan, {}, {}},
                                                                     {Op::CloseParagraph, {}, {}},
                                                                     {Op::EndText, {}, {}}}))
                                                       .words();
        ASSERT_EQ(words.size(), 3u) << c.font;
        EXPECT_NEAR(words[1].y0 - words[0].y0, c.pitch, 0.5) << c.font;
        EXPECT_NEAR(words[2].y0 - words[1].y0, c.pitch, 0.5) << c.font;
    }
}

TEST(ChineseText, ReadsBackAsCharactersInTheFontTheNameStandsFor)
{
    const Printed pdf(onePage(boxes({{"作者 標題 一人入", "微軟正黑體", "zh", "left"}}, 16)));
    const std::string text = pdf.text();
    // Not "⼀⼈⼊": the Kangxi radicals share these glyphs and come first in
    // the font's cmap.
    EXPECT_NE(text.find("作者 標題 一人入"), std::string::npos) << text;
}

// ---- line ends ----

TEST(LineEnds, SpacesAtALineEndHangPastItHoweverMany)
{
    // 36 pt Liberation Sans Narrow: "Тогда тебе" is 144.7 pt wide, a space
    // 8.2 pt. Pango counted the first of two spaces after "тебе", or the
    // one before a line break, and sent the word to the next line.
    const auto line = [](double width, const char *text) {
        librevenge::RVNGPropertyList box, para, span;
        box.insert("svg:x", 36.0, librevenge::RVNG_POINT);
        box.insert("svg:y", 36.0, librevenge::RVNG_POINT);
        box.insert("svg:width", width, librevenge::RVNG_POINT);
        box.insert("svg:height", 150.0, librevenge::RVNG_POINT);
        for (const char *side : {"fo:padding-left", "fo:padding-right", "fo:padding-top", "fo:padding-bottom"})
            box.insert(side, 2.85, librevenge::RVNG_POINT);
        span.insert("style:font-name", "Liberation Sans Narrow");
        span.insert("fo:font-size", 36.0, librevenge::RVNG_POINT);
        return onePage({{Op::StartText, box, {}},
                        {Op::OpenParagraph, para, {}},
                        {Op::OpenSpan, span, {}},
                        {Op::Text, {}, text},
                        {Op::CloseSpan, {}, {}},
                        {Op::CloseParagraph, {}, {}},
                        {Op::EndText, {}, {}}});
    };
    auto word = [](const std::vector<pstest::PdfWord> &words, const std::string &text) {
        const auto it = std::find_if(words.begin(), words.end(), [&](const pstest::PdfWord &w) { return w.text == text; });
        EXPECT_NE(it, words.end()) << text;
        return it == words.end() ? pstest::PdfWord {} : *it;
    };
    for (const char *text : {"Тогда тебе  к нам!", "Тогда тебе \u2028к нам!"}) {
        const std::vector<pstest::PdfWord> narrow = Printed(line(151.5, text)).words();
        EXPECT_NEAR(word(narrow, "тебе").y0, word(narrow, "Тогда").y0, 0.5) << text;
        EXPECT_GT(word(narrow, "к").y0, word(narrow, "тебе").y1) << text;
    }
    // Within a line the two spaces keep their room.
    const std::vector<pstest::PdfWord> wide = Printed(line(400, "Тогда тебе  к нам!")).words();
    EXPECT_NEAR(word(wide, "к").x0 - word(wide, "тебе").x1, 2 * 8.2, 1);
}

// ---- fonts ----

TEST(FontChoice, ThaiSarabunIsLaksamanAtTwoThirdsUnlessInstalled)
{
    ASSERT_FALSE(fontInstalled("TH Sarabun New")) << "the test assumes the font itself is not installed";
    EXPECT_EQ(familyList("TH Sarabun New"), "Laksaman");
    EXPECT_NEAR(sizeFactor("TH Sarabun New"), 0.665, 0.002);
    EXPECT_TRUE(fontInstalled("Laksaman"));
    EXPECT_EQ(familyList("Laksaman"), "Laksaman");
    EXPECT_DOUBLE_EQ(sizeFactor("Laksaman"), 1.0);
}

TEST(FontChoice, CjkNamesInEitherLanguageFindNotoCjk)
{
    struct Case {
        const char *name, *standIn;
    };
    for (const Case &c : {Case {"PMingLiU", "Noto Serif CJK TC"}, Case {"新細明體", "Noto Serif CJK TC"},
                          Case {"微軟正黑體", "Noto Sans CJK TC"}, Case {"Microsoft YaHei", "Noto Sans CJK SC"},
                          Case {"宋体", "Noto Serif CJK SC"}, Case {"ＭＳ 明朝", "Noto Serif CJK JP"},
                          Case {"メイリオ", "Noto Sans CJK JP"}, Case {"Malgun Gothic", "Noto Sans CJK KR"},
                          Case {"Batang", "Noto Serif CJK KR"}}) {
        EXPECT_EQ(familyList(c.name), std::string(c.name) + "," + c.standIn) << c.name;
        EXPECT_TRUE(fontInstalled(c.standIn)) << c.standIn;
    }
}

// ---- corpus documents ----

Recording corpusDocument(const std::string &name)
{
    Recording rec;
    EXPECT_EQ(loadDocumentFile(pstest::corpusDoc(name), rec), LoadStatus::Ok);
    return rec;
}

TEST(CorpusScripts, PersianPosterTitleReadsAsTheDocumentWritesIt)
{
    // pdftotext read this title as "فرآیند", "خواست س", "ب ر اف ا": the
    // glyphs went right to left and joining forms had no text.
    const std::string text = Printed(corpusDocument("pub2016plus_mohammadganji1999_bpms_poster.pub")).text();
    EXPECT_NE(text.find("فرآیند در خواست دستیار آموزشی با نرم افزار bpms"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("استاد راهنما"), std::string::npos);
}

TEST(CorpusScripts, RussianBrochureSetsItsStoriesAsPublisherDoes)
{
    // Franklin Gothic drawn in Lato set lines a twelfth taller and text a
    // twelfth wider than Publisher: the C# story linked through two boxes
    // lost its last lines, and "Тогда тебе к нам!" took three lines.
    const Printed pdf(corpusDocument("pub2013_c0smocat_webhub_brochure.pub"), {0, 1});
    const std::string text = pdf.text(true);
    for (const char *word : {"LINQ", "XML", "итераторы", "делегаты"})
        EXPECT_NE(text.find(word), std::string::npos) << word;
    const std::vector<pstest::PdfWord> words = pdf.words();
    auto find = [&](const std::string &t) {
        return std::find_if(words.begin(), words.end(), [&](const pstest::PdfWord &w) { return w.text == t; });
    };
    ASSERT_NE(find("Тогда"), words.end());
    ASSERT_NE(find("тебе"), words.end());
    EXPECT_NEAR(find("Тогда")->y0, find("тебе")->y0, 0.5);
}

TEST(CorpusScripts, ThaiMembersListIsSetAtPublishersWidths)
{
    // Publisher's PDF puts the heading "คณะผู้จัดทำ" (TH Sarabun New Bold,
    // 36 pt) from x 246.3 to 365.2; the list's first line reads whole.
    const Printed pdf(corpusDocument("pub2016_romewarrier_members.pub"));
    const std::string text = pdf.text(true);
    EXPECT_NE(text.find("1.นายภานุรุจ คอนโด"), std::string::npos) << text.substr(0, 300);
    const std::vector<pstest::PdfWord> words = pdf.words();
    const auto heading = std::find_if(words.begin(), words.end(),
                                      [](const pstest::PdfWord &w) { return w.text.rfind("คณะผู้จัดท", 0) == 0; });
    ASSERT_NE(heading, words.end());
    const double x0 = heading->x0, x1 = heading->x1;
    EXPECT_NEAR(x1 - x0, 365.2 - 246.3, 1.5);
}

} // namespace
