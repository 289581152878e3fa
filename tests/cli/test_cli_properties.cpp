// End to end: the document's properties in the PDF that the built tessal
// makes, against what Publisher's own PDFs of the same documents show, and
// for documents whose summary information is missing or damaged.

// GLib's headers before Qt's: Qt's "signals" keyword would break gio's.
#include "tests/common/OleFixture.h"

#include "tests/cli/CliRunner.h"
#include "tests/common/PdfCheck.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QString kCreator = QStringLiteral("Tessaline " TESSALINE_VERSION);

QString reference(const QString &document)
{
    return CliRunner::corpus(QStringLiteral("../reference-publisher/%1.pdf").arg(QFileInfo(document).completeBaseName()));
}

struct AuthorCase {
    const char *document;
    const char *language; // the language Publisher marks most of the document's text with
};

class CliFixture : public ::testing::Test {
protected:
    // Converts `source` into the runner's folder; the PDF's path, empty on failure.
    QString convert(const QString &source, const QString &name)
    {
        const QString out = runner.dir() + "/" + name + ".pdf";
        const auto r = runner.run({"-i", source, "-o", out});
        EXPECT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
        EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), out}).exitCode, 0);
        return r.exitCode == 0 ? out : QString();
    }
    CliRunner runner;
};

void PrintTo(const AuthorCase &c, std::ostream *os) { *os << c.document; }

class CliProperties : public CliFixture, public ::testing::WithParamInterface<AuthorCase> {};

TEST_P(CliProperties, AuthorAsInPublishersPdf)
{
    const QString doc = CliRunner::corpus(GetParam().document);
    const QString ref = reference(GetParam().document);
    ASSERT_TRUE(QFileInfo::exists(ref)) << ref.toStdString();
    const QString expectedAuthor = PdfInfo(ref, QStringLiteral("Author"));
    ASSERT_FALSE(expectedAuthor.isEmpty());

    const QString pdf = convert(doc, QStringLiteral("doc"));
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Author")), expectedAuthor);
    // These documents name no title: the file name stands for it.
    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Title")), QFileInfo(doc).fileName());
    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Creator")), kCreator);
    EXPECT_EQ(PdfLanguage(pdf), QString::fromLatin1(GetParam().language));
}

INSTANTIATE_TEST_SUITE_P(Corpus, CliProperties,
                         ::testing::Values(AuthorCase {"pub2010_mharper_Brochure.pub", "en-US"},
                                           AuthorCase {"pub2016_thegamma_poster.pub", "en-US"},
                                           AuthorCase {"pub365_rhod4_Poster.pub", "en-GB"}));

TEST_F(CliFixture, EveryPropertyOfADocumentThatHasThem)
{
    const QString pdf = convert(CliRunner::corpus(QStringLiteral("pub2002_libmspubtest_metadata.pub")), "metadata");
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("Title"));
    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Author")), QStringLiteral("Author"));
    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Subject")), QStringLiteral("Subject"));
    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Keywords")), QStringLiteral("Keywords"));
}

// A corpus document rewritten in the runner's folder with other summary
// information (or none), converted by tessal.
struct DamagedCase {
    const char *name;
    std::string summary; // empty: no summary information streams at all
    QString title;       // empty: the file name
    QString author;
};

void PrintTo(const DamagedCase &c, std::ostream *os) { *os << c.name; }

class CliSummaryCases : public CliFixture, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(CliSummaryCases, ConvertsWithWhatCanBeTrusted)
{
    using namespace olefixture;
    const DamagedCase &c = GetParam();
    const QString doc = runner.dir() + "/" + c.name + ".pub";
    std::vector<std::pair<std::string, std::string>> streams;
    if (!c.summary.empty())
        streams.push_back({kSummary, c.summary});
    ASSERT_TRUE(writeOle(doc.toStdString(), streams,
                         CliRunner::corpus(QStringLiteral("pub2007_poi_Sample.pub")).toStdString(),
                         {kSummary, kDocSummary}));

    const QString out = convert(doc, QString::fromLatin1(c.name));
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(PdfPageCount(out), 2);
    EXPECT_EQ(PdfInfo(out, QStringLiteral("Title")), c.title.isEmpty() ? QFileInfo(doc).fileName() : c.title);
    EXPECT_EQ(PdfInfo(out, QStringLiteral("Author")), c.author);
    EXPECT_EQ(PdfInfo(out, QStringLiteral("Creator")), kCreator);
}

std::vector<DamagedCase> damagedCases()
{
    using namespace olefixture;
    const std::string full = propertySet({codePage(1252), text(2, "Menu"), text(4, "Pat Watson")});
    return {
        {"NoSummary", {}, {}, {}},
        {"Truncated", full.substr(0, full.size() - 10), {}, {}},
        {"Garbage", std::string(300, '\xfe'), {}, {}},
        {"LongTitle", propertySet({codePage(1252), text(2, std::string(5000, 'T')), text(4, "Pat")}),
         QString(1000, u'T'), QStringLiteral("Pat")},
        {"MegabyteTitle", propertySet({codePage(1252), text(2, std::string(1 << 20, 'T')), text(4, "Pat")}), {},
         QStringLiteral("Pat")},
        {"Cyrillic", propertySet({codePage(1251), text(2, "\xcf\xf0\xe8\xe2\xe5\xf2"), text(4, "\xc8\xe2\xe0\xed")}),
         QStringLiteral("Привет"), QStringLiteral("Иван")},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, CliSummaryCases, ::testing::ValuesIn(damagedCases()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
