// Where pages and text boxes put things: the paper the document prints on,
// a text box's columns and its vertical alignment, checked on built streams,
// small call sequences and a corpus document through Ghostscript and
// pdftotext.

#include "PsHelpers.h"
#include "pubserver/ContentsStream.h"
#include "pubserver/DocumentLoader.h"
#include "pubserver/Props.h"
#include "pubserver/Shapes.h"
#include "pubserver/TextFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace pubserver;
using Op = DrawCall::Op;

namespace {

// A "Contents" stream as Publisher 2002 and later write it: a header whose
// 0x1a holds the trailer's offset, chunks, and a trailer whose directory
// lists each chunk's type and offset.
class ContentsBuilder {
public:
    ContentsBuilder() : m_bytes(0x1e, 0)
    {
        const unsigned char magic[] = {0xe8, 0xac, 0x2c, 0x00};
        std::copy(magic, magic + 4, m_bytes.begin());
    }
    /// A chunk of `type` holding four-byte blocks (id, value).
    void chunk(uint32_t type, const std::vector<std::pair<uint8_t, uint32_t>> &fields)
    {
        const size_t at = m_bytes.size();
        u32(0);
        for (auto [id, value] : fields) {
            m_bytes.push_back(id);
            m_bytes.push_back(0x20);
            u32(value);
        }
        put32(at, static_cast<uint32_t>(m_bytes.size() - at));
        m_refs.emplace_back(type, static_cast<uint32_t>(at));
    }
    std::vector<unsigned char> finish()
    {
        const size_t trailer = m_bytes.size();
        put32(0x1a, static_cast<uint32_t>(trailer));
        u32(0);
        m_bytes.push_back(0);
        m_bytes.push_back(0x90); // the directory
        const size_t directory = m_bytes.size();
        u32(0);
        for (auto [type, offset] : m_refs) {
            m_bytes.push_back(0);
            m_bytes.push_back(0x88);
            u32(4 + 12);
            for (auto [id, value] : {std::pair<uint8_t, uint32_t>(0x02, type), {0x04, offset}}) {
                m_bytes.push_back(id);
                m_bytes.push_back(0x20);
                u32(value);
            }
        }
        put32(directory, static_cast<uint32_t>(m_bytes.size() - directory));
        put32(trailer, static_cast<uint32_t>(m_bytes.size() - trailer));
        return m_bytes;
    }

private:
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void put32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
    std::vector<unsigned char> m_bytes;
    std::vector<std::pair<uint32_t, uint32_t>> m_refs;
};

constexpr uint32_t kA4Long = 10692000, kA4Short = 7560000; // EMUs

contents::Paper paperOf(const std::vector<unsigned char> &bytes)
{
    return contents::paper(officeart::Bytes(bytes.data(), bytes.size()));
}

TEST(ContentsStream, PaperOfThePrintSettings)
{
    ContentsBuilder b;
    b.chunk(0x44, {{0x01, 7}});
    b.chunk(0x8f, {{0x06, 300}, {0x0b, kA4Long}, {0x0c, kA4Short}});
    const contents::Paper p = paperOf(b.finish());
    EXPECT_NEAR(p.width, 841.89, 0.01);
    EXPECT_NEAR(p.height, 595.28, 0.01);
}

TEST(ContentsStream, FormatTellsWhichPublisherSavedTheDocument)
{
    ContentsBuilder b;
    b.chunk(0x44, {{0x01, 7}});
    std::vector<unsigned char> bytes = b.finish();
    bytes[12] = 0x1a;
    EXPECT_EQ(contents::format(officeart::Bytes(bytes.data(), bytes.size())), 0x1au);
    bytes[2] = 0x22; // Publisher 2000's stream
    EXPECT_EQ(contents::format(officeart::Bytes(bytes.data(), bytes.size())), 0u);
    EXPECT_EQ(contents::format(officeart::Bytes(bytes.data(), 13)), 0u);
}

TEST(ContentsStream, NoPaperWhereTheStreamNamesNoneOrIsDamaged)
{
    ContentsBuilder none;
    none.chunk(0x44, {{0x0b, kA4Long}, {0x0c, kA4Short}}); // the same ids in another chunk
    ContentsBuilder zero;
    zero.chunk(0x8f, {{0x0b, 0}, {0x0c, kA4Short}});
    ContentsBuilder good;
    good.chunk(0x8f, {{0x0b, kA4Long}, {0x0c, kA4Short}});
    const std::vector<unsigned char> whole = good.finish();

    std::vector<unsigned char> oldVersion = whole;
    oldVersion[2] = 0x22; // Publisher 2000 lays the stream out otherwise
    std::vector<unsigned char> trailerOutside = whole;
    trailerOutside[0x1a + 3] = 0x7f;
    std::vector<unsigned char> chunkTooLong = whole;
    chunkTooLong[0x1e + 2] = 0x10; // the chunk claims 1 MiB more than there is
    const std::vector<unsigned char> cut(whole.begin(), whole.begin() + 0x30);

    const std::pair<const char *, std::vector<unsigned char>> cases[] = {
        {"no print settings", none.finish()},
        {"zero width", zero.finish()},
        {"older version", oldVersion},
        {"trailer past the end", trailerOutside},
        {"chunk longer than the stream", chunkTooLong},
        {"cut short", cut},
        {"empty", {}},
    };
    for (const auto &[name, bytes] : cases)
        EXPECT_FALSE(paperOf(bytes).known()) << name;
    EXPECT_TRUE(paperOf(whole).known());
}

const pstest::PdfWord *findWord(const std::vector<pstest::PdfWord> &words, const std::string &text)
{
    for (const pstest::PdfWord &w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

TEST(PageLayout, LetterBrochureOnA4PaperPrintsOnA4WithThePageCentred)
{
    // The brochure's pages are Letter landscape, its print settings A4
    // landscape: Publisher's own PDF is A4, the page centred on it.
    Recording rec;
    ASSERT_EQ(loadDocumentFile(pstest::corpusDoc("pub2010_hackpsu_brochure.pub"), rec), LoadStatus::Ok);
    pstest::TempDir dir;
    const std::string ps = dir.file("brochure.ps"), pdf = dir.file("brochure.pdf");
    {
        const auto written = pstest::writePages(rec, {0}, ps);
        ASSERT_TRUE(written) << written.error();
    }
    ASSERT_TRUE(pstest::makePdf(ps, pdf));
    std::string info;
    ASSERT_EQ(pstest::run({"pdfinfo", pdf}, &info), 0);
    double width = 0, height = 0;
    const size_t at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos) << info;
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height), 2) << info;
    // PostScript page sizes are whole points. Publisher's PDF is A4 and
    // cuts 8.5 pt (1.4 %) off the page's top and bottom.
    EXPECT_NEAR(width, 841.9, 1);
    EXPECT_NEAR(height, 595.3, 1);
    // Where Publisher's PDF has the list's first word: 25 pt further right
    // than on a Letter page.
    const pstest::PdfWord *w = findWord(pstest::pdfWords(pdf, 1), "Regular");
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->x0, 97.6, 2);
}

TEST(PageLayout, SheetIsThePaperGrownWherePageIsLarger)
{
    struct Case {
        const char *name;
        double paperWidth, paperHeight, pageWidth, pageHeight;
        double inkTop, inkBottom; // where the page draws; -1: not measured
        double width, height, left, top;
    };
    const Case cases[] = {
        {"no paper", 0, 0, 612, 792, -1, -1, 612, 792, 0, 0},
        {"Letter landscape on A4: a sliver cut", 842, 595, 792, 612, 0, 612, 842, 595, 25, -8.5},
        {"A1 poster on A4 landscape: printed in tiles", 842, 595, 1684, 2384, -1, -1, 1684, 2384, 0, 0},
        {"A1 poster drawn in its middle only", 842, 595, 1684, 2384, 1000, 1300, 1684, 595, 0, -894.5},
        {"A1 poster drawn to its edges", 842, 595, 1684, 2384, 0, 2384, 1684, 2384, 0, 0},
        {"paper as large as the page", 612, 792, 612, 792, -1, -1, 612, 792, 0, 0},
        {"wider paper, much shorter than the page", 1000, 500, 600, 800, 0, 800, 1000, 800, 200, 0},
    };
    for (const Case &c : cases) {
        Recording rec;
        rec.paperWidth = c.paperWidth;
        rec.paperHeight = c.paperHeight;
        RecordedPage page;
        page.props.insert("svg:width", c.pageWidth, librevenge::RVNG_POINT);
        page.props.insert("svg:height", c.pageHeight, librevenge::RVNG_POINT);
        if (c.inkTop >= 0) {
            page.inkKnown = true;
            page.inkLeft = 0;
            page.inkRight = c.pageWidth;
            page.inkTop = c.inkTop;
            page.inkBottom = c.inkBottom;
        }
        double width = 0, height = 0, left = 0, top = 0;
        rec.sheet(page, width, height, left, top);
        EXPECT_DOUBLE_EQ(width, c.width) << c.name;
        EXPECT_DOUBLE_EQ(height, c.height) << c.name;
        EXPECT_DOUBLE_EQ(left, c.left) << c.name;
        EXPECT_DOUBLE_EQ(top, c.top) << c.name;
    }
}

// The corpus documents that open.
std::vector<std::string> corpusDocuments()
{
    std::vector<std::string> names;
    const std::string dir = pstest::corpusDoc("");
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".pub")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PageLayout, EveryObjectOfTheCorpusLiesOnAPageThatItsSheetDoesNotCut)
{
    const std::vector<std::string> names = corpusDocuments();
    ASSERT_GT(names.size(), 50u) << "corpus not found";
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t *scratch = cairo_create(surface);
    int opened = 0;
    for (const std::string &name : names) {
        Recording rec;
        if (loadDocumentFile(pstest::corpusDoc(name), rec) != LoadStatus::Ok)
            continue; // Publisher 1.0, damaged documents
        ++opened;
        for (size_t i = 0; i < rec.pages.size(); ++i) {
            const RecordedPage &page = rec.pages[i];
            double pw = 0, ph = 0, sw = 0, sh = 0, left = 0, top = 0;
            Recording::pageSize(page, pw, ph);
            rec.sheet(page, sw, sh, left, top);
            const std::string where = name + " page " + std::to_string(i + 1);
            // The sheet cuts off a sliver at most, or nothing the page draws.
            const double cutX = std::max(0.0, -left), cutY = std::max(0.0, -top);
            EXPECT_TRUE((cutX <= 0.02 * pw || (page.inkLeft >= cutX && page.inkRight <= pw - cutX))
                        && (cutY <= 0.02 * ph || (page.inkTop >= cutY && page.inkBottom <= ph - cutY)))
                << where << ": a " << pw << " x " << ph << " page on a " << sw << " x " << sh << " sheet";
            std::vector<const RecordedPage *> layers {&page};
            for (const RecordedPage &m : rec.masters)
                if (!page.masterName.empty() && m.masterName == page.masterName)
                    layers.push_back(&m);
            for (const RecordedPage *layer : layers)
                for (const DrawCall &c : layer->calls) {
                    Extents e;
                    if (!callExtents(scratch, c, e))
                        continue;
                    EXPECT_FALSE(e.x1 < 0 || e.y1 < 0 || e.x0 > pw || e.y0 > ph)
                        << where << ": an object at " << e.x0 << "," << e.y0 << " .. " << e.x1 << "," << e.y1
                        << " lies off the page";
                }
        }
    }
    EXPECT_GT(opened, 50);
    cairo_destroy(scratch);
    cairo_surface_destroy(surface);
}

// ---- text boxes ----

// A text object at (x, y), w x h points with `pad` points of inner margin
// all round, and its extra properties.
librevenge::RVNGPropertyList textBox(double x, double y, double w, double h, double pad,
                                     std::initializer_list<std::pair<const char *, const char *>> more = {})
{
    librevenge::RVNGPropertyList p;
    p.insert("svg:x", x, librevenge::RVNG_POINT);
    p.insert("svg:y", y, librevenge::RVNG_POINT);
    p.insert("svg:width", w, librevenge::RVNG_POINT);
    p.insert("svg:height", h, librevenge::RVNG_POINT);
    for (const char *side : {"fo:padding-left", "fo:padding-right", "fo:padding-top", "fo:padding-bottom"})
        p.insert(side, pad, librevenge::RVNG_POINT);
    for (auto [key, value] : more)
        p.insert(key, value);
    return p;
}

// The calls of a text object holding `paragraphs` in Liberation Sans at
// `size` points, each paragraph with `paraProps`.
std::vector<DrawCall> textObject(const librevenge::RVNGPropertyList &box, const std::vector<std::string> &paragraphs,
                                 double size, const librevenge::RVNGPropertyList &paraProps = {})
{
    librevenge::RVNGPropertyList span;
    span.insert("style:font-name", "Liberation Sans");
    span.insert("fo:font-size", size, librevenge::RVNG_POINT);
    std::vector<DrawCall> calls {{Op::StartText, box, {}}};
    for (const std::string &text : paragraphs) {
        calls.push_back({Op::OpenParagraph, paraProps, {}});
        calls.push_back({Op::OpenSpan, span, {}});
        calls.push_back({Op::Text, {}, text});
        calls.push_back({Op::CloseSpan, {}, {}});
        calls.push_back({Op::CloseParagraph, {}, {}});
    }
    calls.push_back({Op::EndText, {}, {}});
    return calls;
}

// Prints one page of `calls` (6 x 6 inches) and returns its words.
std::vector<pstest::PdfWord> printedWords(std::vector<DrawCall> calls)
{
    Recording rec;
    RecordedPage page;
    page.props.insert("svg:width", 6.0);
    page.props.insert("svg:height", 6.0);
    page.calls = std::move(calls);
    rec.pages.push_back(std::move(page));
    pstest::TempDir dir;
    const std::string ps = dir.file("box.ps"), pdf = dir.file("box.pdf");
    {
        const auto written = pstest::writePages(rec, {0}, ps);
        EXPECT_TRUE(written) << written.error();
    }
    EXPECT_TRUE(pstest::makePdf(ps, pdf));
    return pstest::pdfWords(pdf, 1);
}

// "w1 w2 ... wN": words that tell their place in the story.
std::string numberedWords(int from, int to)
{
    std::string text;
    for (int i = from; i <= to; ++i)
        text += (i > from ? " w" : "w") + std::to_string(i);
    return text;
}

int wordNumber(const pstest::PdfWord &w)
{
    return w.text.size() > 1 && w.text[0] == 'w' ? std::atoi(w.text.c_str() + 1) : -1;
}

TEST(TextBoxColumns, TwoColumnBoxFlowsItsTextDownTheFirstColumnThenTheSecond)
{
    // Inner area 36..396 across, 36..136 down: two columns of 170 points
    // with a gap of 20; the text is more than one column holds.
    const auto box = textBox(30, 30, 372, 112, 6, {{"fo:column-count", "2"}, {"fo:column-gap", "20pt"}});
    const std::vector<pstest::PdfWord> words = printedWords(textObject(box, {numberedWords(1, 60)}, 12));
    ASSERT_FALSE(words.empty());
    int lastLeft = 0, firstRight = 1000, seen = 0;
    double leftTop = 1000, rightTop = 1000;
    for (const pstest::PdfWord &w : words) {
        const int n = wordNumber(w);
        ASSERT_GT(n, 0) << w.text;
        ++seen;
        const bool left = w.x1 <= 36 + 170 + 0.5, right = w.x0 >= 36 + 190 - 0.5;
        EXPECT_TRUE(left || right) << w.text << " lies in the gap at " << w.x0 << ".." << w.x1;
        EXPECT_LE(w.x1, 396.5) << w.text;
        EXPECT_LE(w.y1, 136.5) << w.text << " runs past the box's bottom inset";
        if (left) {
            lastLeft = std::max(lastLeft, n);
            leftTop = std::min(leftTop, w.y0);
        }
        if (right) {
            firstRight = std::min(firstRight, n);
            rightTop = std::min(rightTop, w.y0);
        }
    }
    EXPECT_EQ(seen, 60);
    // The story goes on in the second column where the first ends, from its top.
    EXPECT_EQ(firstRight, lastLeft + 1);
    EXPECT_NEAR(rightTop, leftTop, 0.1);
    EXPECT_LT(leftTop, 40);
}

TEST(TextBoxColumns, ColumnsShareTheInnerWidthLessTheGaps)
{
    const auto box = textBox(0, 0, 320, 100, 10, {{"fo:column-count", "3"}, {"fo:column-gap", "15pt"}});
    const std::vector<TextArea> columns = textColumns(box);
    ASSERT_EQ(columns.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(columns[i].width, 90);
        EXPECT_DOUBLE_EQ(columns[i].x, 10 + 105 * i);
        EXPECT_DOUBLE_EQ(columns[i].y, 10);
        EXPECT_DOUBLE_EQ(columns[i].height, 80);
    }
    // A gap wider than the box leaves each column a point.
    const auto crowded = textBox(0, 0, 100, 100, 0, {{"fo:column-count", "4"}, {"fo:column-gap", "2in"}});
    for (const TextArea &c : textColumns(crowded))
        EXPECT_GE(c.width, 1);
    EXPECT_EQ(textColumns(textBox(0, 0, 100, 100, 0)).size(), 1u);
}

TEST(TextBoxAlignment, BottomAlignedBoxPutsItsLastLineOnTheBottomInset)
{
    // Spaced lines and space after the last paragraph: neither the line
    // spacing's room below the last line nor the space after count.
    librevenge::RVNGPropertyList spaced;
    spaced.insert("fo:line-height", 1.4, librevenge::RVNG_PERCENT);
    spaced.insert("fo:margin-bottom", 12.0, librevenge::RVNG_POINT);
    const auto box = textBox(36, 36, 300, 200, 8, {{"draw:textarea-vertical-align", "bottom"}});
    const std::vector<pstest::PdfWord> words = printedWords(textObject(box, {"First paragraph", "Closing words"}, 20, spaced));
    const pstest::PdfWord *last = findWord(words, "words");
    const pstest::PdfWord *first = findWord(words, "First");
    ASSERT_NE(last, nullptr);
    ASSERT_NE(first, nullptr);
    // The line's text ends at its descent, which pdftotext takes as the word's bottom.
    EXPECT_NEAR(last->y1, 36 + 200 - 8, 1.0);
    EXPECT_GT(first->y0, 36 + 8 + 100);
}

TEST(TextBoxAlignment, MiddleAlignedBoxCentresItsLines)
{
    const auto box = textBox(36, 36, 300, 200, 8, {{"draw:textarea-vertical-align", "middle"}});
    const std::vector<pstest::PdfWord> words = printedWords(textObject(box, {"Centred"}, 20));
    const pstest::PdfWord *w = findWord(words, "Centred");
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR((w->y0 + w->y1) / 2, 36 + 100, 1.5);
}

TEST(TextBoxAlignment, TextTallerThanItsBoxStartsAtTheTopInset)
{
    // Bottom alignment cannot lift overflowing text over the box's top:
    // its first line sits where a top-aligned box puts it.
    auto firstLineTop = [](const char *valign) {
        const auto box = textBox(36, 100, 300, 40, 5, {{"draw:textarea-vertical-align", valign}});
        double top = 1000;
        for (const pstest::PdfWord &w : printedWords(textObject(box, {numberedWords(1, 80)}, 14)))
            top = std::min(top, w.y0);
        return top;
    };
    const double top = firstLineTop("top");
    EXPECT_LT(top, 110);
    EXPECT_NEAR(firstLineTop("bottom"), top, 0.1);
    EXPECT_NEAR(firstLineTop("middle"), top, 0.1);
}

// ---- line metrics ----

// The baselines of the paragraphs' first words, top to bottom.
std::vector<double> baselines(const std::vector<pstest::PdfWord> &words, const std::string &first)
{
    std::vector<double> out;
    for (const pstest::PdfWord &w : words)
        if (w.text == first)
            out.push_back(w.y1);
    return out;
}

TEST(LineMetrics, DocumentsOfPublisher2013AndLaterSetLinesByTypographicMetrics)
{
    // Liberation Serif, like Times New Roman, has a header line of 1.149 em
    // and typographic metrics of 1.059 em.
    auto pitch = [](bool typographic) {
        librevenge::RVNGPropertyList para;
        if (typographic)
            para.insert("tessal:line-metrics", "typographic");
        std::vector<DrawCall> calls = textObject(textBox(36, 36, 300, 300, 0), {"Line one", "Line two", "Line three"}, 20, para);
        for (DrawCall &c : calls)
            if (c.op == Op::OpenSpan)
                c.props.insert("style:font-name", "Liberation Serif");
        const std::vector<double> b = baselines(printedWords(calls), "Line");
        return b.size() == 3 ? (b[2] - b[0]) / 2 : 0.0;
    };
    EXPECT_NEAR(pitch(false), 20 * 1.149, 0.15);
    EXPECT_NEAR(pitch(true), 20 * 1.059, 0.15);
}

struct KnownFontCase {
    const char *family;
    bool typographic;
    double emsPerLine; // as Publisher spaces the font's lines
};

class KnownFontLines : public ::testing::TestWithParam<KnownFontCase> {};

TEST_P(KnownFontLines, AreSpacedAsPublisherSpacesTheOriginalFont)
{
    // Georgia is drawn with a look-alike, Roboto with a later version of
    // other metrics; lines keep the original's spacing.
    const KnownFontCase &c = GetParam();
    librevenge::RVNGPropertyList para;
    if (c.typographic)
        para.insert("tessal:line-metrics", "typographic");
    std::vector<DrawCall> calls = textObject(textBox(36, 36, 300, 300, 0), {"Line one", "Line two", "Line three"}, 20, para);
    for (DrawCall &call : calls)
        if (call.op == Op::OpenSpan)
            call.props.insert("style:font-name", c.family);
    const std::vector<double> b = baselines(printedWords(calls), "Line");
    ASSERT_EQ(b.size(), 3u);
    EXPECT_NEAR((b[2] - b[0]) / 2, 20 * c.emsPerLine, 0.15);
}

INSTANTIATE_TEST_SUITE_P(Fonts, KnownFontLines,
                         ::testing::Values(KnownFontCase {"Georgia", true, 1.0698}, KnownFontCase {"Georgia", false, 1.1362},
                                           KnownFontCase {"Roboto", true, 1.0498}, KnownFontCase {"Fira Sans", true, 1.2}),
                         [](const ::testing::TestParamInfo<KnownFontCase> &i) {
                             std::string name = std::string(i.param.family) + (i.param.typographic ? "Typographic" : "Header");
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

TEST(LineMetrics, OnlyNewerDocumentsAreMarkedForTypographicLines)
{
    auto marked = [](const char *name) {
        Recording rec;
        EXPECT_EQ(loadDocumentFile(pstest::corpusDoc(name), rec), LoadStatus::Ok) << name;
        size_t paragraphs = 0, typographic = 0;
        for (const RecordedPage &p : rec.pages)
            for (const DrawCall &c : p.calls)
                if (c.op == Op::OpenParagraph) {
                    ++paragraphs;
                    typographic += props::string(c.props, "tessal:line-metrics") == "typographic";
                }
        EXPECT_GT(paragraphs, 0u) << name;
        return typographic == paragraphs && paragraphs > 0 ? 1 : typographic == 0 ? 0 : -1;
    };
    EXPECT_EQ(marked("pub365_smbalf_poster.pub"), 1);     // saved by Publisher 365
    EXPECT_EQ(marked("pub2010_hackpsu_brochure.pub"), 0); // saved by Publisher 2010
}

} // namespace
