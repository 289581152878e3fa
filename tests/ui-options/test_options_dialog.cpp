// The dialog frame: tree, page frame, OK / Cancel / "Set Default", and the
// fonts page's refusals reaching the dialog.
#include "OptionsFixture.h"

#include "support/widgets/DialogUnits.h"
#include "ui/options/OptionsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

using Dialog = OptionsFixture;

QString frameTitle(const OptionsDialog &dialog)
{
    return dialog.findChild<QGroupBox *>(QStringLiteral("pageFrame"))->title();
}

// The only page that is showing, or "" when none or several are.
QString visiblePage(const OptionsDialog &dialog)
{
    QString name;
    for (const OptionsPage *page : dialog.pages()) {
        if (page->isVisible()) {
            if (!name.isEmpty())
                return QString();
            name = page->objectName();
        }
    }
    return name;
}

TEST_F(Dialog, OpensOnGeneralWithTheOutputPage)
{
    auto dialog = openDialog();
    auto *tree = control<QTreeWidget>(*dialog, QStringLiteral("tree"));
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("General"));
    EXPECT_EQ(tree->currentItem()->parent(), nullptr);
    EXPECT_TRUE(tree->currentItem()->isSelected());
    EXPECT_EQ(visiblePage(*dialog), QStringLiteral("outputPage"));
    EXPECT_EQ(frameTitle(*dialog), QStringLiteral("Output Folder"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("PDF Options"));
    dialog->reject();
}

TEST_F(Dialog, TreeItemsShowTheirPagesUnderTheirCaptions)
{
    struct Row {
        const char *parent; // "" for a top-level item
        const char *text;
        const char *page;
        const char *caption;
    };
    // In tree order; "Output" after "General" keeps the output page showing.
    const Row rows[] = {
        {"", "General", "outputPage", "Output Folder"},
        {"General", "Output", "outputPage", "Output Folder"},
        {"", "PDF format", "pdfFormatPage", "General Options"},
        {"PDF format", "General", "pdfFormatPage", "General Options"},
        {"PDF format", "Compress", "compressionPage", "PDF compression"},
        {"PDF format", "Colors", "colorsPage", "Colors Options"},
        {"PDF format", "Fonts", "fontsPage", "Font Options"},
        {"PDF format", "Security", "securityPage", "Security Options"},
    };
    auto dialog = openDialog();
    auto *tree = control<QTreeWidget>(*dialog, QStringLiteral("tree"));
    QTreeWidgetItemIterator it(tree);
    for (const Row &row : rows) {
        ASSERT_NE(*it, nullptr) << row.text;
        QTreeWidgetItem *item = *it;
        EXPECT_EQ(item->text(0), QString::fromLatin1(row.text));
        EXPECT_EQ(item->parent() ? item->parent()->text(0) : QString(), QString::fromLatin1(row.parent));
        if (item->childCount()) {
            EXPECT_TRUE(item->isExpanded()) << row.text;
        }
        tree->setCurrentItem(item);
        EXPECT_EQ(visiblePage(*dialog), QString::fromLatin1(row.page)) << row.text;
        EXPECT_EQ(frameTitle(*dialog), QString::fromLatin1(row.caption)) << row.text;
        ++it;
    }
    EXPECT_EQ(*it, nullptr);
    dialog->reject();
}

TEST_F(Dialog, EveryPageShowsWholeInItsFrameWhereTheScreenHasRoom)
{
    auto dialog = openDialog();
    auto *frame = control<QGroupBox>(*dialog, QStringLiteral("pageFrame"));
    auto *tree = control<QTreeWidget>(*dialog, QStringLiteral("tree"));
    // The tree on the left, the page frame right of it.
    EXPECT_LT(tree->mapTo(dialog.get(), QPoint(tree->width(), 0)).x(), frame->x());
    for (QTreeWidgetItem *item : tree->findItems(QString(), Qt::MatchContains | Qt::MatchRecursive)) {
        tree->setCurrentItem(item);
        for (const OptionsPage *page : dialog->pages()) {
            if (!page->isVisible())
                continue;
            // Inside the frame, below its title, as large as it needs: no
            // scrolling on a screen with room for the whole dialog.
            const QRect inFrame(page->mapTo(frame, QPoint(0, 0)), page->size());
            EXPECT_TRUE(frame->contentsRect().contains(inFrame)) << page->objectName().toStdString();
            EXPECT_GE(page->width(), page->minimumSizeHint().width()) << page->objectName().toStdString();
            EXPECT_GE(page->height(), page->minimumSizeHint().height()) << page->objectName().toStdString();
        }
    }
    // OK and Cancel side by side at the bottom right, "Set Default" at the left.
    auto *ok = control<QPushButton>(*dialog, QStringLiteral("ok"));
    auto *cancel = control<QPushButton>(*dialog, QStringLiteral("cancel"));
    auto *setDefault = control<QPushButton>(*dialog, QStringLiteral("setDefault"));
    EXPECT_GT(ok->y(), frame->geometry().bottom());
    EXPECT_EQ(ok->y(), cancel->y());
    EXPECT_LT(ok->x(), cancel->x());
    EXPECT_LT(setDefault->geometry().right(), ok->x());
    EXPECT_GE(ok->width(), DialogUnits(dialog->font()).x(50));
    EXPECT_TRUE(ok->isDefault());
    dialog->reject();
}

TEST_F(Dialog, TabGoesThroughTheControlsInTheTemplatesOrder)
{
    const QStringList expected = QStringLiteral(
        "tree ok cancel setDefault "
        "nFolder0 nFolder1 strFolder browse bExplorer "
        "bUseSecurity nLevel0 nLevel1 strUserPassword strOwnerPassword bDisallowPrint bDisallowCopy "
        "bDisallowModifyDoc bDisallowModifyComment bAllowPrintLow bAllowFillForm bAllowScreen bAllowAssembly "
        "nCompatiblity nAutoRotatePage nSolution nPreserveOverprintSettings nPdfA bTaggedPdf "
        "bEmbedAllFont bEmbedPercentFont nPercentFont "
        "bCompressText bColorImageCompress bColorImageResample nColorImageCompressType nColorImageResample "
        "nColorImageResution bGreyImageCompress bGreyImageResample nGreyImageCompressType nGreyImageResample "
        "nGreyImageResution bMonoImageCompress bMonoImageResample nMonoImageCompressType nMonoImageResample "
        "nMonoImageResution "
        "nColorModel bColorsCMYKToRGB bColorsPreserveOverprint bColorsPreserveTransfer bColorsPreserveHalftone")
                                     .split(u' ');
    auto dialog = openDialog();
    // The chain over every page, as if each were showing in turn.
    QStringList chain;
    QWidget *widget = dialog.get();
    for (int i = 0; i < 500; ++i) {
        widget = widget->nextInFocusChain();
        if (widget == dialog.get())
            break;
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->objectName().isEmpty() &&
            widget->objectName() != QStringLiteral("bFeedBack"))
            chain << widget->objectName();
    }
    EXPECT_EQ(chain, expected);
    dialog->reject();
}

TEST_F(Dialog, ExecRunsUntilOkOrCancel)
{
    struct Row {
        const char *button;
        int pick;
        int result;
        int32_t stored;
    };
    // OK stores the choice; the following Cancel leaves it.
    for (const Row row : {Row{"ok", 1, QDialog::Accepted, 1}, Row{"cancel", 3, QDialog::Rejected, 1}}) {
        OptionsDialog dialog;
        QTimer::singleShot(0, &dialog, [&dialog, row] {
            dialog.findChild<QComboBox *>(QStringLiteral("nSolution"))->setCurrentIndex(row.pick);
            dialog.findChild<QPushButton *>(QString::fromLatin1(row.button))->click();
        });
        EXPECT_EQ(dialog.exec(), row.result) << row.button;
        EXPECT_EQ(Options().nSolution, row.stored) << row.button;
    }
}

TEST_F(Dialog, CancelAfterChangesLeavesTheOptionsAsTheyWere)
{
    auto dialog = openDialog();
    control<QRadioButton>(*dialog, QStringLiteral("nFolder1"))->click();
    control<QLineEdit>(*dialog, QStringLiteral("strFolder"))->setText(QStringLiteral("/elsewhere"));
    control<QCheckBox>(*dialog, QStringLiteral("bCompressText"))->click();
    control<QComboBox>(*dialog, QStringLiteral("nSolution"))->setCurrentIndex(5);
    control<QLineEdit>(*dialog, QStringLiteral("nPercentFont"))->setText(QStringLiteral("150"));
    control<QPushButton>(*dialog, QStringLiteral("cancel"))->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(Options(), defaults);
    EXPECT_TRUE(prompts.requests().empty());
}

TEST_F(Dialog, SetDefaultAnsweredNoChangesNothing)
{
    Options().nSolution = 4;
    Options().bUseSecurity = 1;
    const ConversionOptions before = Options();
    auto dialog = openDialog();
    control<QComboBox>(*dialog, QStringLiteral("nSolution"))->setCurrentIndex(0);
    prompts.script({platform::PromptAnswer::No});
    control<QPushButton>(*dialog, QStringLiteral("setDefault"))->click();

    ASSERT_EQ(prompts.requests().size(), 1u);
    const platform::PromptRequest question = prompts.requests().front();
    EXPECT_EQ(question.text, QStringLiteral("Are you sure you want to set the options to the default values?"));
    EXPECT_EQ(question.caption, QStringLiteral("Tessaline"));
    EXPECT_EQ(question.icon, platform::PromptIcon::None);
    EXPECT_EQ(question.buttons, platform::PromptButtons::YesNo);
    EXPECT_EQ(Options(), before);
    // The page keeps what the user chose.
    EXPECT_EQ(control<QComboBox>(*dialog, QStringLiteral("nSolution"))->currentIndex(), 0);
    dialog->reject();
}

TEST_F(Dialog, SetDefaultAnsweredYesShowsTheDefaultsAndSurvivesCancel)
{
    Options().nSolution = 4;
    Options().bUseSecurity = 1;
    Options().nLevel = 0;
    Options().nPercentFont = 20;
    Options().bFeedBack = 1;
    auto dialog = openDialog();
    auto *useSecurity = control<QCheckBox>(*dialog, QStringLiteral("bUseSecurity"));
    auto *printLow = control<QCheckBox>(*dialog, QStringLiteral("bAllowPrintLow"));
    auto *userPassword = control<QLineEdit>(*dialog, QStringLiteral("strUserPassword"));
    ASSERT_TRUE(useSecurity->isChecked());
    ASSERT_TRUE(userPassword->isEnabled());
    ASSERT_FALSE(printLow->isEnabled());

    prompts.script({platform::PromptAnswer::Yes});
    control<QPushButton>(*dialog, QStringLiteral("setDefault"))->click();
    EXPECT_EQ(Options(), defaults);
    // Shown at once, with the enabled states following the defaults.
    EXPECT_EQ(shownValue(control<QComboBox>(*dialog, QStringLiteral("nSolution"))), QStringLiteral("300"));
    EXPECT_EQ(shownValue(control<QLineEdit>(*dialog, QStringLiteral("nPercentFont"))), QStringLiteral("100"));
    EXPECT_TRUE(control<QRadioButton>(*dialog, QStringLiteral("nLevel1"))->isChecked());
    EXPECT_FALSE(useSecurity->isChecked());
    EXPECT_FALSE(userPassword->isEnabled());
    EXPECT_FALSE(printLow->isEnabled());

    control<QPushButton>(*dialog, QStringLiteral("cancel"))->click();
    EXPECT_EQ(Options(), defaults);
}

TEST_F(Dialog, OkStoresAndCloses)
{
    auto dialog = openDialog();
    control<QComboBox>(*dialog, QStringLiteral("nSolution"))->setCurrentIndex(0);
    control<QPushButton>(*dialog, QStringLiteral("ok"))->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ConversionOptions expected = defaults;
    expected.nSolution = 0;
    EXPECT_EQ(Options(), expected);
}

// A percentage the fonts page refuses, whether or not its field is enabled
// and its page showing.
struct Refusal {
    const char *name;
    const char *text;
    bool subsetOn;
    bool fontsPageShowing;
    const char *message;
};

class Refusals : public OptionsFixture, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, KeepTheDialogOpenAndTheOptionsUnchanged)
{
    const Refusal &r = GetParam();
    auto dialog = openDialog();
    dialog->activateWindow();
    (void)QTest::qWaitForWindowActive(dialog.get());
    auto *tree = control<QTreeWidget>(*dialog, QStringLiteral("tree"));
    if (r.fontsPageShowing)
        tree->setCurrentItem(tree->findItems(QStringLiteral("Fonts"), Qt::MatchExactly | Qt::MatchRecursive).front());
    auto *subset = control<QCheckBox>(*dialog, QStringLiteral("bEmbedPercentFont"));
    if (subset->isChecked() != r.subsetOn)
        subset->click();
    auto *percent = control<QLineEdit>(*dialog, QStringLiteral("nPercentFont"));
    ASSERT_EQ(percent->isEnabled(), r.subsetOn);
    percent->setText(QString::fromLatin1(r.text));
    control<QComboBox>(*dialog, QStringLiteral("nSolution"))->setCurrentIndex(0);

    control<QPushButton>(*dialog, QStringLiteral("ok"))->click();

    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Options(), defaults);
    ASSERT_EQ(prompts.requests().size(), 1u);
    const platform::PromptRequest message = prompts.requests().front();
    EXPECT_EQ(message.text, QString::fromLatin1(r.message));
    EXPECT_EQ(message.caption, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    EXPECT_EQ(message.icon, platform::PromptIcon::Exclamation);
    EXPECT_EQ(message.buttons, platform::PromptButtons::Ok);
    // The page that refused is brought forward with its field's text selected.
    EXPECT_EQ(visiblePage(*dialog), QStringLiteral("fontsPage"));
    EXPECT_EQ(frameTitle(*dialog), QStringLiteral("Font Options"));
    EXPECT_EQ(percent->selectedText(), percent->text());
    if (dialog->isActiveWindow() && r.subsetOn) {
        EXPECT_TRUE(percent->hasFocus());
    }
    dialog->reject();
}

INSTANTIATE_TEST_SUITE_P(
    Percentage, Refusals,
    ::testing::Values(Refusal{"above_shown", "150", true, true, "Enter an integer between 0 and 100."},
                      Refusal{"above_disabled_hidden", "150", false, false, "Enter an integer between 0 and 100."},
                      Refusal{"below_hidden", "-1", true, false, "Enter an integer between 0 and 100."},
                      Refusal{"just_above_shown", "101", true, true, "Enter an integer between 0 and 100."},
                      Refusal{"empty_hidden", "", true, false, "Enter an integer."},
                      Refusal{"empty_disabled_shown", "", false, true, "Enter an integer."},
                      Refusal{"letters_hidden", "abc", true, false, "Enter an integer."},
                      Refusal{"letters_disabled_hidden", "abc", false, false, "Enter an integer."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Dialog, PercentagesInTheRangeAreAccepted)
{
    const std::pair<const char *, int32_t> cases[] = {{"0", 0}, {"100", 100}, {" 42%", 42}, {"+7", 7}};
    for (const auto &[text, stored] : cases) {
        auto dialog = openDialog();
        control<QLineEdit>(*dialog, QStringLiteral("nPercentFont"))->setText(QString::fromLatin1(text));
        control<QPushButton>(*dialog, QStringLiteral("ok"))->click();
        EXPECT_FALSE(dialog->isVisible()) << text;
        EXPECT_EQ(Options().nPercentFont, stored) << text;
    }
    EXPECT_TRUE(prompts.requests().empty());
}

TEST_F(Dialog, StoredPercentOutsideTheRangeIsShownThenRefusedOnOk)
{
    Options().nPercentFont = 150;
    auto dialog = openDialog();
    EXPECT_EQ(shownValue(control<QLineEdit>(*dialog, QStringLiteral("nPercentFont"))), QStringLiteral("150"));
    EXPECT_TRUE(prompts.requests().empty());
    control<QPushButton>(*dialog, QStringLiteral("ok"))->click();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(prompts.requests().size(), 1u);
    EXPECT_EQ(prompts.requests().front().text, QStringLiteral("Enter an integer between 0 and 100."));
    EXPECT_EQ(Options().nPercentFont, 150);
    dialog->reject();
}

TEST_F(Dialog, PositionsOutsideTheirListsOpenWithoutSelectionAndStoreMinusOne)
{
    Options().nSolution = 9;
    Options().nCompatiblity = 3;
    Options().nColorModel = -4;
    Options().nMonoImageCompressType = 3;
    auto dialog = openDialog();
    for (const char *name : {"nSolution", "nCompatiblity", "nColorModel", "nMonoImageCompressType"})
        EXPECT_EQ(control<QComboBox>(*dialog, QString::fromLatin1(name))->currentIndex(), -1) << name;
    control<QPushButton>(*dialog, QStringLiteral("ok"))->click();
    ConversionOptions expected = defaults;
    expected.nSolution = -1;
    expected.nCompatiblity = -1;
    expected.nColorModel = -1;
    expected.nMonoImageCompressType = -1;
    EXPECT_EQ(Options(), expected);
}

TEST_F(Dialog, RadioValuesOutsideTheirGroupsCheckNoButtonAndStoreMinusOne)
{
    Options().nFolder = 2;
    Options().nLevel = 2;
    Options().bUseSecurity = 1;
    auto dialog = openDialog();
    for (const char *name : {"nFolder0", "nFolder1", "nLevel0", "nLevel1"})
        EXPECT_FALSE(control<QRadioButton>(*dialog, QString::fromLatin1(name))->isChecked()) << name;
    // The folder controls keep their state from before the load: enabled.
    EXPECT_TRUE(control<QLineEdit>(*dialog, QStringLiteral("strFolder"))->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*dialog, QStringLiteral("browse"))->isEnabled());
    // Security on with no known level leaves the high-level checks enabled.
    for (const char *name : {"bAllowPrintLow", "bAllowFillForm", "bAllowScreen", "bAllowAssembly"})
        EXPECT_TRUE(control<QCheckBox>(*dialog, QString::fromLatin1(name))->isEnabled()) << name;
    control<QPushButton>(*dialog, QStringLiteral("ok"))->click();
    EXPECT_EQ(Options().nFolder, -1);
    EXPECT_EQ(Options().nLevel, -1);
}

TEST_F(Dialog, PasswordsAreMaskedAndStoredAsTyped)
{
    auto dialog = openDialog();
    for (const char *name : {"strUserPassword", "strOwnerPassword"})
        EXPECT_EQ(control<QLineEdit>(*dialog, QString::fromLatin1(name))->echoMode(), QLineEdit::Password) << name;
    control<QCheckBox>(*dialog, QStringLiteral("bUseSecurity"))->click();
    QTest::keyClicks(control<QLineEdit>(*dialog, QStringLiteral("strUserPassword")), QStringLiteral(" s3cr3t! "));
    control<QPushButton>(*dialog, QStringLiteral("ok"))->click();
    EXPECT_EQ(Options().strUserPassword, QStringLiteral(" s3cr3t! "));
    EXPECT_EQ(Options().strOwnerPassword, QString());
}

} // namespace

// PDF/A with what it forbids: OK refuses with the reason and shows the PDF
// format page; mended, OK stores the PDF/A choice.
struct PdfAConflictCase {
    const char *name;
    int pdfa;       // position in the PDF/A list
    bool security;  // turn encryption on
    bool untag;     // turn tags off
    const char *message;
};

class PdfAConflicts : public OptionsFixture, public ::testing::WithParamInterface<PdfAConflictCase> {};

TEST_P(PdfAConflicts, AreRefusedAtOkUntilMended)
{
    const PdfAConflictCase &c = GetParam();
    auto dialog = openDialog();
    control<QComboBox>(*dialog, QStringLiteral("nPdfA"))->setCurrentIndex(c.pdfa);
    auto *security = control<QCheckBox>(*dialog, QStringLiteral("bUseSecurity"));
    auto *tagged = control<QCheckBox>(*dialog, QStringLiteral("bTaggedPdf"));
    if (c.security) {
        security->click();
        control<QLineEdit>(*dialog, QStringLiteral("strOwnerPassword"))->setText(QStringLiteral("owner"));
    }
    if (c.untag)
        tagged->click();

    control<QPushButton>(*dialog, QStringLiteral("ok"))->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Options(), defaults);
    ASSERT_EQ(prompts.requests().size(), 1u);
    EXPECT_EQ(prompts.requests().front().text, QString::fromLatin1(c.message));
    EXPECT_EQ(prompts.requests().front().buttons, platform::PromptButtons::Ok);
    EXPECT_EQ(visiblePage(*dialog), QStringLiteral("pdfFormatPage"));

    if (c.security)
        security->click();
    if (c.untag)
        tagged->click();
    control<QPushButton>(*dialog, QStringLiteral("ok"))->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(prompts.requests().size(), 1u);
    EXPECT_EQ(Options().nPdfA, c.pdfa);
    EXPECT_EQ(Options().bUseSecurity, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Options, PdfAConflicts,
    ::testing::Values(PdfAConflictCase{"Encryption2b", 1, true, false,
                                       "PDF/A-2b cannot be encrypted or protected by passwords: turn security off "
                                       "or choose no PDF/A."},
                      PdfAConflictCase{"Encryption2a", 2, true, false,
                                       "PDF/A-2a cannot be encrypted or protected by passwords: turn security off "
                                       "or choose no PDF/A."},
                      PdfAConflictCase{"Level2aUntagged", 2, false, true,
                                       "PDF/A-2a needs a tagged PDF: turn tags on or choose PDF/A-2b."}),
    [](const auto &info) { return std::string(info.param.name); });
