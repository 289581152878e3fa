#include "options/ConversionOptions.h"
#include "options/OptionLists.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(ConversionOptions, StartsZeroedUntilDefaultsAreApplied)
{
    ConversionOptions o;
    EXPECT_EQ(o.bCompressText, 0);
    EXPECT_EQ(o.nPercentFont, 0);
    EXPECT_TRUE(o.strFolder.isEmpty());
}

TEST(ConversionOptions, ResetGivesTheDefaultsOfEveryField)
{
    ConversionOptions o;
    o.strUserPassword = "secret";
    o.nConvertArea = 5;
    o.ResetToDefaults();
    EXPECT_EQ(o.nConvertArea, 0);
    EXPECT_EQ(o.nFolder, 0);
    EXPECT_EQ(o.nCompatiblity, 2);
    EXPECT_EQ(o.nAutoRotatePage, 1);
    EXPECT_EQ(o.nSolution, 2);
    EXPECT_EQ(o.nPreserveOverprintSettings, 1);
    EXPECT_EQ(o.bCompressText, 1);
    EXPECT_EQ(o.bColorImageCompress, 1);
    EXPECT_EQ(o.nColorImageResample, 1);
    EXPECT_EQ(o.nMonoImageResution, 1);
    EXPECT_EQ(o.bEmbedAllFont, 1);
    EXPECT_EQ(o.nPercentFont, 100);
    EXPECT_EQ(o.bDisallowCopy, 1);
    EXPECT_EQ(o.bDisallowPrint, 0);
    EXPECT_EQ(o.bAllowAssembly, 1);
    EXPECT_EQ(o.bUseSecurity, 0);
    EXPECT_EQ(o.nLevel, 1);
    EXPECT_EQ(o.bTaggedPdf, 1);
    EXPECT_TRUE(o.strUserPassword.isEmpty());
    EXPECT_TRUE(o.strOwnerPassword.isEmpty());
}

TEST(ConversionOptions, DefaultFolderIsDocumentsWithOneTrailingSeparator)
{
    qputenv("XDG_DOCUMENTS_DIR", "/tmp/tessaline-docs-test/");
    ConversionOptions o;
    o.ResetToDefaults();
    QString docs = QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_TRUE(o.strFolder.endsWith(QDir::separator()));
    EXPECT_FALSE(o.strFolder.endsWith(QString(QDir::separator()) + QDir::separator()));
    EXPECT_TRUE(o.strFolder.startsWith(docs));
}

TEST(ConversionOptions, TableHasFortySevenUniqueFieldsInSaveOrder)
{
    const auto &fields = OptionFields();
    ASSERT_EQ(fields.size(), 47u);
    EXPECT_STREQ(fields.front().name, "nConvertArea");
    EXPECT_STREQ(fields[3].name, "strFolder");
    EXPECT_STREQ(fields[44].name, "nLevel");
    // Added later, so written after everything an older store holds.
    EXPECT_STREQ(fields[45].name, "bTaggedPdf");
    EXPECT_TRUE(fields[45].addedLater);
    EXPECT_STREQ(fields.back().name, "nPdfA");
    EXPECT_TRUE(fields.back().addedLater);
    EXPECT_FALSE(fields[44].addedLater);
    std::set<std::string> names;
    for (const auto &f : fields) {
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        EXPECT_NE(f.number == nullptr, f.text == nullptr) << f.name;
    }
    ASSERT_NE(FindOptionField("nCompatiblity"), nullptr);
    EXPECT_EQ(FindOptionField("nCompatibility"), nullptr);
}

TEST(ConversionOptions, ProcessWideRecordIsOneObject)
{
    EXPECT_EQ(&Options(), &Options());
}

TEST(OptionLists, OutOfRangeIndexesReadNothing)
{
    EXPECT_EQ(lists::at(lists::resolutions, 6), nullptr);
    EXPECT_EQ(lists::at(lists::resolutions, -1), nullptr);
    EXPECT_EQ(*lists::at(lists::imageResolutions, 0), 150);
    EXPECT_STREQ(*lists::at(lists::imageCompressLabels, lists::imageCompressZip), "ZIP");
}

// What PDF/A forbids, and a stored position outside the list asking for none.
TEST(ConversionOptions, PdfAConflictsNameWhatPdfAForbids)
{
    struct Row {
        int32_t pdfa, security, tagged;
        const char *says; // a part of the sentence, or nullptr for none
    };
    const Row rows[] = {
        {0, 1, 0, nullptr},
        {1, 0, 0, nullptr},
        {2, 0, 1, nullptr},
        {7, 1, 0, nullptr},
        {1, 1, 1, "PDF/A-2b cannot be encrypted"},
        {2, 1, 1, "PDF/A-2a cannot be encrypted"},
        {2, 0, 0, "PDF/A-2a needs a tagged PDF"},
    };
    for (const Row &r : rows) {
        ConversionOptions o;
        o.ResetToDefaults();
        o.nPdfA = r.pdfa;
        o.bUseSecurity = r.security;
        o.bTaggedPdf = r.tagged;
        const QString conflict = PdfAConflict(o);
        if (r.says)
            EXPECT_TRUE(conflict.startsWith(QLatin1String(r.says))) << r.pdfa << conflict.toStdString();
        else
            EXPECT_TRUE(conflict.isEmpty()) << r.pdfa << conflict.toStdString();
        EXPECT_EQ(PdfAChoice(o), r.pdfa == 1 || r.pdfa == 2 ? r.pdfa : 0);
    }
}
