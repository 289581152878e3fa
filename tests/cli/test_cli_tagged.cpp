// Tagged PDFs as a user gets them from tessal: on by default, with the
// structure read from the document, --no-tags, and together with page
// ranges, encryption and batches of documents. Read back with poppler's
// pdfinfo -struct-text and our accessibility check.

#include "tests/cli/CliRunner.h"
#include "tests/common/PdfCheck.h"

#include "pdf/AccessibilityCheck.h"

#include <qpdf/QPDF.hh>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <set>

namespace {

const QString kNewsletter = QStringLiteral("pub2016_fatimab96_newsletter.pub"); // two pages, headings, two pictures
const QString kSample = QStringLiteral("pub2007_poi_Sample.pub");             // text only, in en-US

// What pdfinfo -struct-text prints and what it complains about.
struct Structure {
    QString text;
    QString errors;
};

Structure StructureOf(const QString &pdf, const QStringList &extra = {})
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), extra + QStringList {QStringLiteral("-struct-text"), pdf});
    p.waitForFinished(120000);
    return {QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// The rules our check finds broken, opened with `password`.
std::set<std::string> BrokenRules(const QString &pdf, const std::string &password = {})
{
    QPDF doc;
    doc.setSuppressWarnings(true);
    doc.processFile(QFile::encodeName(pdf).constData(), password.empty() ? nullptr : password.c_str());
    std::set<std::string> rules;
    for (const pdf::Finding &f : pdf::checkAccessible(doc).findings)
        rules.insert(f.rule);
    return rules;
}

QString Log(const CliRunner &runner)
{
    QFile log(runner.logFile());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

class TaggedCli : public ::testing::Test {
protected:
    // Stored options: the defaults that matter here, with `values` ("name"=data
    // lines) over them.
    void StoreOptions(const QByteArray &values)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(runner.registryFile()).path()));
        QFile reg(runner.registryFile());
        ASSERT_TRUE(reg.open(QIODevice::WriteOnly | QIODevice::Truncate));
        reg.write("Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Corvanta\\vellumkit\\Option]\r\n"
                  "\"bNotFirstRun\"=\"TRUE\"\r\n\"nCompatiblity\"=dword:00000002\r\n\"nSolution\"=dword:00000002\r\n"
                  "\"nLevel\"=dword:00000001\r\n\"bCompressText\"=\"TRUE\"\r\n\"bEmbedAllFont\"=\"TRUE\"\r\n"
                  "\"bEmbedPercentFont\"=\"TRUE\"\r\n\"nPercentFont\"=dword:00000064\r\n"
                  "\"bAllowPrintLow\"=\"TRUE\"\r\n\"bAllowFillForm\"=\"TRUE\"\r\n\"bAllowAssembly\"=\"TRUE\"\r\n"
                  + values);
    }

    CliRunner runner;
};

// Tagged without being asked, headings from the styles, the pictures that
// lack alternative text named in the log, and nothing else missing.
TEST_F(TaggedCli, APdfIsTaggedByDefaultAndTheLogNamesPicturesWithoutAlternativeText)
{
    const QString out = runner.dir() + "/news.pdf";
    auto r = runner.run({"-i", CliRunner::corpus(kNewsletter), "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_EQ(PdfInfo(out, QStringLiteral("Tagged")), QStringLiteral("yes"));
    const Structure s = StructureOf(out);
    EXPECT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    EXPECT_TRUE(s.text.contains("H1 (block)\n          \"Digital Citizenship\"")) << s.text.toStdString();
    EXPECT_TRUE(s.text.contains("\"THE IMPACT OF THE INTERNET\"")) << s.text.toStdString();
    EXPECT_EQ(BrokenRules(out), std::set<std::string> {"figures"});
    EXPECT_TRUE(Log(runner).contains(out + " successfully; pictures without alternative text: page 1, page 2"))
        << Log(runner).toStdString();
}

TEST_F(TaggedCli, NoTagsGivesAnUntaggedPdfAndAPlainLogLine)
{
    const QString out = runner.dir() + "/plain.pdf";
    auto r = runner.run({"--no-tags", "-i", CliRunner::corpus(kNewsletter), "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_EQ(PdfInfo(out, QStringLiteral("Tagged")), QStringLiteral("no"));
    EXPECT_TRUE(StructureOf(out).text.trimmed().isEmpty());
    EXPECT_TRUE(Log(runner).contains(out + " successfully\n")) << Log(runner).toStdString();
}

// The tree holds the pages written and nothing of the others.
TEST_F(TaggedCli, APageRangeHasTheTreeOfItsPagesOnly)
{
    const QString out = runner.dir() + "/second.pdf";
    auto r = runner.run({"-f", "2", "-l", "2", "-i", CliRunner::corpus(kNewsletter), "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_EQ(PdfPageCount(out), 1);
    const Structure s = StructureOf(out);
    EXPECT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    EXPECT_TRUE(s.text.contains("PERSONAL DATA")) << s.text.toStdString();
    EXPECT_FALSE(s.text.contains("Digital Citizenship")) << s.text.toStdString();
    EXPECT_EQ(s.text.count(QStringLiteral("\n  Div")), 1);
    EXPECT_EQ(BrokenRules(out), std::set<std::string> {"figures"});
    EXPECT_TRUE(Log(runner).contains("pictures without alternative text: page 2\n")) << Log(runner).toStdString();
}

struct SecurityCase {
    const char *name;
    const char *allowScreen;
    bool passes;
};

class TaggedEncrypted : public TaggedCli, public ::testing::WithParamInterface<SecurityCase> {};

// Encrypted, the PDF stays tagged and opens with its user password; it
// claims PDF/UA-1 only when assistive technology may extract its content.
TEST_P(TaggedEncrypted, KeepsItsTreeAndHonoursTheAccessibilityPermission)
{
    StoreOptions(QByteArray("\"bUseSecurity\"=\"TRUE\"\r\n\"strOwnerPassword\"=\"owner 1\"\r\n"
                            "\"strUserPassword\"=\"open me\"\r\n\"bAllowScreen\"=\"")
                 + GetParam().allowScreen + "\"\r\n");
    const QString out = runner.dir() + "/locked.pdf";
    auto r = runner.run({"-i", CliRunner::corpus(kSample), "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_EQ(PdfInfo(out, QStringLiteral("Encrypted"), {QStringLiteral("-upw"), QStringLiteral("open me")}).left(3),
              QStringLiteral("yes"));
    EXPECT_EQ(PdfInfo(out, QStringLiteral("Tagged"), {QStringLiteral("-upw"), QStringLiteral("open me")}),
              QStringLiteral("yes"));
    const Structure s = StructureOf(out, {QStringLiteral("-upw"), QStringLiteral("open me")});
    EXPECT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    EXPECT_TRUE(s.text.contains("P (block)")) << s.text.toStdString();
    const std::set<std::string> broken = BrokenRules(out, "open me");
    EXPECT_EQ(broken, GetParam().passes ? std::set<std::string> {} : std::set<std::string> {"security"});
    QProcess meta;
    meta.start(QStringLiteral("pdfinfo"), {QStringLiteral("-upw"), QStringLiteral("open me"), QStringLiteral("-meta"), out});
    meta.waitForFinished(60000);
    EXPECT_EQ(meta.readAllStandardOutput().contains("pdfuaid:part"), GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P(Permission, TaggedEncrypted,
                         ::testing::Values(SecurityCase {"ScreenReadersAllowed", "TRUE", true},
                                           SecurityCase {"ScreenReadersDenied", "FALSE", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// One worker converts both documents with the interpreter it keeps:
// nothing of the first document's tree reaches the second's PDF.
TEST_F(TaggedCli, AKeptInterpreterWritesEachDocumentsOwnTree)
{
    const QString folder = runner.dir() + "/out";
    auto r = runner.run({"-j", "1", "-d", folder, CliRunner::corpus(kNewsletter), CliRunner::corpus(kSample)});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    const QString news = folder + "/pub2016_fatimab96_newsletter.pdf", sample = folder + "/pub2007_poi_Sample.pdf";
    const Structure first = StructureOf(news), second = StructureOf(sample);
    EXPECT_TRUE(first.errors.isEmpty() && second.errors.isEmpty()) << first.errors.toStdString() << second.errors.toStdString();
    EXPECT_TRUE(first.text.contains("Digital Citizenship"));
    EXPECT_FALSE(second.text.contains("Digital Citizenship")) << second.text.toStdString();
    EXPECT_FALSE(second.text.contains("Figure")) << second.text.toStdString();
    EXPECT_EQ(second.text.count(QStringLiteral("\n  Div")), PdfPageCount(sample));
    EXPECT_EQ(BrokenRules(sample), std::set<std::string> {});
    EXPECT_EQ(BrokenRules(news), std::set<std::string> {"figures"});
}

// Every corpus document that converts gets a tree poppler reads without a
// word of complaint, and breaks no rule of the check but those the
// document leaves open (pictures without alternative text, no language
// anywhere) and one known limit: characters that cairo can put into the
// print only as a Type 3 font, which carries no Unicode map.
TEST_F(TaggedCli, EveryConvertingCorpusDocumentPassesTheCheckButForWhatItLacks)
{
    const QString folder = runner.dir() + "/corpus";
    auto r = runner.run({"-j", "2", "-d", folder, QFileInfo(CliRunner::corpus(kSample)).path()}, 900000);
    ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 254) << r.stderrText.toStdString();
    const QStringList pdfs = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    EXPECT_GE(pdfs.size(), 60);
    const std::set<std::string> documentsOwn {"figures", "language", "fonts"};
    for (const QString &name : pdfs) {
        const QString pdf = folder + "/" + name;
        const Structure s = StructureOf(pdf);
        EXPECT_TRUE(s.errors.isEmpty()) << name.toStdString() << ": " << s.errors.toStdString();
        EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Tagged")), QStringLiteral("yes")) << name.toStdString();
        for (const std::string &rule : BrokenRules(pdf))
            EXPECT_TRUE(documentsOwn.count(rule)) << name.toStdString() << " breaks " << rule;
    }
}

} // namespace
