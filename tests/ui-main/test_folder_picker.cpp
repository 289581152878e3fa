// The folder picker: status line shortening, the initial folder, OK and Cancel.
#include "support/widgets/FolderPicker.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `act` on the picker's browser once it is open.
void WhenOpen(const std::function<void(QDialog &)> &act)
{
    QTimer::singleShot(0, [act] {
        auto *browser = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(browser, nullptr);
        act(*browser);
    });
}

QString StatusOf(QDialog &browser)
{
    return browser.findChild<QLabel *>(QStringLiteral("status"))->text();
}

void Press(QDialog &browser, QDialogButtonBox::StandardButton which)
{
    browser.findChild<QDialogButtonBox *>()->button(which)->click();
}

struct ShortenCase {
    int length;
    bool shortened;
};

void PrintTo(const ShortenCase &c, std::ostream *os) { *os << c.length << " characters"; }

class ShortenStatus : public ::testing::TestWithParam<ShortenCase> {};

TEST_P(ShortenStatus, KeepsThirtyFiveCharactersThenDots)
{
    const QString text(GetParam().length, QLatin1Char('x'));
    const QString shown = FolderPicker::ShortenStatus(text);
    if (GetParam().shortened)
        EXPECT_EQ(shown, QString(35, QLatin1Char('x')) + QStringLiteral("..."));
    else
        EXPECT_EQ(shown, text);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortenStatus,
                         ::testing::Values(ShortenCase{0, false}, ShortenCase{35, false},
                                           ShortenCase{36, true}, ShortenCase{51, true}),
                         [](const auto &info) { return std::to_string(info.param.length); });

class FolderPickerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

TEST_F(FolderPickerTest, InitialFolderIsHighlightedAndConfirmed)
{
    const QString folder = dir.filePath(QStringLiteral("a-folder-with-a-rather-long-name-inside"));
    ASSERT_TRUE(QDir().mkpath(folder));
    FolderPicker picker;
    picker.initialFolder = folder;
    QString status;
    QString title;
    WhenOpen([&](QDialog &browser) {
        status = StatusOf(browser);
        title = browser.findChild<QLabel *>(QStringLiteral("title"))->text();
        Press(browser, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(picker.pick());
    EXPECT_EQ(picker.folderPath(), folder);
    EXPECT_EQ(status, FolderPicker::ShortenStatus(folder));
    EXPECT_EQ(title, QStringLiteral("Current Selected:"));
}

TEST_F(FolderPickerTest, EmptyInitialFolderShowsEmptyStatus)
{
    FolderPicker picker;
    QString status = QStringLiteral("unset");
    WhenOpen([&](QDialog &browser) {
        status = StatusOf(browser);
        Press(browser, QDialogButtonBox::Cancel);
    });
    EXPECT_FALSE(picker.pick());
    EXPECT_TRUE(status.isEmpty());
}

TEST_F(FolderPickerTest, CancelAnswersCancelWhateverWasHighlighted)
{
    FolderPicker picker;
    picker.initialFolder = dir.path();
    WhenOpen([](QDialog &browser) { Press(browser, QDialogButtonBox::Cancel); });
    EXPECT_FALSE(picker.pick());
}

TEST_F(FolderPickerTest, RootKeepsItsSeparator)
{
    FolderPicker picker;
    picker.initialFolder = QDir::rootPath();
    WhenOpen([](QDialog &browser) { Press(browser, QDialogButtonBox::Ok); });
    ASSERT_TRUE(picker.pick());
    EXPECT_EQ(picker.folderPath(), QDir::rootPath());
}

// A derived picker sees the selection events; the status follows the highlight.
class RecordingPicker : public FolderPicker {
public:
    void OnSelectionChanged(const QString &item) override
    {
        seen.append(item);
        FolderPicker::OnSelectionChanged(item);
    }
    QStringList seen;
};

TEST_F(FolderPickerTest, SelectionChangesReachTheStatusLine)
{
    const QString folder = dir.filePath(QStringLiteral("b"));
    ASSERT_TRUE(QDir().mkpath(folder));
    RecordingPicker picker;
    picker.initialFolder = folder;
    QString status;
    WhenOpen([&](QDialog &browser) {
        status = StatusOf(browser);
        Press(browser, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(picker.pick());
    ASSERT_FALSE(picker.seen.isEmpty());
    EXPECT_EQ(picker.seen.last(), folder);
    EXPECT_EQ(status, folder.size() > 35 ? folder.left(35) + QStringLiteral("...") : folder);
}

} // namespace
