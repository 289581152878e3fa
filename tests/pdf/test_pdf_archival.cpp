// The PDF/A-2 check and the finishing of PDF/A files, on a file that
// Ghostscript's PDF/A mode makes here and on copies of it that break one
// rule each.

#include "pdf/ArchivalCheck.h"
#include "pdf/TaggedPdf.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using H = QPDFObjectHandle;

int run(const std::vector<std::string> &argv)
{
    std::string cmd;
    for (const std::string &a : argv)
        cmd += "'" + a + "' ";
    const int status = std::system((cmd + ">/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string srgbProfile()
{
    for (const char *path : {"/usr/share/color/icc/ghostscript/srgb.icc"})
        if (std::filesystem::exists(path))
            return path;
    for (const auto &entry : std::filesystem::directory_iterator("/usr/share/ghostscript"))
        if (std::filesystem::exists(entry.path() / "iccprofiles/srgb.icc"))
            return (entry.path() / "iccprofiles/srgb.icc").string();
    return {};
}

// A PDF/A-2b file as our conversion asks Ghostscript for one: a title, an
// author, text in an embedded font, the catalogue's language, and the sRGB
// output intent. Empty when Ghostscript failed.
class ArchivalFile : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char dir[] = "/tmp/tessal-pdfa-XXXXXX";
        ASSERT_TRUE(::mkdtemp(dir));
        folder = dir;
        const std::string profile = srgbProfile();
        ASSERT_FALSE(profile.empty());
        std::ofstream(folder + "/t.ps") << "%!PS\n/NimbusSans-Regular findfont 20 scalefont setfont\n"
                                           "72 700 moveto (Kept for decades) show\n"
                                           "0.2 0.4 0.8 setrgbcolor 72 500 200 100 rectfill\n"
                                           "[/Title (An archive \\(1\\)) /Author (Ann Example) /DOCINFO pdfmark\n"
                                           "[{Catalog} <</Lang (de-DE)>> /PUT pdfmark\nshowpage\n";
        const std::string intent =
            "[/_objdef {icc} /type /stream /OBJ pdfmark [{icc} << /N 3 >> /PUT pdfmark "
            "[{icc} (" + profile + ") (r) file /PUT pdfmark "
            "[/_objdef {oi} /type /dict /OBJ pdfmark [{oi} << /Type /OutputIntent /S /GTS_PDFA1 "
            "/DestOutputProfile {icc} /OutputConditionIdentifier (sRGB) >> /PUT pdfmark "
            "[{Catalog} << /OutputIntents [ {oi} ] >> /PUT pdfmark";
        good = folder + "/good.pdf";
        ASSERT_EQ(run({"gs", "-q", "-dNOPAUSE", "-dSAFER", "-dBATCH", "-sDEVICE=pdfwrite", "-dPDFA=2",
                       "-dPDFACompatibilityPolicy=0", "--permit-file-read=" + profile, "-dCompatibilityLevel=1.7",
                       "-sColorConversionStrategy=RGB", "-dProcessColorModel=/DeviceRGB", "-dEmbedAllFonts=true",
                       "-sOutputFile=" + good, "-c", intent, "-f", folder + "/t.ps"}),
                  0);
        // The step after Ghostscript gives the XMP the catalogue's language.
        pdf::ArchivalOutcome outcome;
        std::string error;
        ASSERT_TRUE(pdf::finishArchivalPdf(good, pdf::PdfALevel::B, outcome, error)) << error;
        // A plain PDF as pdfwrite makes it by default: a base font left out.
        std::ofstream(folder + "/plain.ps") << "%!PS\n/Helvetica findfont 20 scalefont setfont\n"
                                               "72 700 moveto (Not kept) show\nshowpage\n";
        plain = folder + "/plain.pdf";
        ASSERT_EQ(run({"gs", "-q", "-dNOPAUSE", "-dSAFER", "-dBATCH", "-sDEVICE=pdfwrite",
                       "-sOutputFile=" + plain, folder + "/plain.ps"}),
                  0);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

    static std::string folder, good, plain;
};
std::string ArchivalFile::folder, ArchivalFile::good, ArchivalFile::plain;

std::vector<std::string> rulesOf(const pdf::AccessibilityReport &report)
{
    std::vector<std::string> rules;
    for (const pdf::Finding &f : report.findings)
        rules.push_back(f.rule + ": " + f.detail);
    return rules;
}

bool breaks(const pdf::AccessibilityReport &report, const std::string &rule)
{
    return !report.of(rule).empty();
}

TEST_F(ArchivalFile, GhostscriptsFileIsFinishedWithItsLanguageAndPasses)
{
    // Finished once in the set-up; finishing it again changes nothing.
    const std::string path = folder + "/finished.pdf";
    std::filesystem::copy_file(good, path, std::filesystem::copy_options::overwrite_existing);
    const auto before = std::filesystem::file_size(path);
    pdf::ArchivalOutcome outcome;
    std::string error;
    ASSERT_TRUE(pdf::finishArchivalPdf(path, pdf::PdfALevel::B, outcome, error)) << error;
    EXPECT_TRUE(outcome.identified);
    EXPECT_TRUE(outcome.claims) << ::testing::PrintToString(rulesOf(outcome.report));
    EXPECT_EQ(std::filesystem::file_size(path), before);

    QPDF doc;
    doc.processFile(path.c_str());
    const pdf::XmpProperties xmp = pdf::readXmp(pdf::xmpOf(doc));
    ASSERT_TRUE(xmp.wellFormed) << xmp.error;
    EXPECT_EQ(xmp.values.at("pdfaid:part"), "2");
    EXPECT_EQ(xmp.values.at("pdfaid:conformance"), "B");
    EXPECT_EQ(xmp.values.at("dc:title"), "An archive (1)");
    EXPECT_EQ(xmp.values.at("dc:creator"), "Ann Example");
    EXPECT_EQ(xmp.languages, std::vector<std::string>{"de-DE"});
    EXPECT_TRUE(pdf::checkArchival(doc, pdf::PdfALevel::B).passed());
    // Untagged, it is no PDF/A-2a, whatever its XMP would say.
    EXPECT_TRUE(breaks(pdf::checkArchival(doc, pdf::PdfALevel::A), "structure"));
    EXPECT_EQ(run({"qpdf", "--check", path}), 0);
}

// A file the tags step let claim PDF/UA-1 gets the declaration PDF/A-2
// asks for before its XMP may use that schema, and then passes.
TEST_F(ArchivalFile, APdfUaClaimGetsItsSchemaDeclared)
{
    const std::string path = folder + "/ua.pdf";
    {
        QPDF doc;
        doc.processFile(good.c_str());
        H metadata = doc.getRoot().getKey("/Metadata");
        metadata.replaceStreamData(pdf::withUniversalAccessId(pdf::xmpOf(doc)), H::newNull(), H::newNull());
        ASSERT_TRUE(breaks(pdf::checkArchival(doc, pdf::PdfALevel::B), "metadata"));
        QPDFWriter writer(doc, path.c_str());
        writer.write();
    }
    pdf::ArchivalOutcome outcome;
    std::string error;
    ASSERT_TRUE(pdf::finishArchivalPdf(path, pdf::PdfALevel::B, outcome, error)) << error;
    EXPECT_TRUE(outcome.claims) << ::testing::PrintToString(rulesOf(outcome.report));
    QPDF doc;
    doc.processFile(path.c_str());
    const pdf::XmpProperties xmp = pdf::readXmp(pdf::xmpOf(doc));
    EXPECT_EQ(xmp.values.at("pdfuaid:part"), "1");
    EXPECT_EQ(xmp.declaredNamespaces, std::vector<std::string>{"http://www.aiim.org/pdfua/ns/id/"});
    EXPECT_EQ(xmp.values.at("pdfaid:part"), "2");
}

TEST_F(ArchivalFile, APlainPdfIsNotIdentifiedAndNotClaimed)
{
    const std::string path = folder + "/plain-finished.pdf";
    std::filesystem::copy_file(plain, path, std::filesystem::copy_options::overwrite_existing);
    const auto before = std::filesystem::file_size(path);
    pdf::ArchivalOutcome outcome;
    std::string error;
    ASSERT_TRUE(pdf::finishArchivalPdf(path, pdf::PdfALevel::B, outcome, error)) << error;
    EXPECT_FALSE(outcome.identified);
    EXPECT_FALSE(outcome.claims);
    EXPECT_TRUE(breaks(outcome.report, "identification"));
    EXPECT_TRUE(breaks(outcome.report, "output-intent"));
    EXPECT_TRUE(breaks(outcome.report, "fonts")); // the plain run embeds no base font
    EXPECT_EQ(std::filesystem::file_size(path), before);
}

// One broken rule per row, made in the good file.
struct Breakage {
    const char *name;
    const char *rule;
    std::function<void(QPDF &)> apply;
};

void PrintTo(const Breakage &b, std::ostream *os)
{
    *os << b.name;
}

void replaceXmp(QPDF &doc, const std::function<std::string(std::string)> &edit)
{
    doc.getRoot().getKey("/Metadata").replaceStreamData(edit(pdf::xmpOf(doc)), H::newNull(), H::newNull());
}

std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

H firstPage(QPDF &d)
{
    return H(d.getAllPages().at(0));
}

const Breakage kBreakages[] = {
    {"NoOutputIntent", "output-intent", [](QPDF &d) { d.getRoot().removeKey("/OutputIntents"); }},
    {"UnembeddedFont", "fonts",
     [](QPDF &d) {
         for (H o : d.getAllObjects())
             if (o.isDictionary() && o.getKey("/Type").isNameAndEquals("/FontDescriptor")) {
                 o.removeKey("/FontFile");
                 o.removeKey("/FontFile2");
                 o.removeKey("/FontFile3");
             }
     }},
    {"WidthsShort", "fonts",
     [](QPDF &d) {
         for (H o : d.getAllObjects())
             if (o.isDictionary() && o.getKey("/Widths").isArray())
                 o.getKey("/Widths").eraseItem(0);
     }},
    {"Encrypted", "encryption", [](QPDF &d) { d.getTrailer().replaceKey("/Encrypt", H::parse("<< /Filter /Standard >>")); }},
    {"OpenActionJavaScript", "actions",
     [](QPDF &d) { d.getRoot().replaceKey("/OpenAction", H::parse("<< /S /JavaScript /JS (app.alert(1)) >>")); }},
    {"LaunchOnAPage", "actions",
     [](QPDF &d) { firstPage(d).replaceKey("/AA", H::parse("<< /O << /S /Launch /F (x.exe) >> >>")); }},
    {"ExternalStream", "external",
     [](QPDF &d) {
         H stream = d.makeIndirectObject(H::newStream(&d, ""));
         stream.getDict().replaceKey("/F", H::newString("data.bin"));
         d.getRoot().replaceKey("/X", stream);
     }},
    {"EmbeddedFile", "embedded-files",
     [](QPDF &d) { d.getRoot().replaceKey("/Names", H::parse("<< /EmbeddedFiles << /Names [] >> >>")); }},
    {"Lzw", "lzw",
     [](QPDF &d) {
         H stream = d.makeIndirectObject(H::newStream(&d, "x"));
         stream.getDict().replaceKey("/Filter", H::newName("/LZWDecode"));
         d.getRoot().replaceKey("/X", stream);
     }},
    {"CmykWithAnRgbIntent", "colour",
     [](QPDF &d) {
         firstPage(d).getKey("/Resources").replaceKey("/ColorSpace", H::parse("<< /CS0 /DeviceCMYK >>"));
     }},
    {"HiddenLink", "annotations",
     [](QPDF &d) {
         firstPage(d).replaceKey("/Annots", H::parse("[ << /Type /Annot /Subtype /Link /Rect [0 0 10 10] /F 2 >> ]"));
     }},
    {"TitleDisagrees", "metadata",
     [](QPDF &d) { d.getTrailer().getKey("/Info").replaceKey("/Title", H::newUnicodeString("Another title")); }},
    {"DateDisagrees", "metadata",
     [](QPDF &d) { d.getTrailer().getKey("/Info").replaceKey("/ModDate", H::newString("D:19990101000000Z")); }},
    {"XmpNotWellFormed", "metadata",
     [](QPDF &d) { replaceXmp(d, [](std::string x) { return replaced(x, "</rdf:RDF>", "</rdf:RDF></oops>"); }); }},
    {"UndeclaredSchema", "metadata",
     [](QPDF &d) {
         replaceXmp(d, [](std::string x) {
             return replaced(x, "</rdf:RDF>",
                             "<rdf:Description rdf:about=\"\" xmlns:pdfuaid=\"http://www.aiim.org/pdfua/ns/id/\">"
                             "<pdfuaid:part>1</pdfuaid:part></rdf:Description></rdf:RDF>");
         });
     }},
    {"NotPdfA2", "identification",
     [](QPDF &d) {
         replaceXmp(d, [](std::string x) { return replaced(x, "pdfaid:part='2'", "pdfaid:part='1'"); });
     }},
};

class Broken : public ArchivalFile, public ::testing::WithParamInterface<Breakage> {};

TEST_P(Broken, FailsTheRuleItBreaks)
{
    QPDF doc;
    doc.processFile(good.c_str());
    ASSERT_TRUE(pdf::checkArchival(doc, pdf::PdfALevel::B).passed());
    GetParam().apply(doc);
    const pdf::AccessibilityReport report = pdf::checkArchival(doc, pdf::PdfALevel::B);
    EXPECT_TRUE(breaks(report, GetParam().rule)) << ::testing::PrintToString(rulesOf(report));
}

INSTANTIATE_TEST_SUITE_P(Rules, Broken, ::testing::ValuesIn(kBreakages),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Xmp, PropertiesAsAttributesAndElements)
{
    const std::string packet =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description rdf:about='' xmlns:pdf='http://ns.adobe.com/pdf/1.3/' pdf:Producer='P &amp; Q'/>"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>T</rdf:li></rdf:Alt></dc:title>"
        "<dc:language><rdf:Bag><rdf:li>en</rdf:li><rdf:li>fr</rdf:li></rdf:Bag></dc:language></rdf:Description>"
        "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
        "<xmp:CreateDate>2020-05-01T12:00:00+02:00</xmp:CreateDate></rdf:Description>"
        "</rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    const pdf::XmpProperties xmp = pdf::readXmp(packet);
    ASSERT_TRUE(xmp.wellFormed) << xmp.error;
    EXPECT_EQ(xmp.values.at("pdf:Producer"), "P & Q");
    EXPECT_EQ(xmp.values.at("dc:title"), "T");
    EXPECT_EQ(xmp.languages, (std::vector<std::string>{"en", "fr"}));
    EXPECT_EQ(xmp.values.at("xmp:CreateDate"), "2020-05-01T12:00:00+02:00");
    // The wrapper element is no property.
    for (const std::string &ns : xmp.namespaces)
        EXPECT_NE(ns, "adobe:ns:meta/");
    EXPECT_FALSE(pdf::readXmp("<x><y></x>").wellFormed);
}

} // namespace
