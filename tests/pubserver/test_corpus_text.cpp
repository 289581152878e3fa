// Every corpus document that converts keeps its text on its pages: each
// page is printed on a sheet far larger than itself, so that text drawn
// past the page's edges still reaches the PDF, and pdftotext must find
// every word inside the page, and the words of every text box that holds
// all its text on it.

#include "PsHelpers.h"
#include "pubserver/DocumentLoader.h"
#include "pubserver/Props.h"
#include "pubserver/TextFrame.h"
#include "pubserver/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace pubserver;
using Op = DrawCall::Op;

namespace {

std::vector<std::string> corpusDocuments()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(pstest::corpusDoc(""), ec))
        if (entry.path().extension() == ".pub")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    if (names.empty())
        names.push_back("no corpus found");
    return names;
}

// The runs of letters and digits of `text`, lower case, without marks
// (Thai SARA AM comes out of a PDF as NIKHAHIT and SARA AA, and a reader
// may put a cluster's marks in another order): words found by pdftotext in
// lines and pieces are compared with the text they came from.
std::vector<std::string> letterRuns(const std::string &text)
{
    std::vector<std::string> runs(1);
    gchar *normal = g_utf8_normalize(text.c_str(), static_cast<gssize>(text.size()), G_NORMALIZE_ALL);
    gchar *folded = normal ? g_utf8_casefold(normal, -1) : nullptr;
    g_free(normal);
    for (const gchar *p = folded; p && *p; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (g_unichar_isalnum(c))
            runs.back().append(p, static_cast<size_t>(g_utf8_next_char(p) - p));
        else if (!g_unichar_ismark(c) && !runs.back().empty())
            runs.emplace_back();
    }
    g_free(folded);
    if (runs.back().empty())
        runs.pop_back();
    return runs;
}

std::string letters(const std::string &text)
{
    std::string out;
    for (const std::string &run : letterRuns(text))
        out += run;
    return out;
}

// The words of the text boxes of `page` that hold all their text (nothing
// overflows), and are neither turned nor part of a story linked through
// several boxes; by word, letters and digits only.
std::vector<std::string> wordsThatFit(const RecordedPage &page, int pageNumber)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t *cr = cairo_create(surface);
    std::vector<std::string> out;
    std::map<std::string, int> copies; // of each box's text
    struct Box {
        size_t start, end;
        std::string key;
    };
    std::vector<Box> boxes;
    for (size_t i = 0; i < page.calls.size(); ++i) {
        if (page.calls[i].op != Op::StartText)
            continue;
        size_t end = i;
        std::string text;
        for (int depth = 0; ++end < page.calls.size();) {
            if (page.calls[end].op == Op::StartText)
                ++depth;
            else if (page.calls[end].op == Op::EndText && depth-- == 0)
                break;
            else if (page.calls[end].op == Op::Text)
                text += page.calls[end].text;
        }
        ++copies[text];
        boxes.push_back({i, end, text});
        i = end;
    }
    for (const auto &[start, end, key] : boxes) {
        // Linked boxes repeat their story; each shows a share.
        if (copies[key] > 1 && key.size() >= 40)
            continue;
        const librevenge::RVNGPropertyList &box = page.calls[start].props;
        if (std::fabs(props::number(box, "librevenge:rotate")) > 1e-6)
            continue;
        std::vector<Paragraph> paras = collectParagraphs(page.calls, start + 1, end, pageNumber), rest;
        std::string text;
        for (const Paragraph &p : paras)
            for (const Span &span : p.spans)
                text += span.text + " ";
        fillColumns(cr, box, paras, rest, &page.wraps);
        if (!rest.empty())
            continue;
        for (const std::string &word : letterRuns(text))
            out.push_back(word);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

// Pictures do not move text; leaving them out spares the test most of
// its time.
void withoutPictures(std::vector<RecordedPage> &pages)
{
    for (RecordedPage &page : pages) {
        page.calls.erase(std::remove_if(page.calls.begin(), page.calls.end(),
                                        [](const DrawCall &c) { return c.op == Op::GraphicObject; }),
                         page.calls.end());
        for (DrawCall &c : page.calls)
            if (c.op == Op::SetStyle && props::string(c.props, "draw:fill") == "bitmap")
                c.props.insert("draw:fill", "none");
    }
}

class CorpusText : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusText, LiesInsideItsPages)
{
    const std::string path = pstest::corpusDoc(GetParam() + ".pub");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    Recording rec;
    const LoadStatus status = loadDocumentFile(path, rec);
    if (status != LoadStatus::Ok)
        GTEST_SKIP() << "does not convert (Publisher 1.0 or damaged)";
    withoutPictures(rec.pages);
    withoutPictures(rec.masters);
    // Paper three times the largest page each way: the pages lie in its
    // middle, with room for what runs off them on every side.
    double largest = 0, widest = 0, tallest = 0;
    for (const RecordedPage &page : rec.pages) {
        double w = 0, h = 0;
        Recording::pageSize(page, w, h);
        widest = std::max(widest, w);
        tallest = std::max(tallest, h);
        largest = std::max({largest, w, h});
    }
    rec.paperWidth = widest + 2 * largest;
    rec.paperHeight = tallest + 2 * largest;

    pstest::TempDir dir;
    const std::string ps = dir.file("doc.ps"), pdf = dir.file("doc.pdf");
    std::vector<int> order(rec.pages.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    const auto written = pstest::writePages(rec, order, ps);
    ASSERT_TRUE(written) << written.error();
    ASSERT_TRUE(pstest::makePdf(ps, pdf));

    size_t words = 0;
    for (size_t i = 0; i < rec.pages.size(); ++i) {
        double pw = 0, ph = 0, sw = 0, sh = 0, left = 0, top = 0;
        Recording::pageSize(rec.pages[i], pw, ph);
        rec.sheet(rec.pages[i], sw, sh, left, top);
        // A point of slack: a glyph's advance may pass a box's edge by a hair.
        for (const pstest::PdfWord &w : pstest::pdfWords(pdf, static_cast<int>(i + 1))) {
            ++words;
            EXPECT_TRUE(w.x0 >= left - 1 && w.x1 <= left + pw + 1 && w.y0 >= top - 1 && w.y1 <= top + ph + 1)
                << "page " << i + 1 << ": \"" << w.text << "\" at " << w.x0 - left << "," << w.y0 - top << " .. "
                << w.x1 - left << "," << w.y1 - top << " on a " << pw << " x " << ph << " page";
        }
    }
    RecordProperty("words", static_cast<int>(words));

    // And the text is there: every word of each box that holds all its
    // text is found on its page.
    for (size_t i = 0; i < rec.pages.size(); ++i) {
        // In the order the page draws its text: a word broken at a line's
        // end comes out whole.
        std::string raw;
        const std::string n = std::to_string(i + 1);
        ASSERT_EQ(pstest::run({"pdftotext", "-q", "-raw", "-f", n, "-l", n, pdf, "-"}, &raw), 0);
        const std::string found = letters(raw);
        std::vector<const RecordedPage *> layers {&rec.pages[i]};
        for (const RecordedPage &m : rec.masters)
            if (!rec.pages[i].masterName.empty() && m.masterName == rec.pages[i].masterName)
                layers.push_back(&m);
        size_t missing = 0;
        std::string examples;
        for (const RecordedPage *layer : layers)
            for (const std::string &word : wordsThatFit(*layer, static_cast<int>(i + 1)))
                if (found.find(word) == std::string::npos && ++missing <= 5)
                    examples += " \"" + word + "\"";
        EXPECT_EQ(missing, 0u) << "page " << i + 1 << " lacks words of boxes that hold them:" << examples;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusText, ::testing::ValuesIn(corpusDocuments()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
