// Typography on built call sequences and on corpus documents: list
// markers, hyphenation, spacing a paragraph inherits from its style, text
// flowing around objects and down columns. Pages are written as PostScript
// and checked by their text (with positions, through a PDF) or pixels.

#include "PsHelpers.h"
#include "pubserver/DocumentLoader.h"
#include "pubserver/Hyphenation.h"
#include "pubserver/PageRenderer.h"
#include "pubserver/Props.h"
#include "pubserver/TextLayout.h"
#include "pubserver/quill/Paragraphs.h"
#include "pubserver/quill/TextStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <regex>
#include <sstream>

using namespace pubserver;
using Op = DrawCall::Op;

namespace {

librevenge::RVNGPropertyList box(double x, double y, double w, double h)
{
    librevenge::RVNGPropertyList p;
    p.insert("svg:x", x, librevenge::RVNG_POINT);
    p.insert("svg:y", y, librevenge::RVNG_POINT);
    p.insert("svg:width", w, librevenge::RVNG_POINT);
    p.insert("svg:height", h, librevenge::RVNG_POINT);
    return p;
}

librevenge::RVNGPropertyList span(double size = 12, const char *language = "en", const char *country = "US")
{
    librevenge::RVNGPropertyList s;
    s.insert("style:font-name", "Liberation Sans");
    s.insert("fo:font-size", size, librevenge::RVNG_POINT);
    s.insert("fo:language", language);
    s.insert("fo:country", country);
    return s;
}

// A text object of paragraphs, each with its properties and text.
std::vector<DrawCall> textObject(const librevenge::RVNGPropertyList &b,
                                 const std::vector<std::pair<librevenge::RVNGPropertyList, std::string>> &paras,
                                 const librevenge::RVNGPropertyList &font = span())
{
    std::vector<DrawCall> calls {{Op::StartText, b, {}}};
    for (const auto &[props, text] : paras) {
        calls.push_back({Op::OpenParagraph, props, {}});
        calls.push_back({Op::OpenSpan, font, {}});
        calls.push_back({Op::Text, {}, text});
        calls.push_back({Op::CloseSpan, {}, {}});
        calls.push_back({Op::CloseParagraph, {}, {}});
    }
    calls.push_back({Op::EndText, {}, {}});
    return calls;
}

RecordedPage page(double w, double h, std::vector<DrawCall> calls)
{
    RecordedPage pg;
    pg.props.insert("svg:width", w, librevenge::RVNG_POINT);
    pg.props.insert("svg:height", h, librevenge::RVNG_POINT);
    pg.calls = std::move(calls);
    return pg;
}

// A word on the page and where pdftotext finds it, in points.
struct Word {
    std::string text;
    double x0, y0, x1, y1;
};

class Typography : public ::testing::Test {
protected:
    std::string write(const Recording &rec)
    {
        const std::string ps = dir.file("out.ps");
        const auto written = pstest::writePages(rec, {0}, ps);
        EXPECT_TRUE(written) << written.error();
        return ps;
    }
    // The words of page 1 with their boxes, through Ghostscript's PDF.
    std::vector<Word> words(const Recording &rec)
    {
        const std::string ps = write(rec), pdf = dir.file("out.pdf"), html = dir.file("out.html");
        EXPECT_EQ(pstest::run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sOutputFile=" + pdf, ps}), 0);
        EXPECT_EQ(pstest::run({"pdftotext", "-q", "-bbox", pdf, html}), 0);
        std::vector<Word> out;
        static const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<)re");
        const std::string text = pstest::readFile(html);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
            out.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
        return out;
    }
    static const Word *find(const std::vector<Word> &ws, const std::string &text, size_t nth = 0)
    {
        for (const Word &w : ws)
            if (w.text == text && nth-- == 0)
                return &w;
        return nullptr;
    }
    // Count of dark pixels in a rectangle of a 72 dpi rendering.
    static int ink(cairo_surface_t *img, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const pstest::Rgb c = pstest::pixel(img, x, y);
                if (c.r < 128 && c.g < 128 && c.b < 128)
                    ++n;
            }
        return n;
    }
    pstest::TempDir dir;
};

// ---- list markers ----

struct ListCase {
    const char *name;
    std::vector<std::pair<const char *, const char *>> props; // of each paragraph
    std::vector<std::string> markers;                          // as pdftotext finds them
};

class ListMarkers : public Typography, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListMarkers, StandAtTheFirstLineWithTheTextAtTheIndent)
{
    // A hanging indent of 0.25 in: the marker at the box's left, the text at 18 pt.
    librevenge::RVNGPropertyList para;
    para.insert("fo:margin-left", 0.25);
    para.insert("fo:text-indent", -0.25);
    for (auto [k, v] : GetParam().props) {
        if (std::string(k) == "text:start-value")
            para.insert(k, std::atoi(v));
        else
            para.insert(k, v);
    }
    Recording rec;
    rec.pages.push_back(page(300, 200, textObject(box(36, 36, 200, 120), {{para, "Alpha"}, {para, "Bravo"}})));
    const std::vector<Word> ws = words(rec);
    for (size_t i = 0; i < 2; ++i) {
        const bool repeated = i > 0 && GetParam().markers[0] == GetParam().markers[i];
        const Word *marker = find(ws, GetParam().markers[i], repeated ? 1 : 0);
        const Word *text = find(ws, i == 0 ? "Alpha" : "Bravo");
        ASSERT_NE(marker, nullptr) << GetParam().markers[i];
        ASSERT_NE(text, nullptr);
        EXPECT_NEAR(marker->x0, 36, 1.5);
        EXPECT_NEAR(text->x0, 54, 0.5);
        EXPECT_NEAR(marker->y1, text->y1, 1.5); // on one baseline
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListMarkers,
    ::testing::Values(ListCase {"bullet", {{"text:bullet-char", "\u2022"}}, {"\u2022", "\u2022"}},
                      ListCase {"decimal", {{"style:num-format", "1"}, {"style:num-suffix", "."}}, {"1.", "2."}},
                      ListCase {"letters from three",
                                {{"style:num-format", "a"}, {"style:num-suffix", ")"}, {"text:start-value", "3"}},
                                {"c)", "c)"}},
                      ListCase {"roman", {{"style:num-format", "I"}, {"style:num-suffix", "."}}, {"I.", "II."}},
                      ListCase {"in parentheses",
                                {{"style:num-format", "1"}, {"style:num-prefix", "("}, {"style:num-suffix", ")"}},
                                {"(1)", "(2)"}}),
    [](const auto &info) {
        std::string n = info.param.name;
        for (char &c : n)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

TEST(ListNumber, Formats)
{
    EXPECT_EQ(listNumber("1", 27), "27");
    EXPECT_EQ(listNumber("A", 1), "A");
    EXPECT_EQ(listNumber("a", 28), "bb");
    EXPECT_EQ(listNumber("i", 4), "iv");
    EXPECT_EQ(listNumber("I", 1999), "MCMXCIX");
}

TEST(ListLevels, OrderedAndUnorderedStayApart)
{
    librevenge::RVNGPropertyList numbered;
    numbered.insert("style:num-format", "1");
    numbered.insert("style:num-suffix", ".");
    numbered.insert("text:start-value", 4);
    const std::vector<DrawCall> calls {
        {Op::OpenOrderedList, numbered, {}}, {Op::OpenListElement, {}, {}}, {Op::Text, {}, "one"},
        {Op::CloseListElement, {}, {}},     {Op::OpenListElement, {}, {}}, {Op::Text, {}, "two"},
        {Op::CloseListElement, {}, {}},     {Op::CloseList, {}, {}},      {Op::OpenList, {}, {}},
        {Op::OpenListElement, {}, {}},      {Op::Text, {}, "dot"},        {Op::CloseListElement, {}, {}},
        {Op::CloseList, {}, {}},            {Op::OpenParagraph, {}, {}},  {Op::Text, {}, "plain"},
        {Op::CloseParagraph, {}, {}}};
    const std::vector<Paragraph> paras = collectParagraphs(calls, 0, calls.size(), 1);
    ASSERT_EQ(paras.size(), 4u);
    EXPECT_EQ(paras[0].marker.text, "4.");
    EXPECT_EQ(paras[1].marker.text, "5.");
    EXPECT_EQ(paras[2].marker.text, "\u2022");
    EXPECT_EQ(paras[3].marker.text, "");
}

// ---- the text stream ----

quill::TextStream corpusText(const std::string &name)
{
    librevenge::RVNGFileStream in(pstest::corpusDoc(name).c_str());
    return quill::loadTextStream(in);
}

const quill::Paragraph *paragraphStarting(const quill::TextStream &t, const std::string &start)
{
    for (const quill::Story &s : t.stories)
        for (const quill::Paragraph &p : s.paragraphs)
            if (p.text.rfind(start, 0) == 0)
                return &p;
    return nullptr;
}

TEST(TextStream, BrochureBulletsAndStylesAreRead)
{
    const quill::TextStream t = corpusText("pub2016plus_dlx_brochure_r2.pub");
    ASSERT_EQ(t.styles.size(), 36u);
    EXPECT_EQ(t.styles[0].spaceAfter.value_or(0), 76200); // "Normal": 6 pt after
    const quill::Paragraph *p = paragraphStarting(t, "Most software for linguistics");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->props.list);
    EXPECT_TRUE(p->props.list->bullet());
    EXPECT_EQ(p->props.list->bulletChar, 0xB7u);
    ASSERT_TRUE(p->props.markerFont);
    ASSERT_LT(*p->props.markerFont, t.fonts.size());
    EXPECT_EQ(t.fonts[*p->props.markerFont], "Symbol");
    EXPECT_EQ(p->props.markerSize.value_or(0), 127000); // 10 pt
    EXPECT_EQ(p->props.firstIndent.value_or(0), -228600);
    const quill::Paragraph *heading = paragraphStarting(t, "Contributing to DLx");
    ASSERT_NE(heading, nullptr);
    EXPECT_FALSE(heading->props.style); // names no style: it has the first one's
}

TEST(TextStream, NumberingTypesAndDelimiters)
{
    const quill::TextStream t = corpusText("pub365_smbalf_poster.pub");
    const quill::Paragraph *p = paragraphStarting(t, "Lowercasing all the text.");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->props.list);
    EXPECT_EQ(p->props.list->numbering, 1u); // upper-case roman
    EXPECT_EQ(p->props.list->delimiter.value_or(99), 2u); // "I."
}

// The first style sheet names Publisher's built-in styles by number: -1
// "Normal", -2 "Heading 1", -3 "Heading 2"; its own styles by name.
TEST(TextStream, HeadingStylesAreKnownByTheirBuiltInNumbers)
{
    const quill::TextStream t = corpusText("pub2016_fatimab96_newsletter.pub");
    ASSERT_EQ(t.builtInStyles.size(), t.styles.size()); // one entry per paragraph style
    EXPECT_EQ(t.builtInStyles[0], -1);
    const quill::Paragraph *title = paragraphStarting(t, "Digital Citizenship\r");
    const quill::Paragraph *sub = paragraphStarting(t, "The impact of the internet");
    const quill::Paragraph *body = paragraphStarting(t, "The Internet has given us");
    ASSERT_TRUE(title && sub && body);
    ASSERT_TRUE(title->props.style && sub->props.style && body->props.style);
    EXPECT_EQ(quill::headingLevel(t.builtInStyles.at(*title->props.style)), 1);
    EXPECT_EQ(quill::headingLevel(t.builtInStyles.at(*sub->props.style)), 2);
    EXPECT_EQ(quill::headingLevel(t.builtInStyles.at(*body->props.style)), 0); // "Body Text"
    EXPECT_EQ(quill::headingLevel(-10), 9);
    EXPECT_EQ(quill::headingLevel(-11), 0);
    EXPECT_EQ(quill::headingLevel(0), 0);
}

// Paragraphs of heading styles carry their level; every box names its story.
TEST(CompleteParagraphs, HeadingsCarryTheirLevelAndBoxesTheirStory)
{
    Recording rec;
    ASSERT_EQ(loadDocumentFile(pstest::corpusDoc("pub2016_fatimab96_newsletter.pub"), rec), LoadStatus::Ok);
    std::map<std::string, int> levels;
    int boxes = 0, named = 0;
    for (const RecordedPage &p : rec.pages)
        for (size_t i = 0; i + 2 < p.calls.size(); ++i) {
            if (p.calls[i].op == Op::StartText) {
                ++boxes;
                named += props::has(p.calls[i].props, "tessal:story");
            }
            if (p.calls[i].op == Op::OpenParagraph && p.calls[i + 2].op == Op::Text)
                levels[p.calls[i + 2].text] = props::integer(p.calls[i].props, "tessal:outline-level");
        }
    EXPECT_EQ(levels["Digital Citizenship"], 1);
    EXPECT_EQ(levels["The impact of the internet"], 2);
    EXPECT_EQ(levels["Personal data: how secure is it on the internet?"], 2);
    EXPECT_EQ(levels["31st October, 2019"], 0);
    EXPECT_GT(boxes, 5);
    EXPECT_EQ(named, boxes);
}

TEST(TextStream, DamagedStreamsAreReadWithinTheirBytes)
{
    for (const char *document : {"pub2016plus_dlx_brochure_r2.pub", "pub2007_poi_LinkAt10And20And30And40.pub"}) {
        SCOPED_TRACE(document);
        librevenge::RVNGFileStream in(pstest::corpusDoc(document).c_str());
        std::unique_ptr<librevenge::RVNGInputStream> s(in.getSubStreamByName("Quill/QuillSub/CONTENTS"));
        ASSERT_TRUE(s);
        std::vector<unsigned char> bytes;
        unsigned long got = 0;
        while (const unsigned char *d = s->read(4096, got)) {
            if (got == 0)
                break;
            bytes.insert(bytes.end(), d, d + got);
        }
        ASSERT_GT(bytes.size(), 1000u);
        // Cut short anywhere, or with bytes changed: read without a fault.
        for (size_t len = 0; len < bytes.size(); len += 97)
            quill::readTextStream(officeart::Bytes(bytes.data(), len));
        std::mt19937 rng(20);
        for (int round = 0; round < 200; ++round) {
            std::vector<unsigned char> damaged = bytes;
            for (int k = 0; k < 8; ++k)
                damaged[rng() % damaged.size()] = static_cast<unsigned char>(rng());
            const quill::TextStream t = quill::readTextStream(officeart::Bytes(damaged.data(), damaged.size()));
            for (const quill::Story &story : t.stories)
                EXPECT_LE(story.paragraphs.size(), damaged.size());
            size_t linkBytes = 0;
            for (const quill::Hyperlink &l : t.links)
                linkBytes += l.uri.size();
            EXPECT_LE(linkBytes, 3 * damaged.size());
        }
    }
}

// ---- completing the library's paragraphs ----

TEST(CompleteParagraphs, StyleSpacingAndListsWhereTheLibraryGaveNone)
{
    quill::TextStream text;
    quill::ParagraphProps normal;
    normal.spaceAfter = 24 * 12700; // 24 pt
    normal.lineSpacing = static_cast<uint32_t>(1.5 * 96 * 12700) + 2; // 150 %
    text.styles.push_back(normal);
    text.fonts = {"Times New Roman", "Symbol"};
    quill::ParagraphProps bulleted;
    bulleted.list = quill::ListMarker {0x17, 0xB7, {}};
    bulleted.markerFont = 1;
    bulleted.leftIndent = 228600;
    bulleted.spaceAfter = 0;
    text.stories.push_back({{{"First\r", {}}, {"Second\r", bulleted}}});

    librevenge::RVNGPropertyList reported;
    reported.insert("fo:margin-bottom", 0.5); // the library's value stays
    Recording rec;
    rec.pages.push_back(page(300, 300, textObject(box(0, 0, 200, 200), {{{}, "First"}, {reported, "Second"}})));
    quill::complete(rec, text);
    const auto &calls = rec.pages[0].calls;
    const librevenge::RVNGPropertyList &first = calls[1].props, &second = calls[6].props;
    ASSERT_EQ(calls[6].op, Op::OpenParagraph);
    EXPECT_NEAR(props::length(first, "fo:margin-bottom"), 24, 0.01);
    EXPECT_NEAR(props::number(first, "fo:line-height"), 1.5, 0.001);
    EXPECT_NEAR(props::length(second, "fo:margin-bottom"), 36, 0.01);
    EXPECT_NEAR(props::length(second, "fo:margin-left"), 18, 0.01);
    EXPECT_EQ(props::string(second, "text:bullet-char"), "\u2022");
    EXPECT_EQ(props::string(second, "tessal:marker-font"), "Symbol");

    // A text object whose text matches no story is left alone.
    Recording other;
    other.pages.push_back(page(300, 300, textObject(box(0, 0, 200, 200), {{{}, "Else"}})));
    quill::complete(other, text);
    EXPECT_FALSE(other.pages[0].calls[1].props["fo:margin-bottom"]);
}

// A paragraph's hyperlinks reach it with where each begins, counted in the
// characters the reading library passes on too; links to anything but a
// web or mail address, which would run something at a click, do not.
TEST(CompleteParagraphs, HyperlinksToWebAndMailAddressesReachTheirParagraph)
{
    quill::TextStream text;
    text.stories.push_back({{{"Visit our site\r", {}, 0}, {"Write to us\r", {}, 15}}});
    text.links = {{6, "file:///etc/passwd"},
                  {10, "https://example.org/a"},
                  {15, "javascript:alert(1)"},
                  {24, "MAILTO:us@example.org"},
                  {25, "http://example.org/\nb"}};
    Recording rec;
    rec.pages.push_back(page(300, 300, textObject(box(0, 0, 200, 200), {{{}, "Visit our site"}, {{}, "Write to us"}})));
    quill::complete(rec, text);
    const auto &calls = rec.pages[0].calls;
    ASSERT_EQ(calls[6].op, Op::OpenParagraph);
    const librevenge::RVNGPropertyListVector *first = calls[1].props.child("tessal:links");
    const librevenge::RVNGPropertyListVector *second = calls[6].props.child("tessal:links");
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->count(), 1u);
    EXPECT_EQ(props::integer((*first)[0], "tessal:key-offset"), 8); // "Visitour" before "site"
    EXPECT_EQ(props::string((*first)[0], "xlink:href"), "https://example.org/a");
    ASSERT_EQ(second->count(), 1u);
    EXPECT_EQ(props::integer((*second)[0], "tessal:key-offset"), 7); // "Writeto" before "us"
    EXPECT_EQ(props::string((*second)[0], "xlink:href"), "MAILTO:us@example.org");
}

TEST(TextStream, HyperlinksAreReadWithWhereTheirTextBegins)
{
    const quill::TextStream t = corpusText("pub2007_poi_LinkAt10And20And30And40.pub");
    ASSERT_EQ(t.links.size(), 4u);
    const uint32_t at[] = {10, 20, 30, 40};
    const char *uri[] = {"http://poi.apache.org/", "http://poi.apache.org/poifs/", "http://poi.apache.org/hpbf/",
                         "http://poi.apache.org/hssf/"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(t.links[i].at, at[i]);
        EXPECT_EQ(t.links[i].uri, uri[i]);
    }
    // A document of several stories keeps a list of links for each.
    const quill::TextStream sample = corpusText("pub2007_poi_Sample.pub");
    std::map<uint32_t, std::string> byPlace;
    for (const quill::Hyperlink &l : sample.links)
        byPlace[l.at] = l.uri;
    EXPECT_EQ(sample.links.size(), 5u);
    EXPECT_EQ(byPlace[351], "http://poi.apache.org/"); // the fifth story's "This is a link to Apache POI"
    EXPECT_EQ(byPlace[398], "C:\\Documents and Settings\\Nick\\My Documents\\Booleans.xlsx");
    EXPECT_EQ(byPlace[440], "mailto:dev@poi.apache.org?subject=HPBF"); // the sixth's "email link"
}

TEST(CompleteParagraphs, CorpusBrochureGetsBulletsAndNormalSpacing)
{
    Recording rec;
    ASSERT_EQ(loadDocumentFile(pstest::corpusDoc("pub2016plus_dlx_brochure_r2.pub"), rec), LoadStatus::Ok);
    int bullets = 0;
    bool headingSpaced = false;
    for (const RecordedPage &p : rec.pages)
        for (size_t i = 0; i + 3 < p.calls.size(); ++i) {
            if (p.calls[i].op != Op::OpenParagraph)
                continue;
            const std::string text = p.calls[i + 2].text;
            if (text.rfind("Most software", 0) == 0 || text.rfind("Backup solutions", 0) == 0)
                bullets += props::string(p.calls[i].props, "text:bullet-char") == "\u2022";
            if (text.rfind("Request a feature", 0) == 0)
                headingSpaced = std::fabs(props::length(p.calls[i].props, "fo:margin-bottom") - 6) < 0.01;
        }
    EXPECT_GE(bullets, 2);
    EXPECT_TRUE(headingSpaced);
}

TEST(CompleteParagraphs, BoxesThatDoNotHyphenateAreMarked)
{
    struct Case {
        const char *document, *paragraph; // its text, or how it starts ("...")
        bool hyphenates;
    };
    // Publisher's own PDFs of these documents hyphenate the body text and
    // leave the headings of these boxes whole where a hyphen would fit.
    for (const Case &c : {Case {"pub2016plus_dlx_brochure_r2.pub", "Digital Linguistics (DLx)", false},
                          Case {"pub2016plus_dlx_brochure_r2.pub", "What is Digital Linguistics?", false},
                          Case {"pub2016plus_dlx_brochure_r2.pub", "Digital Linguistics (DLx) is the science...", true},
                          Case {"pub2016plus_dlx_brochure_r2.pub", "Standalone tools for converting...", true},
                          Case {"pub2010_hackpsu_brochure.pub", "Affordable braces treatment...", false},
                          Case {"pub2010_hackpsu_brochure.pub", "We practice strict sterilization...", true}}) {
        SCOPED_TRACE(c.paragraph);
        std::string start = c.paragraph;
        const bool prefix = start.size() > 3 && start.compare(start.size() - 3, 3, "...") == 0;
        if (prefix)
            start.resize(start.size() - 3);
        Recording rec;
        ASSERT_EQ(loadDocumentFile(pstest::corpusDoc(c.document), rec), LoadStatus::Ok);
        int found = 0;
        for (const RecordedPage &p : rec.pages)
            for (size_t i = 0; i + 2 < p.calls.size(); ++i) {
                std::string text = p.calls[i + 2].text; // the last of a story keeps its paragraph end
                if (!text.empty() && text.back() == '\r')
                    text.pop_back();
                if (p.calls[i].op == Op::OpenParagraph && (prefix ? text.rfind(start, 0) == 0 : text == start)) {
                    ++found;
                    EXPECT_EQ(props::string(p.calls[i].props, "fo:hyphenate", "true") != "false", c.hyphenates);
                }
            }
        EXPECT_GE(found, 1);
    }
}

// ---- spacing inherited from a style ----

TEST_F(Typography, ParagraphSitsWhereItsStyleSpacingPutsIt)
{
    quill::TextStream text;
    quill::ParagraphProps normal;
    normal.spaceAfter = 30 * 12700;
    text.styles.push_back(normal);
    text.stories.push_back({{{"First\r", {}}, {"Second\r", {}}}});
    auto second = [&](bool styled) {
        Recording rec;
        rec.pages.push_back(page(300, 300, textObject(box(36, 36, 200, 200), {{{}, "First"}, {{}, "Second"}})));
        if (styled)
            quill::complete(rec, text);
        const std::vector<Word> ws = words(rec);
        const Word *w = find(ws, "Second");
        return w ? w->y0 : -1000.0;
    };
    EXPECT_NEAR(second(true) - second(false), 30, 0.5);
}

// ---- hyphenation ----

TEST(Hyphenation, PointsComeFromTheLanguagesDictionary)
{
    struct Case {
        const char *word, *language, *country;
        std::vector<size_t> points;
    };
    for (const Case &c : {Case {"documentation", "en", "US", {3, 4, 7, 9}},
                          Case {"Converting", "en", "GB", {3, 7}},
                          Case {"Silbentrennung", "de", "DE", {3, 6, 10}},
                          Case {"documentation", "xx", "", {}},        // no dictionary: no points
                          Case {"documentation", "../en", "US", {}},   // no path from a document's language
                          Case {"abcd", "en", "US", {}}}) {            // too short
        SCOPED_TRACE(c.word + std::string(" ") + c.language);
        EXPECT_EQ(hyphenationPoints(c.word, c.language, c.country), c.points);
    }
    std::vector<size_t> inserted;
    EXPECT_EQ(insertSoftHyphens("see digitallinguistics.io (converting)", "en", "US", inserted),
              "see digitallinguistics.io (con\u00ADvert\u00ADing)");
    EXPECT_EQ(inserted.size(), 2u);
}

struct HyphenCase {
    const char *name;
    const char *language;
    double width;       // of the box, points
    const char *text;
    const char *broken; // the line-end fragment with its hyphen, or "" for none
    bool boxHyphenates = true;
};

class Hyphenated : public Typography, public ::testing::WithParamInterface<HyphenCase> {};

TEST_P(Hyphenated, AtADictionaryPointWithAHyphen)
{
    const HyphenCase &c = GetParam();
    Recording rec;
    librevenge::RVNGPropertyList para;
    if (!c.boxHyphenates)
        para.insert("fo:hyphenate", "false");
    rec.pages.push_back(page(400, 300, textObject(box(36, 36, c.width, 200), {{para, c.text}}, span(12, c.language, ""))));
    const std::vector<Word> ws = words(rec);
    std::string all;
    for (const Word &w : ws)
        all += w.text + " ";
    if (*c.broken) {
        EXPECT_NE(find(ws, c.broken), nullptr) << all;
    } else {
        for (const Word &w : ws)
            EXPECT_EQ(w.text.find('-'), std::string::npos) << all;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Hyphenated,
    ::testing::Values(
        // "documentation" does not fit after "Read the"; "documen-" does
        // (doc-u-men-ta-tion).
        HyphenCase {"english", "en", 110, "Read the documentation now", "documen-"},
        // A language without a dictionary: the word goes down whole.
        HyphenCase {"no dictionary", "xx", 110, "Read the documentation now", ""},
        // A box whose setting is off.
        HyphenCase {"box turns it off", "en", 110, "Read the documentation now", "", false}),
    [](const auto &info) {
        std::string n = info.param.name;
        for (char &ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

TEST_F(Typography, WordLongerThanItsLinesKeepsEveryLetter)
{
    // Broken at its dictionary points where it can be, for want of room elsewhere.
    const std::string word = "azeazazeaezzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzaazeeeeeeee";
    for (const char *language : {"fr", "en", "xx"}) {
        SCOPED_TRACE(language);
        Recording rec;
        rec.pages.push_back(page(300, 300, textObject(box(36, 36, 112.5, 36), {{{}, word}}, span(10, language, "FR"))));
        std::string letters;
        for (const Word &w : words(rec))
            for (char c : w.text)
                if (c != '-')
                    letters += c;
        EXPECT_EQ(letters, word);
    }
}

TEST(Hyphenation, WordStartingWithinTheZoneGoesDownWhole)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t *cr = cairo_create(surface);
    PangoContext *ctx = createTextContext(cr);
    // P052 has no glyph for the joiner that keeps a word whole.
    for (const char *font : {"Liberation Sans 12", "P052 12"}) {
        SCOPED_TRACE(font);
        auto layoutOf = [&](const std::string &text, double width) {
            PangoLayout *l = pango_layout_new(ctx);
            PangoFontDescription *fd = pango_font_description_from_string(font);
            pango_layout_set_font_description(l, fd);
            pango_font_description_free(fd);
            PangoAttrList *attrs = pango_attr_list_new();
            pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(TRUE));
            pango_layout_set_attributes(l, attrs);
            pango_attr_list_unref(attrs);
            pango_layout_set_text(l, text.c_str(), -1);
            if (width > 0)
                pango_layout_set_width(l, static_cast<int>(width * PANGO_SCALE));
            return l;
        };
        auto naturalWidth = [&](const std::string &text) {
            PangoLayout *l = layoutOf(text, -1);
            int w = 0, h = 0;
            pango_layout_get_size(l, &w, &h);
            g_object_unref(l);
            return w / double(PANGO_SCALE);
        };
        // The line ends at "con-" with this much room left before "converting".
        const double width = naturalWidth("Read thereafter con-") + 1;
        const double room = width - naturalWidth("Read thereafter ");
        for (double zone : {room - 2, room + 2}) {
            std::string text = "Read thereafter con\u00ADvert\u00ADing";
            PangoLayout *l = layoutOf(text, width);
            ASSERT_EQ(pango_layout_get_line_readonly(l, 1)->start_index, static_cast<int>(std::string("Read thereafter con\u00AD").size()));
            applyHyphenationZone(l, text, width, 0, zone);
            const bool kept = zone < room;
            EXPECT_EQ(text.find("\u00AD") != std::string::npos, kept) << zone;
            EXPECT_EQ(pango_layout_get_line_readonly(l, 1)->start_index,
                      static_cast<int>(std::string(kept ? "Read thereafter con\u00AD" : "Read thereafter ").size()));
            // The word taken down keeps its line as high as the others.
            auto lineHeight = [&](int i) {
                PangoRectangle logical;
                pango_layout_line_get_extents(pango_layout_get_line_readonly(l, i), nullptr, &logical);
                return logical.height;
            };
            EXPECT_EQ(lineHeight(1), lineHeight(0)) << zone;
            std::vector<size_t> hyphens;
            EXPECT_EQ(settleHyphens(l, text, hyphens), kept);
            if (kept) {
                EXPECT_EQ(text, "Read thereafter con-verting");
                EXPECT_EQ(hyphens, std::vector<size_t> {19});
            }
            g_object_unref(l);
        }
    }
    g_object_unref(ctx);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// ---- text around objects ----

struct WrapCase {
    const char *name;
    int mode;                   // TextWrap::mode
    bool behind, boxInFront;    // the object behind the text, or the text box in front of it
    bool textInside;            // whether text may be under the object
    bool textBeside;            // whether text runs beside it, left of it
};

class WrapAround : public Typography, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapAround, SquarePictureNeverHasTextOverIt)
{
    const WrapCase &c = GetParam();
    std::string story;
    for (int i = 0; i < 150; ++i)
        story += "word ";
    librevenge::RVNGPropertyList textBox = box(36, 36, 300, 300);
    // The object: an outline only, so that text under it would show.
    librevenge::RVNGPropertyList outline;
    outline.insert("draw:fill", "none");
    outline.insert("draw:stroke", "solid");
    outline.insert("svg:stroke-color", "#ff0000");
    std::vector<DrawCall> calls = textObject(textBox, {{{}, story}});
    calls.insert(calls.end(), {{Op::SetStyle, outline, {}}, {Op::Rectangle, box(186, 96, 100, 100), {}}});
    TextWrap own;
    own.x = 36, own.y = 36, own.width = 300, own.height = 300, own.mode = 0, own.drawn = true;
    TextWrap picture;
    picture.x = 186, picture.y = 96, picture.width = 100, picture.height = 100;
    picture.mode = c.mode, picture.behindText = c.behind, picture.drawn = true;
    picture.left = picture.right = picture.top = picture.bottom = 6;
    if (c.mode == 1 || c.mode == 4) // a triangle: its top left half
        picture.polygon = {{186, 96}, {286, 96}, {186, 196}};
    Recording rec;
    rec.pages.push_back(page(400, 400, calls));
    rec.pages[0].wraps = c.boxInFront ? std::vector<TextWrap> {picture, own} : std::vector<TextWrap> {own, picture};
    rec.pages[0].calls[0].props.insert("tessal:wrap-index", c.boxInFront ? 1 : 0);

    cairo_surface_t *img = pstest::renderPage(write(rec), 1, 72, dir.path());
    ASSERT_NE(img, nullptr);
    // Inside the outline (its line left out); for the triangle its corner only.
    const int inside = c.mode == 1 || c.mode == 4 ? ink(img, 190, 100, 230, 140) : ink(img, 190, 100, 282, 192);
    if (c.textInside)
        EXPECT_GT(inside, 0);
    else
        EXPECT_EQ(inside, 0);
    const int beside = ink(img, 40, 110, 170, 180);
    if (c.textBeside)
        EXPECT_GT(beside, 0);
    else
        EXPECT_EQ(beside, 0);
    EXPECT_GT(ink(img, 40, 210, 330, 240), 0); // text goes on below the object
    cairo_surface_destroy(img);
    // And none of it is lost.
    std::string found = pstest::extractText(write(rec), dir.path());
    size_t n = 0;
    for (size_t at = found.find("word"); at != std::string::npos; at = found.find("word", at + 1))
        ++n;
    EXPECT_EQ(n, 150u);
}

INSTANTIATE_TEST_SUITE_P(Cases, WrapAround,
                         ::testing::Values(WrapCase {"square", 0, false, false, false, true},
                                           WrapCase {"tight", 1, false, false, false, true},
                                           WrapCase {"through", 4, false, false, false, true},
                                           WrapCase {"top_and_bottom", 3, false, false, false, false},
                                           WrapCase {"none", 2, false, false, true, true},
                                           WrapCase {"behind_the_text", 0, true, false, true, true},
                                           WrapCase {"text_box_in_front", 0, false, true, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Typography, ColumnsTakeTheTextInTurn)
{
    std::string story;
    for (int i = 0; i < 40; ++i)
        story += "word" + std::to_string(i) + " ";
    librevenge::RVNGPropertyList b = box(36, 36, 300, 60);
    b.insert("fo:column-count", 2);
    b.insert("fo:column-gap", 20, librevenge::RVNG_POINT);
    Recording rec;
    rec.pages.push_back(page(400, 400, textObject(b, {{{}, story}})));
    const std::vector<Word> ws = words(rec);
    const Word *first = find(ws, "word0"), *last = find(ws, "word39");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(first->x0, 36, 1);
    EXPECT_GT(last->x0, 36 + 160 - 1); // in the second column, which starts 140 + 20 pt in
    for (const Word &w : ws)
        EXPECT_TRUE(w.x1 <= 176 + 0.5 || w.x0 >= 196 - 0.5) << w.text << " in the gap";
}

} // namespace

namespace {

// A page whose text box has, in front of it, an object of `wrapMode` at
// (ox, oy) ox x oy points, and a paragraph of `paraProps`.
Recording boxBehindObject(const librevenge::RVNGPropertyList &paraProps, const std::string &text, double ox, double oy,
                          double ow, double oh)
{
    librevenge::RVNGPropertyList textBox = box(72, 72, 300, 200);
    textBox.insert("tessal:wrap-index", 0);
    librevenge::RVNGPropertyList outline;
    outline.insert("draw:fill", "none");
    outline.insert("draw:stroke", "solid");
    std::vector<DrawCall> calls = textObject(textBox, {{paraProps, text}});
    calls.insert(calls.end(), {{Op::SetStyle, outline, {}}, {Op::Rectangle, box(ox, oy, ow, oh), {}}});
    TextWrap own;
    own.x = 72, own.y = 72, own.width = 300, own.height = 200, own.drawn = true;
    TextWrap object;
    object.x = ox, object.y = oy, object.width = ow, object.height = oh, object.drawn = true;
    object.left = object.right = object.top = object.bottom = 2.88;
    Recording rec;
    rec.pages.push_back(page(612, 792, calls));
    rec.pages[0].wraps = {own, object};
    return rec;
}

} // namespace

TEST_F(Typography, FrameAroundTheWholeBoxLeavesItsTextInPlace)
{
    // A border drawn in front of a poster's boxes, each inside it: its
    // square wrap would leave no line any room, and Publisher sets the
    // text where it is.
    const Recording rec = boxBehindObject({}, "Generative music with sample networks", 36, 36, 540, 720);
    const std::vector<Word> ws = words(rec);
    const Word *first = find(ws, "Generative");
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->x0, 72, 1);
    EXPECT_LT(first->y0, 90);
    for (const Word &w : ws)
        EXPECT_LT(w.y1, 272) << w.text << " left its box";
}

TEST_F(Typography, ObjectReachingPastTheBoxNeverPushesTextOffIt)
{
    // A picture over the lower part of the box and on down the page: the
    // lines it leaves no room for stay in the box, not below the picture.
    std::string story;
    for (int i = 0; i < 120; ++i)
        story += "word ";
    const Recording rec = boxBehindObject({}, story, 50, 150, 400, 600);
    const std::vector<Word> ws = words(rec);
    EXPECT_EQ(std::count_if(ws.begin(), ws.end(), [](const Word &w) { return w.text == "word"; }), 120);
    for (const Word &w : ws)
        EXPECT_LT(w.y0, 792) << "off the page";
    const auto below = std::count_if(ws.begin(), ws.end(), [](const Word &w) { return w.y0 > 150 + 600; });
    EXPECT_EQ(below, 0) << "lines pushed below the picture";
}

TEST_F(Typography, ParagraphIndentedPastItsColumnBesideAnObjectIsSet)
{
    // Indents wider than the column leave no stretch a point wide; the
    // line is set at the indent as without the object, not moved down a
    // point at a time.
    librevenge::RVNGPropertyList para;
    para.insert("fo:margin-left", 250, librevenge::RVNG_POINT);
    para.insert("fo:text-indent", 80, librevenge::RVNG_POINT);
    std::string story;
    for (int i = 0; i < 40; ++i)
        story += "kalame ";
    const Recording rec = boxBehindObject(para, story, 80, 80, 60, 40);
    // The first line has no room for a whole word: its letters go on in
    // the next.
    std::string letters, expected;
    for (const Word &w : words(rec)) {
        letters += w.text;
        EXPECT_LT(w.y0, 792) << "off the page";
    }
    for (char c : story)
        if (c != ' ')
            expected += c;
    EXPECT_EQ(letters, expected);
}

TEST_F(Typography, OverflowShowsDownToThePageEdgeOnly)
{
    // A box near the page's bottom with more text than it holds: what
    // overflows stays visible below it (a stand-in font may need a little
    // more room), but no line is drawn past the page, where none would see
    // it and a reader would find words no page shows.
    std::string story;
    for (int i = 1; i <= 200; ++i)
        story += "w" + std::to_string(i) + " ";
    Recording rec;
    rec.pages.push_back(page(300, 400, textObject(box(36, 300, 228, 40), {{{}, story}})));
    // Printed on paper twice the page's size, so that lines past the page
    // would still be on the sheet.
    rec.paperWidth = 600;
    rec.paperHeight = 800;
    int below = 0, last = 0;
    for (const Word &w : words(rec)) {
        const double y = w.y1 - 200; // the page lies 200 pt down the sheet
        EXPECT_LE(y, 400) << w.text << " past the page";
        below += y > 340;
        last = std::max(last, std::atoi(w.text.c_str() + 1));
    }
    EXPECT_GT(below, 0) << "the overflow on the page is hidden";
    EXPECT_LT(last, 200);
}

TEST_F(Typography, SingleWordTooLongForItsLineBreaksWithoutAHyphen)
{
    // A masthead in a stand-in font wider than the original: the word goes
    // on in the next line, every letter kept, and no hyphen is put in
    // although the dictionary has points in it.
    Recording rec;
    rec.pages.push_back(page(300, 300, textObject(box(36, 36, 120, 200), {{{}, "Optimistically"}}, span(28))));
    std::string letters;
    size_t lines = 0;
    for (const Word &w : words(rec)) {
        EXPECT_EQ(w.text.find('-'), std::string::npos) << w.text;
        letters += w.text;
        ++lines;
    }
    EXPECT_EQ(letters, "Optimistically");
    EXPECT_GE(lines, 2u);
}

TEST(Headings, SetLargerThanTheBodyTextAreNotHyphenated)
{
    std::string body;
    for (int i = 0; i < 30; ++i)
        body += "documentation ";
    librevenge::RVNGPropertyList heading = span(24), mixed = span(24), small = span(10);
    std::vector<DrawCall> calls = textObject(box(36, 36, 300, 300), {{{}, "Responsibilities"}}, heading);
    for (const DrawCall &c : textObject(box(36, 136, 300, 300), {{{}, body}}, small))
        calls.push_back(c);
    // A paragraph with a word at the body's size is no heading.
    std::vector<DrawCall> both = textObject(box(36, 436, 300, 300), {{{}, "Large"}}, mixed);
    both.insert(both.end() - 2, {{Op::OpenSpan, small, {}}, {Op::Text, {}, " small"}, {Op::CloseSpan, {}, {}}});
    calls.insert(calls.end(), both.begin(), both.end());
    Recording rec;
    rec.pages.push_back(page(400, 800, calls));
    EXPECT_DOUBLE_EQ(bodyTextSize(rec), 10);
    keepHeadingsWhole(rec);
    std::vector<std::string> marks;
    for (const DrawCall &c : rec.pages[0].calls)
        if (c.op == Op::OpenParagraph)
            marks.push_back(props::string(c.props, "fo:hyphenate", "-"));
    EXPECT_EQ(marks, (std::vector<std::string> {"false", "-", "-"}));
}
