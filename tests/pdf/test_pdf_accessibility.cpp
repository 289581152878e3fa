// The accessibility check and the finishing of tagged PDFs, on small PDFs
// built here (one broken rule each) and on a PDF that Ghostscript's
// pdfwrite makes from pdfmarks.

#include "pdf/AccessibilityCheck.h"
#include "pdf/FontUnicode.h"
#include "pdf/MarkedContent.h"
#include "pdf/TaggedPdf.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using H = QPDFObjectHandle;

// What a fixture holds; each test changes one thing.
struct Fixture {
    std::string content = "/P <</MCID 0>> BDC BT /F1 12 Tf 72 700 Td (Hi) Tj ET EMC\n"
                          "/Figure <</MCID 1>> BDC 10 10 50 50 re f EMC\n"
                          "/Artifact BMC 0 0 m 100 0 l S EMC\n";
    std::string paragraphType = "P";
    bool figureAlt = true;
    bool lang = true;
    bool toUnicode = true;
    bool parentTree = true;
    bool markInfo = true;
    std::string roleMap; // "Custom" mapped to P when set
    std::function<void(QPDF &, H document, H page)> extra;
};

std::string xmp(const std::string &title)
{
    return "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
           "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
           "<rdf:Description rdf:about=\"\" xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title><rdf:Alt>"
           "<rdf:li xml:lang='x-default'>" + title + "</rdf:li></rdf:Alt></dc:title></rdf:Description>\n"
           "</rdf:RDF></x:xmpmeta>\n<?xpacket end='w'?>";
}

// A one-page tagged PDF: a paragraph, a figure and an artifact line.
std::unique_ptr<QPDF> build(const Fixture &f)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->emptyPDF();
    QPDF &q = *pdf;
    H font = q.makeIndirectObject(H::parse("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] "
                                           "/FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << >> "
                                           "/Encoding << /Differences [72 /H /i] >> /FirstChar 72 /LastChar 105 "
                                           "/Widths [] /Resources << >> >>"));
    if (f.toUnicode)
        font.replaceKey("/ToUnicode", H::newStream(&q, "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                                                        "1 begincodespacerange <00> <FF> endcodespacerange "
                                                        "2 beginbfchar <48> <0048> <69> <0069> endbfchar endcmap "
                                                        "CMapName currentdict /CMap defineresource pop end end"));
    H page = q.makeIndirectObject(H::parse("<< /Type /Page /MediaBox [0 0 200 200] >>"));
    page.replaceKey("/Contents", H::newStream(&q, f.content));
    H resources = H::newDictionary();
    H fonts = H::newDictionary();
    fonts.replaceKey("/F1", font);
    resources.replaceKey("/Font", fonts);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/StructParents", H::newInteger(0));
    QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(page), false);

    H root = q.makeIndirectObject(H::parse("<< /Type /StructTreeRoot >>"));
    H document = q.makeIndirectObject(H::parse("<< /Type /StructElem /S /Document >>"));
    H para = q.makeIndirectObject(H::parse("<< /Type /StructElem /K 0 >>"));
    H figure = q.makeIndirectObject(H::parse("<< /Type /StructElem /S /Figure /K 1 >>"));
    para.replaceKey("/S", H::newName("/" + f.paragraphType));
    for (H e : {para, figure}) {
        e.replaceKey("/P", document);
        e.replaceKey("/Pg", page);
    }
    if (f.figureAlt)
        figure.replaceKey("/Alt", H::newUnicodeString("A red square"));
    document.replaceKey("/P", root);
    document.replaceKey("/K", H::newArray({para, figure}));
    root.replaceKey("/K", document);
    if (f.parentTree) {
        H nums = H::newArray({H::newInteger(0), q.makeIndirectObject(H::newArray({para, figure}))});
        H tree = q.makeIndirectObject(H::newDictionary());
        tree.replaceKey("/Nums", nums);
        root.replaceKey("/ParentTree", tree);
        root.replaceKey("/ParentTreeNextKey", H::newInteger(1));
    }
    if (!f.roleMap.empty())
        root.replaceKey("/RoleMap", H::parse("<< /" + f.roleMap + " /P >>"));
    H catalog = q.getRoot();
    catalog.replaceKey("/StructTreeRoot", root);
    if (f.markInfo)
        catalog.replaceKey("/MarkInfo", H::parse("<< /Marked true >>"));
    if (f.lang)
        catalog.replaceKey("/Lang", H::newUnicodeString("en-GB"));
    catalog.replaceKey("/ViewerPreferences", H::parse("<< /DisplayDocTitle true >>"));
    H metadata = H::newStream(&q, xmp("A title"));
    metadata.getDict().replaceKey("/Type", H::newName("/Metadata"));
    metadata.getDict().replaceKey("/Subtype", H::newName("/XML"));
    catalog.replaceKey("/Metadata", metadata);
    if (f.extra)
        f.extra(q, document, page);
    return pdf;
}

std::set<std::string> brokenRules(const Fixture &f)
{
    auto pdf = build(f);
    std::set<std::string> rules;
    for (const pdf::Finding &finding : pdf::checkAccessible(*pdf).findings)
        rules.insert(finding.rule);
    return rules;
}

TEST(AccessibilityCheck, AWellTaggedPdfPasses)
{
    auto pdf = build({});
    const pdf::AccessibilityReport report = pdf::checkAccessible(*pdf);
    for (const pdf::Finding &f : report.findings)
        ADD_FAILURE() << f.rule << ": " << f.detail;
    EXPECT_TRUE(report.passed());
}

struct BrokenCase {
    const char *name;
    std::function<void(Fixture &)> breakIt;
    const char *rule;
};

class BrokenRule : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenRule, IsTheOneFound)
{
    Fixture f;
    GetParam().breakIt(f);
    EXPECT_EQ(brokenRules(f), std::set<std::string>{GetParam().rule});
}

void addTable(Fixture &f, const char *rows)
{
    // Rows of cells as "2,1" (two cells, then one), each cell an element
    // of its own without content.
    const std::string spec = rows;
    f.extra = [spec](QPDF &q, H document, H) {
        H table = q.makeIndirectObject(H::parse("<< /Type /StructElem /S /Table >>"));
        table.replaceKey("/P", document);
        H trs = H::newArray();
        std::stringstream in(spec);
        for (std::string count; std::getline(in, count, ',');) {
            H tr = q.makeIndirectObject(H::parse("<< /Type /StructElem /S /TR >>"));
            tr.replaceKey("/P", table);
            H cells = H::newArray();
            for (int i = 0; i < std::stoi(count); ++i) {
                H td = q.makeIndirectObject(H::parse("<< /Type /StructElem /S /TD >>"));
                td.replaceKey("/P", tr);
                cells.appendItem(td);
            }
            tr.replaceKey("/K", cells);
            trs.appendItem(tr);
        }
        table.replaceKey("/K", trs);
        document.getKey("/K").appendItem(table);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrokenRule,
    ::testing::Values(
        BrokenCase{"UntaggedLine",
                   [](Fixture &f) { f.content += "0 0 m 50 50 l S\n"; }, "content"},
        BrokenCase{"TextOutsideMarks",
                   [](Fixture &f) { f.content += "BT /F1 12 Tf (Hi) Tj ET\n"; }, "content"},
        BrokenCase{"McidNobodyOwns",
                   [](Fixture &f) { f.content += "/Span <</MCID 2>> BDC 0 0 1 1 re f EMC\n"; }, "ownership"},
        BrokenCase{"FigureWithoutAlt", [](Fixture &f) { f.figureAlt = false; }, "figures"},
        BrokenCase{"FirstHeadingNotH1", [](Fixture &f) { f.paragraphType = "H2"; }, "headings"},
        BrokenCase{"TypeNotStandard", [](Fixture &f) { f.paragraphType = "Textbox"; }, "types"},
        BrokenCase{"NoLanguage", [](Fixture &f) { f.lang = false; }, "language"},
        BrokenCase{"FontWithoutUnicode", [](Fixture &f) { f.toUnicode = false; }, "fonts"},
        BrokenCase{"NoParentTree", [](Fixture &f) { f.parentTree = false; }, "parent-tree"},
        BrokenCase{"NotMarked", [](Fixture &f) { f.markInfo = false; }, "tagged"},
        BrokenCase{"RowsOfUnequalWidth", [](Fixture &f) { addTable(f, "2,1"); }, "tables"},
        BrokenCase{"UntaggedLink",
                   [](Fixture &f) {
                       f.extra = [](QPDF &q, H, H page) {
                           page.replaceKey("/Annots", H::newArray({q.makeIndirectObject(H::parse(
                                                          "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] "
                                                          "/Contents (x) /A << /S /URI /URI (http://x.org/) >> >>"))}));
                           page.replaceKey("/Tabs", H::newName("/S"));
                       };
                   },
                   "annotations"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AccessibilityCheck, RoleMappedTypesAndEvenTablesPass)
{
    Fixture f;
    f.paragraphType = "Custom";
    f.roleMap = "Custom";
    addTable(f, "2,2,2");
    EXPECT_EQ(brokenRules(f), std::set<std::string>{});
}

TEST(AccessibilityCheck, NamesTheFiguresWithoutAlternativeText)
{
    Fixture f;
    f.figureAlt = false;
    f.extra = [](QPDF &, H document, H) {
        H figure = document.getKey("/K").getArrayItem(1);
        figure.replaceKey("/T", H::newUnicodeString("Picture 3"));
    };
    auto pdf = build(f);
    const auto figures = pdf::figuresWithoutAlt(*pdf);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0].page, 1);
    EXPECT_EQ(figures[0].title, "Picture 3");
}

std::string pageContent(QPDF &pdf)
{
    auto page = QPDFPageDocumentHelper(pdf).getAllPages().at(0);
    auto data = page.getObjectHandle().getKey("/Contents").getStreamData();
    return std::string(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
}

// pdfwrite names its property lists; readers built on poppler follow only
// inline ones. Both forms are checked alike, and after inlining no named
// list of marked content is left.
TEST(MarkedContent, NamedPropertyListsGoInline)
{
    Fixture f;
    f.content = "/P /R4 BDC BT /F1 12 Tf 72 700 Td (Hi) Tj ET EMC\n"
                "/Figure /R5 BDC 10 10 50 50 re f EMC\n/Artifact BMC 0 0 m 100 0 l S EMC\n";
    f.extra = [](QPDF &, H, H page) {
        page.getKey("/Resources").replaceKey("/Properties",
                                             H::parse("<< /R4 << /MCID 0 >> /R5 << /MCID 1 >> /OC1 << /Type /OCG >> >>"));
    };
    auto pdf = build(f);
    EXPECT_TRUE(pdf::checkAccessible(*pdf).passed());
    EXPECT_EQ(pdf::inlineMarkedContent(*pdf), 2);
    const std::string content = pageContent(*pdf);
    EXPECT_NE(content.find("/P << /MCID 0 >> BDC"), std::string::npos) << content;
    EXPECT_NE(content.find("/Figure << /MCID 1 >> BDC"), std::string::npos) << content;
    EXPECT_EQ(content.find("/R4"), std::string::npos) << content;
    // What is not marked content's stays.
    H properties = QPDFPageDocumentHelper(*pdf).getAllPages().at(0).getObjectHandle().getKey("/Resources").getKey("/Properties");
    EXPECT_EQ(properties.getKeys(), (std::set<std::string>{"/OC1"}));
    EXPECT_TRUE(pdf::checkAccessible(*pdf).passed());
}

// A page's background before the first mark and what cairo renders as
// images (translucent parts) after the last become artifacts. Content
// between marks, and a page without any, are left for the check to find.
TEST(MarkedContent, WhatIsPaintedBeforeTheFirstSequenceAndAfterTheLastBecomesAnArtifact)
{
    Fixture f;
    f.content = "1 g 0 0 200 200 re f\n" + f.content + "q 1 0 0 1 5 5 cm 0 0 20 20 re W n 0 0 5 5 re f Q\n";
    auto pdf = build(f);
    EXPECT_EQ(pdf::checkAccessible(*pdf).of("content").size(), 1u);
    pdf::inlineMarkedContent(*pdf);
    const std::string content = pageContent(*pdf);
    EXPECT_NE(content.find("/Artifact BMC\n 0 0 5 5 re f\nEMC"), std::string::npos) << content;
    EXPECT_LT(content.find("/Artifact BMC\n 0 0 200 200 re f\nEMC"), content.find("BDC")) << content;
    EXPECT_TRUE(pdf::checkAccessible(*pdf).passed()) << content;

    Fixture between;
    between.content.insert(between.content.find("/Figure"), "0 0 m 9 9 l S\n");
    auto untouched = build(between);
    pdf::inlineMarkedContent(*untouched);
    EXPECT_EQ(pdf::checkAccessible(*untouched).of("content").size(), 1u) << pageContent(*untouched);

    // A page of the structure without tagged content is all decoration; a
    // page that is not the structure's stays as it is.
    Fixture none;
    none.content = "0 0 m 9 9 l S\n";
    auto decorated = build(none);
    pdf::inlineMarkedContent(*decorated);
    EXPECT_EQ(pageContent(*decorated), "/Artifact BMC\n0 0 m 9 9 l S\nEMC\n\n");
    auto untagged = build(none);
    QPDFPageDocumentHelper(*untagged).getAllPages().at(0).getObjectHandle().removeKey("/StructParents");
    pdf::inlineMarkedContent(*untagged);
    EXPECT_EQ(pageContent(*untagged), none.content);
}

TEST(FontUnicode, WinAnsiFontsGetTheMapTheirEncodingImplies)
{
    Fixture f;
    f.extra = [](QPDF &q, H, H page) {
        H font = q.makeIndirectObject(H::parse("<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+f-0-0 "
                                               "/Encoding /WinAnsiEncoding /FirstChar 32 /LastChar 150 >>"));
        page.getKey("/Resources").getKey("/Font").replaceKey("/F2", font);
    };
    auto pdf = build(f);
    EXPECT_EQ(pdf::addToUnicodeMaps(*pdf), 1);
    H font = QPDFPageDocumentHelper(*pdf).getAllPages().at(0).getObjectHandle().getKey("/Resources").getKey("/Font").getKey("/F2");
    ASSERT_TRUE(font.getKey("/ToUnicode").isStream());
    auto data = font.getKey("/ToUnicode").getStreamData();
    const std::string cmap(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
    EXPECT_NE(cmap.find("<41> <0041>"), std::string::npos);
    EXPECT_NE(cmap.find("<80> <20AC>"), std::string::npos); // the euro sign of WinAnsi
    EXPECT_NE(cmap.find("<96> <2013>"), std::string::npos); // the en dash
    EXPECT_EQ(cmap.find("<81>"), std::string::npos);       // a code WinAnsi leaves empty
    // A font whose glyph names cannot be mapped gets no map.
    const std::map<int, uint32_t> none = pdf::encodingUnicode(
        H::parse("<< /Subtype /Type1 /Encoding << /BaseEncoding /WinAnsiEncoding /Differences [65 /g123] >> >>"));
    EXPECT_TRUE(none.empty());
    const std::map<int, uint32_t> named = pdf::encodingUnicode(
        H::parse("<< /Subtype /Type1 /Encoding << /BaseEncoding /WinAnsiEncoding /Differences [65 /uni0416] >> "
                 "/FirstChar 65 /LastChar 65 >>"));
    EXPECT_EQ(named, (std::map<int, uint32_t>{{65, 0x0416}}));
}

TEST(TaggedPdf, TheIdentificationGoesIntoTheRdfOnce)
{
    const std::string packet = xmp("T");
    const std::string claimed = pdf::withUniversalAccessId(packet);
    EXPECT_NE(claimed.find("<pdfuaid:part>1</pdfuaid:part>"), std::string::npos);
    EXPECT_LT(claimed.find("pdfuaid:part"), claimed.find("</rdf:RDF>"));
    EXPECT_EQ(pdf::withUniversalAccessId(claimed), claimed);
    EXPECT_EQ(pdf::withUniversalAccessId("no packet here"), "no packet here");
}

// ---- through Ghostscript ----

std::string temporaryDir()
{
    char dir[] = "/tmp/tessal-pdf-XXXXXX";
    return ::mkdtemp(dir) ? dir : "";
}

int run(const std::vector<std::string> &argv, std::string *out = nullptr)
{
    std::string cmd;
    for (const std::string &a : argv)
        cmd += "'" + a + "' ";
    FILE *p = ::popen((cmd + "2>/dev/null").c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        if (out)
            out->append(buf, n);
    const int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Marked content and a tree as our print carries them, through pdfwrite:
// after finishing, poppler reads the text of each element, and the PDF
// claims PDF/UA-1 only once its figure has alternative text.
TEST(TaggedPdf, GhostscriptsPdfIsFinishedForPopplerAndClaimsOnlyWhatItPasses)
{
    const std::string dir = temporaryDir();
    ASSERT_FALSE(dir.empty());
    for (bool alt : {false, true}) {
        const std::string ps = dir + "/t.ps", pdfPath = dir + (alt ? "/alt.pdf" : "/noalt.pdf");
        std::ofstream(ps) << "%!PS\n/NimbusSans-Regular findfont 20 scalefont setfont\n"
                             "[/Artifact /BMC pdfmark 10 10 moveto 300 10 lineto stroke [/EMC pdfmark\n"
                             "[/H1 <</MCID 0>> /BDC pdfmark 72 700 moveto (A heading) show [/EMC pdfmark\n"
                             "[/P <</MCID 1>> /BDC pdfmark 72 650 moveto (Some text.) show [/EMC pdfmark\n"
                             "[/Figure <</MCID 2>> /BDC pdfmark 72 500 100 100 rectfill [/EMC pdfmark\n"
                             "[{ThisPage} <</StructParents 0 /Tabs /S>> /PUT pdfmark\n"
                             "[/_objdef {R} /type /dict /OBJ pdfmark [/_objdef {D} /type /dict /OBJ pdfmark\n"
                             "[/_objdef {E1} /type /dict /OBJ pdfmark [/_objdef {E2} /type /dict /OBJ pdfmark\n"
                             "[/_objdef {E3} /type /dict /OBJ pdfmark [/_objdef {T} /type /dict /OBJ pdfmark\n"
                             "[/_objdef {A} /type /array /OBJ pdfmark\n"
                             "[{D} <</Type /StructElem /S /Document /P {R} /K [{E1} {E2} {E3}]>> /PUT pdfmark\n"
                             "[{E1} <</Type /StructElem /S /H1 /P {D} /Pg {Page1} /K [0]>> /PUT pdfmark\n"
                             "[{E2} <</Type /StructElem /S /P /P {D} /Pg {Page1} /K [1]>> /PUT pdfmark\n"
                          << "[{E3} <</Type /StructElem /S /Figure /P {D} /Pg {Page1} /K [2]"
                          << (alt ? " /Alt (A black square)" : "") << ">> /PUT pdfmark\n"
                          << "[{A} 0 [{E1} {E2} {E3}] /PUTINTERVAL pdfmark\n"
                             "[{T} <</Nums [0 {A}]>> /PUT pdfmark\n"
                             "[{R} <</Type /StructTreeRoot /K {D} /ParentTree {T} /ParentTreeNextKey 1>> /PUT pdfmark\n"
                             "[{Catalog} <</StructTreeRoot {R} /MarkInfo <</Marked true>> /Lang (en-GB) "
                             "/ViewerPreferences <</DisplayDocTitle true>>>> /PUT pdfmark\n"
                             "[/Title (A test) /DOCINFO pdfmark\nshowpage\n";
        ASSERT_EQ(run({"gs", "-q", "-dNOPAUSE", "-dSAFER", "-dBATCH", "-sDEVICE=pdfwrite", "-dEmbedAllFonts=true",
                       "-sOutputFile=" + pdfPath, ps}),
                  0);
        pdf::TaggedPdfOutcome outcome;
        std::string error;
        ASSERT_TRUE(pdf::finishTaggedPdf(pdfPath, "", outcome, error)) << error;
        EXPECT_TRUE(outcome.tagged);
        EXPECT_EQ(outcome.claimsUniversalAccess, alt);
        EXPECT_EQ(outcome.figuresWithoutAlt.size(), alt ? 0u : 1u);
        for (const pdf::Finding &f : outcome.report.findings)
            EXPECT_EQ(f.rule, "figures") << f.detail;

        std::string structure, metadata;
        run({"pdfinfo", "-struct-text", pdfPath}, &structure);
        EXPECT_NE(structure.find("\"A heading\""), std::string::npos) << structure;
        EXPECT_NE(structure.find("\"Some text.\""), std::string::npos) << structure;
        run({"pdfinfo", "-meta", pdfPath}, &metadata);
        EXPECT_EQ(metadata.find("pdfuaid:part") != std::string::npos, alt) << metadata;
        std::string check;
        EXPECT_EQ(run({"qpdf", "--check", pdfPath}, &check), 0) << check;
    }
    run({"rm", "-rf", dir});
}

TEST(TaggedPdf, AFileThatIsNoPdfIsAFailureAndStaysAsItWas)
{
    const std::string dir = temporaryDir();
    const std::string path = dir + "/broken.pdf";
    std::ofstream(path) << "%PDF-1.4 this is not a PDF";
    pdf::TaggedPdfOutcome outcome;
    std::string error;
    EXPECT_FALSE(pdf::finishTaggedPdf(path, "", outcome, error));
    EXPECT_FALSE(error.empty());
    std::string content;
    run({"cat", path}, &content);
    EXPECT_EQ(content, "%PDF-1.4 this is not a PDF");
    run({"rm", "-rf", dir});
}

} // namespace
