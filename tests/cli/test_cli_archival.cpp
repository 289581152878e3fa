// PDF/A files as a user gets them from tessal --pdfa: checked by our own
// PDF/A-2 check, PDF 1.7 with the log saying so, and the options PDF/A
// forbids refused before anything is converted (253).

#include "tests/cli/CliRunner.h"
#include "tests/common/PdfCheck.h"

#include "pdf/ArchivalCheck.h"

#include <qpdf/QPDF.hh>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QString kNewsletter = QStringLiteral("pub2016_fatimab96_newsletter.pub"); // two pages, headings, pictures
const QString kMetadata = QStringLiteral("pub2002_libmspubtest_metadata.pub");  // title, author, subject, keywords

class ArchivalCli : public ::testing::Test {
protected:
    // Stored options: the defaults that matter, with `values` ("name"=data lines) over them.
    void StoreOptions(const QByteArray &values)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(runner.registryFile()).path()));
        QFile reg(runner.registryFile());
        ASSERT_TRUE(reg.open(QIODevice::WriteOnly | QIODevice::Truncate));
        reg.write("Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Corvanta\\vellumkit\\Option]\r\n"
                  "\"bNotFirstRun\"=\"TRUE\"\r\n\"nCompatiblity\"=dword:00000002\r\n\"nSolution\"=dword:00000002\r\n"
                  "\"nLevel\"=dword:00000001\r\n\"bCompressText\"=\"TRUE\"\r\n\"bEmbedAllFont\"=\"TRUE\"\r\n"
                  "\"bEmbedPercentFont\"=\"TRUE\"\r\n\"nPercentFont\"=dword:00000064\r\n\"bTaggedPdf\"=\"TRUE\"\r\n"
                  + values);
    }

    QString Log() const
    {
        QFile log(runner.logFile());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    CliRunner runner;
};

struct Conversion {
    const char *name;
    const char *level;
    const char *document;
    pdf::PdfALevel checkedAs;
};

class ArchivalConversion : public ArchivalCli, public ::testing::WithParamInterface<Conversion> {};

// A corpus document converts into a file that passes our PDF/A-2 check at
// the level asked for, says so in its XMP, and the log tells what changed.
TEST_P(ArchivalConversion, PassesTheCheckAndClaimsItsLevel)
{
    StoreOptions({});
    const QString out = runner.dir() + "/archive.pdf";
    auto r = runner.run({"--pdfa", GetParam().level, "-i", CliRunner::corpus(GetParam().document), "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();

    QPDF doc;
    doc.setSuppressWarnings(true);
    doc.processFile(QFile::encodeName(out).constData());
    const pdf::AccessibilityReport report = pdf::checkArchival(doc, GetParam().checkedAs);
    for (const pdf::Finding &f : report.findings)
        ADD_FAILURE() << f.rule << ": " << f.detail;
    const pdf::XmpProperties xmp = pdf::readXmp(pdf::xmpOf(doc));
    EXPECT_EQ(xmp.values.at("pdfaid:part"), "2");
    EXPECT_EQ(xmp.values.at("pdfaid:conformance"), GetParam().checkedAs == pdf::PdfALevel::A ? "A" : "B");
    EXPECT_EQ(PdfInfo(out, QStringLiteral("PDF version")), QStringLiteral("1.7"));
    EXPECT_EQ(PdfInfo(out, QStringLiteral("Tagged")), QStringLiteral("yes"));
    EXPECT_TRUE(Log().contains(QStringLiteral("PDF version raised from 1.4 to 1.7 for PDF/A-2"))) << Log().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("PDF/A-%1: passed the archival check").arg(QLatin1String(GetParam().level))))
        << Log().toStdString();
    EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), out}).exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, ArchivalConversion,
                         ::testing::Values(Conversion {"Level2bWithItsProperties", "2b", "pub2002_libmspubtest_metadata.pub",
                                                       pdf::PdfALevel::B},
                                           Conversion {"Level2aTagged", "2a", "pub2016_fatimab96_newsletter.pub",
                                                       pdf::PdfALevel::A},
                                           // Ghostscript writes its Chinese author into the XMP as
                                           // replacement characters; the finishing step mends them.
                                           Conversion {"Level2bWithAChineseAuthor", "2b", "pub2013_ikafire_ptt_poster.pub",
                                                       pdf::PdfALevel::B},
                                           // Its hyperlinks are annotations, which PDF/A wants printed.
                                           Conversion {"Level2aWithLinks", "2a", "pub2007_poi_LinkAt0And10.pub",
                                                       pdf::PdfALevel::A}),
                         [](const auto &info) { return std::string(info.param.name); });

// The document information and the XMP agree on the document's own
// properties, which come from the Publisher file.
TEST_F(ArchivalCli, TheXmpCarriesTheDocumentsProperties)
{
    StoreOptions({});
    const QString out = runner.dir() + "/props.pdf";
    auto r = runner.run({"--pdfa", "2b", "-i", CliRunner::corpus(kMetadata), "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    QPDF doc;
    doc.processFile(QFile::encodeName(out).constData());
    const pdf::XmpProperties xmp = pdf::readXmp(pdf::xmpOf(doc));
    EXPECT_EQ(xmp.values.at("dc:title"), PdfInfo(out, QStringLiteral("Title")).toStdString());
    EXPECT_EQ(xmp.values.at("dc:creator"), PdfInfo(out, QStringLiteral("Author")).toStdString());
    EXPECT_EQ(xmp.values.at("dc:description"), PdfInfo(out, QStringLiteral("Subject")).toStdString());
    EXPECT_EQ(xmp.values.at("pdf:Keywords"), PdfInfo(out, QStringLiteral("Keywords")).toStdString());
    EXPECT_FALSE(xmp.values.at("dc:title").empty());
}

struct Refusal {
    const char *name;
    const char *stored;           // option lines over the defaults
    std::vector<const char *> args; // before the document
    const char *told;             // what stderr must say
};

class ArchivalRefused : public ArchivalCli, public ::testing::WithParamInterface<Refusal> {};

// What PDF/A forbids is refused before anything is converted: exit 253, the
// reason on stderr, no PDF, and no PDF/A silently dropped or encryption
// silently left out.
TEST_P(ArchivalRefused, EndsWith253AndWritesNothing)
{
    StoreOptions(GetParam().stored);
    const QString out = runner.dir() + "/refused.pdf";
    QStringList args;
    for (const char *a : GetParam().args)
        args << QString::fromUtf8(a);
    args << "-i" << CliRunner::corpus(kNewsletter) << "-o" << out;
    auto r = runner.run(args);
    EXPECT_EQ(r.exitCode, 253);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(QString::fromUtf8(r.stderrText).contains(QString::fromUtf8(GetParam().told)))
        << r.stderrText.toStdString();
    EXPECT_EQ(runner.leftoverProcesses(), 0);
}

constexpr char kSecurity[] = "\"bUseSecurity\"=\"TRUE\"\r\n\"strOwnerPassword\"=\"owner\"\r\n";

INSTANTIATE_TEST_SUITE_P(
    Options, ArchivalRefused,
    ::testing::Values(
        Refusal {"EncryptionWithPdfAOnTheCommandLine", kSecurity, {"--pdfa", "2b"},
                 "PDF/A-2b cannot be encrypted or protected by passwords"},
        Refusal {"EncryptionWithStoredPdfA", "\"bUseSecurity\"=\"TRUE\"\r\n\"strOwnerPassword\"=\"owner\"\r\n"
                                             "\"nPdfA\"=dword:00000002\r\n",
                 {}, "PDF/A-2a cannot be encrypted or protected by passwords"},
        Refusal {"Level2aWithoutTags", "", {"--no-tags", "--pdfa", "2a"}, "PDF/A-2a needs a tagged PDF"},
        Refusal {"UnknownLevel", "", {"--pdfa", "1b"}, "--pdfa 1b: the conformance level is 2b or 2a."}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
