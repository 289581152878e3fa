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

TEST(ConversionOptions, TableHasFortySixUniqueFieldsInSaveOrder)
{
    const auto &fields = OptionFields();
    ASSERT_EQ(fields.size(), 46u);
    EXPECT_STREQ(fields.front().name, "nConvertArea");
    EXPECT_STREQ(fields[3].name, "strFolder");
    EXPECT_STREQ(fields[44].name, "nLevel");
    // Added later, so written after everything an older store holds.
    EXPECT_STREQ(fields.back().name, "bTaggedPdf");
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
