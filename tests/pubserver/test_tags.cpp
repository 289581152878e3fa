// Tagged prints: the structure tree read from a document, the marked
// content the drawing puts around what it draws, and what a reader finds
// in the PDF after Ghostscript and the finishing step (pdfinfo
// -struct-text, the accessibility check).

#include "PsHelpers.h"
#include "pdf/AccessibilityCheck.h"
#include "pdf/TaggedPdf.h"
#include "pubserver/DocumentLoader.h"
#include "pubserver/DocumentProperties.h"
#include "pubserver/PageRenderer.h"
#include "pubserver/Props.h"
#include "pubserver/quill/TextStream.h"
#include "pubserver/tags/StructureTree.h"

#include <glib.h>
#include <qpdf/QPDF.hh>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace pubserver;
using Op = DrawCall::Op;

namespace {

librevenge::RVNGPropertyList props(std::initializer_list<std::pair<const char *, const char *>> kv)
{
    librevenge::RVNGPropertyList p;
    for (auto [k, v] : kv)
        p.insert(k, v);
    return p;
}

librevenge::RVNGPropertyList box(double x, double y, double w, double h)
{
    librevenge::RVNGPropertyList p;
    p.insert("svg:x", x, librevenge::RVNG_POINT);
    p.insert("svg:y", y, librevenge::RVNG_POINT);
    p.insert("svg:width", w, librevenge::RVNG_POINT);
    p.insert("svg:height", h, librevenge::RVNG_POINT);
    return p;
}

void appendPng(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
}

// The calls of one paragraph of text in `language`.
void paragraph(std::vector<DrawCall> &calls, const std::string &text, librevenge::RVNGPropertyList para = {},
               const char *language = "en")
{
    calls.push_back({Op::OpenParagraph, para, {}});
    librevenge::RVNGPropertyList span = props({{"style:font-name", "DejaVu Sans"}, {"fo:language", language}});
    span.insert("fo:font-size", 12, librevenge::RVNG_POINT);
    calls.push_back({Op::OpenSpan, span, {}});
    calls.push_back({Op::Text, {}, text});
    calls.push_back({Op::CloseSpan, {}, {}});
    calls.push_back({Op::CloseParagraph, {}, {}});
}

// A page of every kind of thing the tree knows: a background, a picture
// with alternative text and one without, a text box with a heading, a list
// and a paragraph in another language, a table, WordArt and a line.
Recording sampleDocument()
{
    cairo_surface_t *pic = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
    std::string png;
    cairo_surface_write_to_png_stream(pic, [](void *c, const unsigned char *d, unsigned int n) {
        appendPng(c, d, n);
        return CAIRO_STATUS_SUCCESS;
    }, &png);
    cairo_surface_destroy(pic);
    const librevenge::RVNGBinaryData data(reinterpret_cast<const unsigned char *>(png.data()), png.size());

    std::vector<DrawCall> c;
    librevenge::RVNGPropertyList fill = props({{"draw:fill", "solid"}, {"draw:fill-color", "#ddeeff"}, {"draw:stroke", "none"}});
    c.push_back({Op::SetStyle, fill, {}});
    c.push_back({Op::Rectangle, box(0, 0, 612, 792), {}}); // the page's background
    librevenge::RVNGPropertyList picture = box(72, 72, 100, 100);
    picture.insert("office:binary-data", data);
    picture.insert("librevenge:mime-type", "image/png");
    picture.insert("tessal:alt", "A blue square (small)");
    picture.insert("tessal:name", "Picture 1");
    c.push_back({Op::GraphicObject, picture, {}});
    librevenge::RVNGPropertyList bare = box(400, 72, 100, 100);
    bare.insert("office:binary-data", data);
    bare.insert("librevenge:mime-type", "image/png");
    bare.insert("tessal:name", "Picture 2");
    c.push_back({Op::GraphicObject, bare, {}});

    c.push_back({Op::StartText, box(72, 200, 400, 300), {}});
    librevenge::RVNGPropertyList heading;
    heading.insert("tessal:outline-level", 2);
    paragraph(c, "Our heading", heading);
    librevenge::RVNGPropertyList bullet = props({{"text:bullet-char", "\u2022"}});
    paragraph(c, "First point", bullet);
    // A run of blanks, which the layout shapes into one blank's room.
    paragraph(c, "Second      point", bullet);
    paragraph(c, "Ein Satz auf Deutsch.", {}, "de");
    paragraph(c, "   ");
    c.push_back({Op::EndText, {}, {}});

    librevenge::RVNGPropertyList table = box(72, 520, 300, 60);
    librevenge::RVNGPropertyListVector columns;
    for (int i = 0; i < 2; ++i) {
        librevenge::RVNGPropertyList col;
        col.insert("style:column-width", 150, librevenge::RVNG_POINT);
        columns.append(col);
    }
    table.insert("librevenge:table-columns", columns);
    c.push_back({Op::StartTable, table, {}});
    for (int r = 0; r < 2; ++r) {
        librevenge::RVNGPropertyList row;
        row.insert("librevenge:row-height", 30, librevenge::RVNG_POINT);
        if (r == 0)
            row.insert("librevenge:is-header-row", true);
        c.push_back({Op::OpenRow, row, {}});
        for (int k = 0; k < 2; ++k) {
            librevenge::RVNGPropertyList cell;
            cell.insert("librevenge:row", r);
            cell.insert("librevenge:column", k);
            c.push_back({Op::OpenCell, cell, {}});
            paragraph(c, "Cell " + std::to_string(r) + std::to_string(k));
            c.push_back({Op::CloseCell, {}, {}});
        }
        c.push_back({Op::CloseRow, {}, {}});
    }
    c.push_back({Op::EndTable, {}, {}});

    librevenge::RVNGPropertyList art = box(72, 620, 300, 60);
    art.insert("style:font-name", "DejaVu Sans");
    c.push_back({Op::WordArt, art, "Big\nWords"});
    c.push_back({Op::SetStyle, props({{"draw:stroke", "solid"}, {"svg:stroke-color", "#000000"}}), {}});
    librevenge::RVNGPropertyList line;
    line.insert("svg:x1", 72, librevenge::RVNG_POINT);
    line.insert("svg:y1", 700, librevenge::RVNG_POINT);
    line.insert("svg:x2", 500, librevenge::RVNG_POINT);
    line.insert("svg:y2", 700, librevenge::RVNG_POINT);
    c.push_back({Op::Connector, line, {}});

    Recording rec;
    RecordedPage page;
    page.props.insert("svg:width", 612, librevenge::RVNG_POINT);
    page.props.insert("svg:height", 792, librevenge::RVNG_POINT);
    page.calls = std::move(c);
    rec.pages.push_back(std::move(page));
    return rec;
}

std::string typeOf(const tags::StructureTree &tree, int e)
{
    return tree.elements()[static_cast<size_t>(e)].type;
}

std::vector<int> kidElements(const tags::Element &e)
{
    std::vector<int> out;
    for (const tags::Kid &k : e.kids)
        if (k.kind == tags::Kid::Kind::Element)
            out.push_back(k.index);
    return out;
}

TEST(StructureTree, ReadsEachKindOfThingFromTheDocument)
{
    const Recording rec = sampleDocument();
    tags::StructureTree tree(rec, {0}, "en-GB");
    const auto &el = tree.elements();
    ASSERT_FALSE(el.empty());
    EXPECT_EQ(el[0].type, "Document");
    EXPECT_EQ(el[0].lang, "en-GB");
    ASSERT_EQ(kidElements(el[0]).size(), 1u);
    const int div = kidElements(el[0])[0];
    EXPECT_EQ(typeOf(tree, div), "Div");
    // In drawing order: the two pictures, the story, the table, the WordArt;
    // the background and the line are decoration.
    std::vector<std::string> kinds;
    for (int k : kidElements(el[static_cast<size_t>(div)]))
        kinds.push_back(typeOf(tree, k));
    EXPECT_EQ(kinds, (std::vector<std::string> {"Figure", "Figure", "Art", "Table", "Figure"}));
    const std::vector<DrawCall> &calls = rec.pages[0].calls;
    tree.beginPage(0);
    EXPECT_EQ(tree.elementFor(&calls[1]), -1); // the background
    EXPECT_EQ(tree.elementFor(&calls.back()), -1); // the line
    const int figure = tree.elementFor(&calls[2]);
    ASSERT_GE(figure, 0);
    EXPECT_EQ(el[static_cast<size_t>(figure)].alt, "A blue square (small)");
    EXPECT_EQ(el[static_cast<size_t>(figure)].title, "Picture 1");
    const auto wordArt = std::find_if(calls.begin(), calls.end(), [](const DrawCall &c) { return c.op == Op::WordArt; });
    const int art = tree.elementFor(&*wordArt);
    ASSERT_GE(art, 0);
    EXPECT_EQ(el[static_cast<size_t>(art)].actualText, "Big Words");

    // The story: Art > Sect > H2, L > LI > Lbl + LBody (twice), P in German.
    const int story = kidElements(el[static_cast<size_t>(div)])[2];
    const int sect = kidElements(el[static_cast<size_t>(story)]).at(0);
    std::vector<std::string> inSect;
    for (int k : kidElements(el[static_cast<size_t>(sect)]))
        inSect.push_back(typeOf(tree, k));
    EXPECT_EQ(inSect, (std::vector<std::string> {"H2", "L", "P"}));
    const int list = kidElements(el[static_cast<size_t>(sect)])[1];
    ASSERT_EQ(kidElements(el[static_cast<size_t>(list)]).size(), 2u);
    for (int item : kidElements(el[static_cast<size_t>(list)])) {
        std::vector<std::string> parts;
        for (int k : kidElements(el[static_cast<size_t>(item)]))
            parts.push_back(typeOf(tree, k));
        EXPECT_EQ(parts, (std::vector<std::string> {"Lbl", "LBody"}));
    }
    const int german = kidElements(el[static_cast<size_t>(sect)])[2];
    EXPECT_EQ(el[static_cast<size_t>(german)].lang, "de");

    // The table: a header row of TH, then TD.
    const int table = kidElements(el[static_cast<size_t>(div)])[3];
    const auto rows = kidElements(el[static_cast<size_t>(table)]);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(typeOf(tree, kidElements(el[static_cast<size_t>(rows[0])]).at(0)), "TH");
    EXPECT_EQ(typeOf(tree, kidElements(el[static_cast<size_t>(rows[1])]).at(1)), "TD");
}

// ---- through Ghostscript and the finishing step ----

struct TaggedPdf {
    std::string pdf;
    std::string structure; // pdfinfo -struct-text
    std::string structureErrors;
    pdf::TaggedPdfOutcome outcome;
};

TaggedPdf printTagged(const pstest::TempDir &dir, const Recording &rec, const std::vector<int> &order,
                      const std::string &language)
{
    TaggedPdf out;
    const std::string ps = dir.file("tagged.ps");
    out.pdf = dir.file("tagged.pdf");
    const int fd = ::open(ps.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    const std::string setup = docInfoPostScript(DocumentProperties {"A test", {}, {}, {}, {}, {}, language}, "test", "test.pub");
    const Result<> written = writePostScript(rec, order, fd, setup, Tagging {true, language});
    ::close(fd);
    EXPECT_TRUE(written) << written.error();
    EXPECT_TRUE(pstest::makePdf(ps, out.pdf));
    std::string error;
    EXPECT_TRUE(pdf::finishTaggedPdf(out.pdf, "", out.outcome, error)) << error;
    pstest::run({"pdfinfo", "-struct-text", out.pdf}, &out.structure);
    pstest::run({"sh", "-c", "pdfinfo -struct-text \"$0\" 2>&1 >/dev/null", out.pdf}, &out.structureErrors);
    return out;
}

std::vector<std::string> rulesBroken(const TaggedPdf &t)
{
    std::vector<std::string> rules;
    for (const pdf::Finding &f : t.outcome.report.findings)
        rules.push_back(f.rule + ": " + f.detail);
    return rules;
}

// Every piece of the sample page is tagged content or an artifact, the
// reader gets the text of each element, and only the picture without
// alternative text keeps the PDF from claiming PDF/UA-1.
TEST(TaggedPrint, AReaderFindsEachElementWithItsTextAndNothingUntagged)
{
    pstest::TempDir dir;
    const TaggedPdf t = printTagged(dir, sampleDocument(), {0}, "en-GB");
    EXPECT_TRUE(t.outcome.tagged);
    EXPECT_EQ(t.structureErrors, "");
    for (const char *expected : {"H1 (block)\n", "\"Our heading\"", "Lbl (block)", "\"First point\"", "\"Second point\"",
                                 "\"Ein Satz auf Deutsch.\"", "TH:", "/Scope /Column", "TD", "\"Cell 11\""})
        EXPECT_NE(t.structure.find(expected), std::string::npos) << expected << "\n" << t.structure;
    // The only thing missing is the second picture's alternative text.
    ASSERT_EQ(rulesBroken(t).size(), 1u) << ::testing::PrintToString(rulesBroken(t));
    EXPECT_EQ(rulesBroken(t)[0].rfind("figures:", 0), 0u);
    ASSERT_EQ(t.outcome.figuresWithoutAlt.size(), 1u);
    EXPECT_EQ(t.outcome.figuresWithoutAlt[0].title, "Picture 2");
    EXPECT_FALSE(t.outcome.claimsUniversalAccess);

    // The alternative text, a language of its own and the WordArt's words
    // as the PDF holds them.
    QPDF doc;
    doc.processFile(t.pdf.c_str());
    std::map<std::string, std::vector<QPDFObjectHandle>> byType;
    std::vector<QPDFObjectHandle> stack {doc.getRoot().getKey("/StructTreeRoot").getKey("/K")};
    while (!stack.empty()) {
        QPDFObjectHandle e = stack.back();
        stack.pop_back();
        if (e.isArray()) {
            for (int i = 0; i < e.getArrayNItems(); ++i)
                stack.push_back(e.getArrayItem(i));
            continue;
        }
        if (!e.isDictionary() || !e.hasKey("/S"))
            continue;
        byType[e.getKey("/S").getName()].push_back(e);
        stack.push_back(e.getKey("/K"));
    }
    std::set<std::string> alts, actual;
    for (QPDFObjectHandle &f : byType["/Figure"]) {
        if (f.getKey("/Alt").isString())
            alts.insert(f.getKey("/Alt").getUTF8Value());
        if (f.getKey("/ActualText").isString())
            actual.insert(f.getKey("/ActualText").getUTF8Value());
    }
    EXPECT_EQ(alts.count("A blue square (small)"), 1u);
    EXPECT_EQ(actual, std::set<std::string> {"Big Words"});
    ASSERT_EQ(byType["/P"].size(), 5u); // the German paragraph and four cells
    std::set<std::string> langs;
    for (QPDFObjectHandle &p : byType["/P"])
        if (p.getKey("/Lang").isString())
            langs.insert(p.getKey("/Lang").getUTF8Value());
    EXPECT_EQ(langs, std::set<std::string> {"de"});
    EXPECT_EQ(doc.getRoot().getKey("/Lang").getUTF8Value(), "en-GB");
}

// With every picture described, the PDF passes every check and says so.
TEST(TaggedPrint, APageThatPassesEveryCheckClaimsPdfUa)
{
    Recording rec = sampleDocument();
    for (DrawCall &c : rec.pages[0].calls)
        if (c.op == Op::GraphicObject && !props::has(c.props, "tessal:alt"))
            c.props.insert("tessal:alt", "A second square");
    pstest::TempDir dir;
    const TaggedPdf t = printTagged(dir, rec, {0}, "en-GB");
    EXPECT_TRUE(rulesBroken(t).empty()) << ::testing::PrintToString(rulesBroken(t));
    EXPECT_TRUE(t.outcome.claimsUniversalAccess);
    std::string metadata;
    pstest::run({"pdfinfo", "-meta", t.pdf}, &metadata);
    EXPECT_NE(metadata.find("<pdfuaid:part>1</pdfuaid:part>"), std::string::npos);
}

// The letters of a text, without blanks, hyphens and controls, in one
// case (a style may set a story in capitals).
std::string letters(const std::string &text)
{
    std::string out;
    for (const char *p = text.c_str(); *p; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (g_unichar_isspace(c) || g_unichar_iscntrl(c) || c == '-' || c == 0xAD || c == 0x2028 || c == 0xFFFC
            || c == 0x200B)
            continue;
        char buf[8] = {};
        g_unichar_to_utf8(c, buf);
        out += buf;
    }
    gchar *folded = g_utf8_casefold(out.c_str(), -1);
    out = folded;
    g_free(folded);
    return out;
}

// The texts of the Art elements of pdfinfo's listing, in order, without
// their list items' labels (the bullets and numbers the story lacks).
std::vector<std::string> articleTexts(const std::string &structure)
{
    std::vector<std::string> out;
    std::vector<std::pair<size_t, std::string>> open; // indent and type of the elements around a line
    size_t start = 0;
    while (start < structure.size()) {
        size_t end = structure.find('\n', start);
        if (end == std::string::npos)
            end = structure.size();
        const std::string line = structure.substr(start, end - start);
        start = end + 1;
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos)
            continue;
        while (!open.empty() && open.back().first >= indent)
            open.pop_back();
        if (line[indent] != '"') {
            const std::string type = line.substr(indent, line.find(' ', indent) - indent);
            open.emplace_back(indent, type);
            if (type == "Art")
                out.emplace_back();
            continue;
        }
        const bool inArt = std::any_of(open.begin(), open.end(), [](const auto &e) { return e.second == "Art"; });
        if (inArt && !open.empty() && open.back().second != "Lbl")
            out.back() += line.substr(indent + 1, line.size() - indent - 2);
    }
    return out;
}

struct StoryCase {
    const char *document;
    const char *phrase; // found in exactly one Art, whose text is a whole story
};

class CorpusStories : public ::testing::TestWithParam<StoryCase> {};

// Each story of the document is one Art whose text is the story's, in
// order: a story linked through several boxes is one sequence, not one per
// box, and no Art holds text of two stories.
TEST_P(CorpusStories, EachArticleIsOneStoryInOrder)
{
    const StoryCase &c = GetParam();
    Recording rec;
    ASSERT_EQ(loadDocumentFile(pstest::corpusDoc(c.document), rec), LoadStatus::Ok);
    librevenge::RVNGFileStream in(pstest::corpusDoc(c.document).c_str());
    const quill::TextStream text = quill::loadTextStream(in);
    std::set<std::string> stories;
    for (const quill::Story &s : text.stories) {
        std::string all;
        for (const quill::Paragraph &p : s.paragraphs)
            all += p.text;
        stories.insert(letters(all));
    }
    std::vector<int> order;
    for (size_t i = 0; i < rec.pages.size(); ++i)
        order.push_back(static_cast<int>(i));
    pstest::TempDir dir;
    const TaggedPdf t = printTagged(dir, rec, order, "en-US");
    EXPECT_EQ(t.structureErrors, "");
    const std::vector<std::string> articles = articleTexts(t.structure);
    ASSERT_FALSE(articles.empty());
    int holding = 0;
    for (const std::string &a : articles) {
        const std::string l = letters(a);
        if (l.empty())
            continue;
        // The whole story, or (the story's overflow being hidden) its start.
        const bool whole = stories.count(l) > 0;
        const bool start = std::any_of(stories.begin(), stories.end(), [&](const std::string &s) { return s.rfind(l, 0) == 0; });
        EXPECT_TRUE(whole || start) << a;
        holding += l.find(letters(c.phrase)) != std::string::npos;
    }
    EXPECT_EQ(holding, 1) << c.phrase;
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, CorpusStories,
    ::testing::Values(
        StoryCase {"pub2016_fatimab96_newsletter.pub", "Digital Citizenship plays a role in the growth"},
        // The brochure's main story runs through linked boxes of a page.
        StoryCase {"pub2016plus_dlx_brochure_r2.pub", "Daffodil (Data Format for Digital Linguistics)"}),
    [](const auto &info) { return std::string(info.param.document).substr(0, 11); });

// The document's hyperlinks: a Link element each, with its annotation over
// the link's own text (not the text around it) and the address the
// document gives.
TEST(TaggedPrint, HyperlinksAreLinkElementsOverTheirText)
{
    Recording rec;
    ASSERT_EQ(loadDocumentFile(pstest::corpusDoc("pub2007_poi_LinkAt0And10.pub"), rec), LoadStatus::Ok);
    pstest::TempDir dir;
    const TaggedPdf t = printTagged(dir, rec, {0}, "en-GB");
    EXPECT_EQ(t.structureErrors, "");
    EXPECT_TRUE(rulesBroken(t).empty()) << ::testing::PrintToString(rulesBroken(t));
    size_t links = 0;
    for (size_t at = 0; (at = t.structure.find("Link (inline)", at)) != std::string::npos; ++at)
        ++links;
    EXPECT_EQ(links, 2u) << t.structure;

    // The one word of the line ("LINK1", five digits, "LINK2") and its box.
    std::string bbox;
    pstest::run({"pdftotext", "-bbox", t.pdf, "-"}, &bbox);
    const std::smatch word = [&] {
        std::smatch m;
        std::regex_search(bbox, m, std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">LINK1"));
        return m;
    }();
    ASSERT_FALSE(word.empty()) << bbox;
    const double xMin = std::stod(word[1]), xMax = std::stod(word[3]), yMid = (std::stod(word[2]) + std::stod(word[4])) / 2;

    QPDF doc;
    doc.processFile(t.pdf.c_str());
    QPDFObjectHandle page = doc.getAllPages().at(0);
    const double height = page.getKey("/MediaBox").getArrayItem(3).getNumericValue();
    QPDFObjectHandle annots = page.getKey("/Annots");
    ASSERT_TRUE(annots.isArray());
    ASSERT_EQ(annots.getArrayNItems(), 2);
    std::vector<std::pair<double, double>> spans;
    std::vector<std::string> uris;
    for (int i = 0; i < 2; ++i) {
        QPDFObjectHandle a = annots.getArrayItem(i);
        EXPECT_EQ(a.getKey("/Subtype").getName(), "/Link");
        EXPECT_TRUE(a.hasKey("/StructParent"));
        uris.push_back(a.getKey("/A").getKey("/URI").getUTF8Value());
        QPDFObjectHandle r = a.getKey("/Rect");
        const double x0 = r.getArrayItem(0).getNumericValue(), x1 = r.getArrayItem(2).getNumericValue();
        const double y0 = height - r.getArrayItem(3).getNumericValue(), y1 = height - r.getArrayItem(1).getNumericValue();
        EXPECT_LT(y0, yMid);
        EXPECT_GT(y1, yMid);
        spans.emplace_back(x0, x1);
    }
    std::sort(spans.begin(), spans.end());
    EXPECT_EQ(uris, (std::vector<std::string> {"http://poi.apache.org/", "http://poi.apache.org/hpbf/"}));
    // The first link starts the word and the second ends it; the digits
    // between them are no part of either.
    EXPECT_NEAR(spans[0].first, xMin, 1.0);
    EXPECT_NEAR(spans[1].second, xMax, 1.0);
    EXPECT_LT(spans[0].second, spans[1].first - 10);
    EXPECT_LT(spans[0].second - spans[0].first, (xMax - xMin) / 3);
}

// Of a document's links, those to web and mail addresses become links of
// the PDF; one to a file on the author's disk does not.
TEST(TaggedPrint, OnlyWebAndMailLinksReachThePdf)
{
    Recording rec;
    ASSERT_EQ(loadDocumentFile(pstest::corpusDoc("pub2007_poi_Sample.pub"), rec), LoadStatus::Ok);
    std::vector<int> order;
    for (size_t i = 0; i < rec.pages.size(); ++i)
        order.push_back(static_cast<int>(i));
    pstest::TempDir dir;
    const TaggedPdf t = printTagged(dir, rec, order, "en-GB");
    EXPECT_EQ(t.structureErrors, "");
    QPDF doc;
    doc.processFile(t.pdf.c_str());
    std::multiset<std::string> uris;
    for (QPDFObjectHandle page : doc.getAllPages()) {
        QPDFObjectHandle annots = page.getKey("/Annots");
        for (int i = 0; annots.isArray() && i < annots.getArrayNItems(); ++i)
            uris.insert(annots.getArrayItem(i).getKey("/A").getKey("/URI").getUTF8Value());
    }
    EXPECT_EQ(uris, (std::multiset<std::string> {"http://poi.apache.org/", "mailto:dev@poi.apache.org?subject=HPBF",
                                                 "mailto:dev@poi.apache.org?subject=HPBF"}));
}

} // namespace
