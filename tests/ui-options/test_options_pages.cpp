// The six pages: what they show for the defaults, their lists, their enable
// rules and Browse.
#include "OptionsFixture.h"

#include "options/OptionLists.h"
#include "ui/options/FontsPage.h"
#include "ui/options/OutputPage.h"
#include "ui/options/OptionsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Pages = OptionsFixture;

struct Shown {
    const char *control;
    const char *value; // as shownValue() gives it
    bool enabled;
};

TEST_F(Pages, ShowTheDefaults)
{
    const Shown rows[] = {
        // output
        {"nFolder0", "1", true},
        {"nFolder1", "0", true},
        {"strFolder", nullptr, false},
        {"browse", "0", false},
        {"bExplorer", "0", true},
        // PDF format
        {"nCompatiblity", "Adobe Acrobat 5.0 (PDF 1.4)", true},
        {"nAutoRotatePage", "All", true},
        {"nSolution", "300", true},
        {"nPreserveOverprintSettings", "Full Overprint", true},
        // compression
        {"bCompressText", "1", true},
        {"bColorImageCompress", "1", true},
        {"nColorImageCompressType", "Automatic", true},
        {"bColorImageResample", "0", true},
        {"nColorImageResample", "Average Downsample", false},
        {"nColorImageResution", "300", true},
        {"bGreyImageCompress", "1", true},
        {"nGreyImageCompressType", "Automatic", true},
        {"bGreyImageResample", "0", true},
        {"nGreyImageResample", "Average Downsample", false},
        {"nGreyImageResution", "300", true},
        {"bMonoImageCompress", "1", true},
        {"nMonoImageCompressType", "CCITT Fax Compression", true},
        {"bMonoImageResample", "0", true},
        {"nMonoImageResample", "Average Downsample", false},
        {"nMonoImageResution", "300", true},
        // colours
        {"nColorModel", "Use Color Model Device RGB", true},
        {"bColorsCMYKToRGB", "0", true},
        {"bColorsPreserveOverprint", "0", true},
        {"bColorsPreserveTransfer", "0", true},
        {"bColorsPreserveHalftone", "0", true},
        // fonts
        {"bEmbedAllFont", "1", true},
        {"bEmbedPercentFont", "1", true},
        {"nPercentFont", "100", true},
        // security
        {"bUseSecurity", "0", true},
        {"nLevel0", "0", false},
        {"nLevel1", "1", false},
        {"strUserPassword", "", false},
        {"strOwnerPassword", "", false},
        {"bDisallowPrint", "0", false},
        {"bDisallowCopy", "1", false},
        {"bDisallowModifyDoc", "0", false},
        {"bDisallowModifyComment", "0", false},
        {"bAllowPrintLow", "1", false},
        {"bAllowFillForm", "1", false},
        {"bAllowScreen", "1", false},
        {"bAllowAssembly", "1", false},
    };
    auto dialog = openDialog();
    for (const Shown &row : rows) {
        QWidget *widget = control<QWidget>(*dialog, QString::fromLatin1(row.control));
        if (!widget)
            continue;
        const QString expected = row.value ? QString::fromLatin1(row.value) : defaults.strFolder;
        EXPECT_EQ(shownValue(widget), expected) << row.control;
        EXPECT_EQ(widget->isEnabled(), row.enabled) << row.control;
    }
    // The hidden check box carries bFeedBack and is never shown.
    EXPECT_TRUE(control<QCheckBox>(*dialog, QStringLiteral("bFeedBack"))->isHidden());
    dialog->reject();
}

TEST_F(Pages, FiveCarryTheirPicture)
{
    auto dialog = openDialog();
    for (const OptionsPage *page : dialog->pages()) {
        const auto *icon = page->findChild<QLabel *>(QStringLiteral("icon"));
        if (page->objectName() == QStringLiteral("securityPage")) {
            EXPECT_EQ(icon, nullptr);
            continue;
        }
        ASSERT_NE(icon, nullptr) << page->objectName().toStdString();
        EXPECT_EQ(icon->pixmap().size(), QSize(32, 32)) << page->objectName().toStdString();
    }
    dialog->reject();
}

TEST_F(Pages, ListsKeepTheirOrder)
{
    struct Row {
        const char *list;
        QStringList entries;
    };
    const QStringList f = listLabels(lists::imageCompressLabels);
    const QStringList g = {"Downsample", "Average Downsample"};
    const QStringList h = {"150", "300", "600", "1200", "1800", "2400"};
    const Row rows[] = {
        {"nCompatiblity", {"Adobe Acrobat 3.0 (PDF 1.2)", "Adobe Acrobat 4.0 (PDF 1.3)", "Adobe Acrobat 5.0 (PDF 1.4)"}},
        {"nAutoRotatePage", {"None", "All", "Single Page"}},
        {"nSolution", {"72", "150", "300", "600", "1200", "1800"}},
        {"nPreserveOverprintSettings", {"Non-Zero Overprint", "Full Overprint"}},
        {"nColorModel",
         {"Use Color Model Device RGB", "Use Color Model Device CMYK", "Use Color Model Device Grayscale"}},
        {"nColorImageCompressType",
         {"Automatic", "JPEG-Maximum", "JPEG-High", "JPEG-Medium", "JPEG-Low", "JPEG-Minimum", "ZIP"}},
        {"nGreyImageCompressType", f},
        {"nMonoImageCompressType", {"CCITT Fax Compression", "ZIP", "Run-Length-Encoding"}},
        {"nColorImageResample", g},
        {"nGreyImageResample", g},
        {"nMonoImageResample", g},
        {"nColorImageResution", h},
        {"nGreyImageResution", h},
        {"nMonoImageResution", h},
    };
    auto dialog = openDialog();
    for (const Row &row : rows) {
        auto *list = control<QComboBox>(*dialog, QString::fromLatin1(row.list));
        if (!list)
            continue;
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries << list->itemText(i);
        EXPECT_EQ(entries, row.entries) << row.list;
        EXPECT_FALSE(list->isEditable()) << row.list;
    }
    dialog->reject();
}

TEST_F(Pages, ZipIsSixInAColourListAndOneInTheMonochromeList)
{
    auto dialog = openDialog();
    for (const char *name : {"nColorImageCompressType", "nGreyImageCompressType", "nMonoImageCompressType"}) {
        auto *list = control<QComboBox>(*dialog, QString::fromLatin1(name));
        list->setCurrentIndex(list->findText(QStringLiteral("ZIP")));
    }
    control<QPushButton>(*dialog, QStringLiteral("ok"))->click();
    EXPECT_EQ(Options().nColorImageCompressType, 6);
    EXPECT_EQ(Options().nGreyImageCompressType, 6);
    EXPECT_EQ(Options().nMonoImageCompressType, 1);
}

TEST_F(Pages, EachImageSwitchGovernsOnlyItsOwnList)
{
    const std::pair<const char *, const char *> rules[] = {
        {"bColorImageCompress", "nColorImageCompressType"}, {"bColorImageResample", "nColorImageResample"},
        {"bGreyImageCompress", "nGreyImageCompressType"},   {"bGreyImageResample", "nGreyImageResample"},
        {"bMonoImageCompress", "nMonoImageCompressType"},   {"bMonoImageResample", "nMonoImageResample"},
    };
    const char *resolutions[] = {"nColorImageResution", "nGreyImageResution", "nMonoImageResution"};
    auto dialog = openDialog();
    auto enabledLists = [&] {
        QStringList on;
        for (const auto &rule : rules)
            if (control<QComboBox>(*dialog, QString::fromLatin1(rule.second))->isEnabled())
                on << QString::fromLatin1(rule.second);
        return on;
    };
    for (const auto &rule : rules) {
        const QStringList before = enabledLists();
        auto *box = control<QCheckBox>(*dialog, QString::fromLatin1(rule.first));
        box->click();
        QStringList expected = before;
        const QString list = QString::fromLatin1(rule.second);
        if (box->isChecked())
            expected << list;
        else
            expected.removeAll(list);
        QStringList after = enabledLists();
        expected.sort();
        after.sort();
        EXPECT_EQ(after, expected) << rule.first;
        for (const char *resolution : resolutions)
            EXPECT_TRUE(control<QComboBox>(*dialog, QString::fromLatin1(resolution))->isEnabled()) << rule.first;
    }
    // Colour "Compress" is now off: its list is disabled, keeps its choice and is still stored.
    auto *method = control<QComboBox>(*dialog, QStringLiteral("nColorImageCompressType"));
    ASSERT_FALSE(method->isEnabled());
    method->setCurrentIndex(3);
    control<QPushButton>(*dialog, QStringLiteral("ok"))->click();
    EXPECT_EQ(Options().bColorImageCompress, 0);
    EXPECT_EQ(Options().nColorImageCompressType, 3);
    EXPECT_EQ(Options().bColorImageResample, 1);
}

TEST_F(Pages, OutputChoiceEnablesTheFolderControls)
{
    auto dialog = openDialog();
    auto *folder = control<QLineEdit>(*dialog, QStringLiteral("strFolder"));
    auto *browse = control<QPushButton>(*dialog, QStringLiteral("browse"));
    ASSERT_FALSE(folder->isEnabled());
    control<QRadioButton>(*dialog, QStringLiteral("nFolder1"))->click();
    EXPECT_TRUE(folder->isEnabled());
    EXPECT_TRUE(browse->isEnabled());
    control<QRadioButton>(*dialog, QStringLiteral("nFolder0"))->click();
    EXPECT_FALSE(folder->isEnabled());
    EXPECT_FALSE(browse->isEnabled());
    dialog->reject();

    // Loading 1 enables them.
    Options().nFolder = 1;
    auto second = openDialog();
    EXPECT_TRUE(control<QRadioButton>(*second, QStringLiteral("nFolder1"))->isChecked());
    EXPECT_TRUE(control<QLineEdit>(*second, QStringLiteral("strFolder"))->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*second, QStringLiteral("browse"))->isEnabled());
    second->reject();
}

TEST_F(Pages, SubsetSwitchEnablesThePercentageAndKeepsItsNumber)
{
    auto dialog = openDialog();
    auto *subset = control<QCheckBox>(*dialog, QStringLiteral("bEmbedPercentFont"));
    auto *percent = control<QLineEdit>(*dialog, QStringLiteral("nPercentFont"));
    percent->setText(QStringLiteral("40"));
    subset->click();
    EXPECT_FALSE(percent->isEnabled());
    EXPECT_EQ(percent->text(), QStringLiteral("40"));
    subset->click();
    EXPECT_TRUE(percent->isEnabled());
    subset->click();
    // "Embed all Fonts" governs nothing.
    control<QCheckBox>(*dialog, QStringLiteral("bEmbedAllFont"))->click();
    EXPECT_FALSE(percent->isEnabled());
    control<QPushButton>(*dialog, QStringLiteral("ok"))->click();
    EXPECT_EQ(Options().bEmbedPercentFont, 0);
    EXPECT_EQ(Options().bEmbedAllFont, 0);
    EXPECT_EQ(Options().nPercentFont, 40);
}

TEST_F(Pages, PercentageTypingTakesDigitsOnly)
{
    auto dialog = openDialog();
    auto *percent = control<QLineEdit>(*dialog, QStringLiteral("nPercentFont"));
    percent->clear();
    QTest::keyClicks(percent, QStringLiteral("4a-2 b"));
    EXPECT_EQ(percent->text(), QStringLiteral("42"));
    dialog->reject();
}

// What Security shows enabled after clicks, counted over the twelve
// controls that "Use security" governs.
const char *const securityControls[] = {"strUserPassword", "strOwnerPassword", "bDisallowPrint", "bDisallowCopy",
                                        "bDisallowModifyDoc", "bDisallowModifyComment", "bAllowPrintLow",
                                        "bAllowFillForm", "bAllowScreen", "bAllowAssembly", "nLevel0", "nLevel1"};
const char *const highLevelChecks[] = {"bAllowPrintLow", "bAllowFillForm", "bAllowScreen", "bAllowAssembly"};

int enabledSecurityControls(const OptionsDialog &dialog)
{
    int count = 0;
    for (const char *name : securityControls)
        count += dialog.findChild<QWidget *>(QString::fromLatin1(name))->isEnabled() ? 1 : 0;
    return count;
}

TEST_F(Pages, SecurityEnablesTwelveControlsAtTheHighLevelAndEightAtTheLow)
{
    struct Row {
        int32_t level;
        int enabled;
        bool highChecksEnabled;
    };
    for (const Row row : {Row{1, 12, true}, Row{0, 8, false}}) {
        Options() = defaults;
        Options().nLevel = row.level;
        auto dialog = openDialog();
        EXPECT_EQ(enabledSecurityControls(*dialog), 0) << row.level;
        control<QCheckBox>(*dialog, QStringLiteral("bUseSecurity"))->click();
        EXPECT_EQ(enabledSecurityControls(*dialog), row.enabled) << row.level;
        for (const char *name : highLevelChecks)
            EXPECT_EQ(control<QCheckBox>(*dialog, QString::fromLatin1(name))->isEnabled(), row.highChecksEnabled)
                << name;
        control<QCheckBox>(*dialog, QStringLiteral("bUseSecurity"))->click();
        EXPECT_EQ(enabledSecurityControls(*dialog), 0) << row.level;
        dialog->reject();
    }
}

TEST_F(Pages, SecurityLevelSwitchKeepsTheStatesOfDisabledChecks)
{
    Options().bUseSecurity = 1;
    Options().bAllowScreen = 0;
    auto dialog = openDialog();
    EXPECT_EQ(enabledSecurityControls(*dialog), 12);
    control<QCheckBox>(*dialog, QStringLiteral("bAllowFillForm"))->click(); // 1 -> 0
    control<QRadioButton>(*dialog, QStringLiteral("nLevel0"))->click();
    EXPECT_EQ(enabledSecurityControls(*dialog), 8);
    const char *const states[] = {"1", "0", "0", "1"};
    for (std::size_t i = 0; i < std::size(highLevelChecks); ++i)
        EXPECT_EQ(shownValue(control<QWidget>(*dialog, QString::fromLatin1(highLevelChecks[i]))),
                  QString::fromLatin1(states[i]));
    control<QRadioButton>(*dialog, QStringLiteral("nLevel1"))->click();
    EXPECT_EQ(enabledSecurityControls(*dialog), 12);
    control<QRadioButton>(*dialog, QStringLiteral("nLevel0"))->click();
    control<QPushButton>(*dialog, QStringLiteral("ok"))->click();
    EXPECT_EQ(Options().nLevel, 0);
    EXPECT_EQ(Options().bAllowPrintLow, 1);
    EXPECT_EQ(Options().bAllowFillForm, 0);
    EXPECT_EQ(Options().bAllowScreen, 0);
    EXPECT_EQ(Options().bAllowAssembly, 1);
}

// Browse with the picker answering `chosen` (nothing for Cancel), the
// writability checked by the real FolderIsWritable.
struct BrowseCase {
    const char *name;
    bool cancel;
    bool existingFolder;
    bool expectMessage;
};

class Browse : public OptionsFixture, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(Browse, EntersTheChosenFolderAndWarnsWhenUnwritable)
{
    const BrowseCase &c = GetParam();
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString chosen = c.existingFolder ? temp.path() : temp.filePath(QStringLiteral("missing/deeper"));
    const QString before = temp.filePath(QStringLiteral("before"));
    ASSERT_TRUE(QDir().mkpath(before));
    Options().nFolder = 1;
    Options().strFolder = before;
    auto dialog = openDialog();
    auto *page = dialog->findChild<OutputPage *>(QStringLiteral("outputPage"));
    ASSERT_NE(page, nullptr);
    FolderChooser chooser = DefaultFolderChooser();
    QWidget *owner = nullptr;
    chooser.choose = [&](QWidget *w) -> std::optional<QString> {
        owner = w;
        if (c.cancel)
            return std::nullopt;
        return chosen;
    };
    page->setFolderChooser(chooser);

    control<QPushButton>(*dialog, QStringLiteral("browse"))->click();
    EXPECT_EQ(owner, page);
    EXPECT_EQ(control<QLineEdit>(*dialog, QStringLiteral("strFolder"))->text(),
              c.cancel ? before : chosen);
    if (c.expectMessage) {
        ASSERT_EQ(prompts.requests().size(), 1u);
        EXPECT_EQ(prompts.requests().front().text, QStringLiteral("The output folder cannot be written to."));
        EXPECT_EQ(prompts.requests().front().caption, QStringLiteral("tessal.exe"));
        EXPECT_EQ(prompts.requests().front().icon, platform::PromptIcon::Information);
    } else {
        EXPECT_TRUE(prompts.requests().empty());
    }
    // The option changes only with OK, which makes a missing folder.
    EXPECT_EQ(Options().strFolder, before);
    control<QPushButton>(*dialog, QStringLiteral("ok"))->click();
    EXPECT_EQ(Options().strFolder, c.cancel ? before : chosen);
    EXPECT_TRUE(QFileInfo(Options().strFolder).isDir());
}

// "Others" with a folder that is not there: OK makes it, or refuses with
// the reason and keeps the dialog open on the folder field.
struct OutputFolderCase {
    const char *name;
    const char *folder; // "@" is a temporary folder; "@file" a file in it
    bool accepted;
    const char *told; // part of the message, when refused
};

class OutputFolderAtOk : public OptionsFixture, public ::testing::WithParamInterface<OutputFolderCase> {};

TEST_P(OutputFolderAtOk, IsMadeOrRefused)
{
    const OutputFolderCase &c = GetParam();
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QFile file(temp.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = QString::fromUtf8(c.folder).replace(u'@', temp.path() + u'/');
    auto dialog = openDialog();
    control<QRadioButton>(*dialog, QStringLiteral("nFolder1"))->click();
    control<QLineEdit>(*dialog, QStringLiteral("strFolder"))->setText(folder);
    control<QPushButton>(*dialog, QStringLiteral("ok"))->click();
    EXPECT_EQ(dialog->isVisible(), !c.accepted);
    if (c.accepted) {
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_EQ(Options().nFolder, 1);
        EXPECT_EQ(Options().strFolder, folder);
        EXPECT_TRUE(prompts.requests().empty());
        return;
    }
    EXPECT_EQ(Options(), defaults);
    ASSERT_EQ(prompts.requests().size(), 1u);
    EXPECT_TRUE(prompts.requests()[0].text.contains(QString::fromUtf8(c.told))) << prompts.requests()[0].text.toStdString();
    EXPECT_EQ(dialog->focusWidget(), control<QLineEdit>(*dialog, QStringLiteral("strFolder")));
    dialog->reject();
}

INSTANTIATE_TEST_SUITE_P(Folders, OutputFolderAtOk,
                         ::testing::Values(OutputFolderCase{"missing", "@new/pdf", true, ""},
                                           OutputFolderCase{"existing", "@", true, ""},
                                           OutputFolderCase{"empty", "", false, "Choose the folder"},
                                           OutputFolderCase{"relative", "pdf/out", false, "full path"},
                                           OutputFolderCase{"aFile", "@file", false, "is a file"},
                                           OutputFolderCase{"belowAFile", "@file/pdf", false, "cannot be created"}),
                         [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Folders, Browse,
                         ::testing::Values(BrowseCase{"writable", false, true, false},
                                           BrowseCase{"unwritable", false, false, true},
                                           BrowseCase{"cancelled", true, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LeadingInteger, ReadsTheNumberAtTheStart)
{
    const std::pair<const char *, std::optional<int32_t>> cases[] = {
        {"100", 100},       {"0", 0},           {"  42", 42},           {"\t7%", 7},
        {"12abc", 12},      {"-5", -5},         {"+8", 8},              {"", std::nullopt},
        {"abc", std::nullopt}, {"-", std::nullopt}, {" - 3", std::nullopt}, {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(FontsPage::LeadingInteger(QString::fromLatin1(text)), expected) << '"' << text << '"';
}

} // namespace
