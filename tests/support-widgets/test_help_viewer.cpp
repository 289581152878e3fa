// Help without a browser: the pages open in the viewer inside the program,
// and a help that is not there is told, not just missing.
#include "support/widgets/HelpViewer.h"
#include "tests/common/RecordingPrompts.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

using platform::testing::RecordingPrompts;
using platform::testing::ScopedPrompts;

// Lets queued calls from the opener's thread arrive until `done` holds (or
// a minute passed, which only a hang would take).
template <typename Done>
bool processUntil(Done done)
{
    const QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired()) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    return done();
}

// Clicks the first link to `href` on the page, as the user would.
bool clickLink(QTextBrowser *browser, const QString &href)
{
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(browser->document());
            cursor.setPosition(fragment.position() + 1);
            browser->ensureCursorVisible();
            browser->setTextCursor(cursor);
            browser->ensureCursorVisible();
            const QPoint at = browser->cursorRect(cursor).center() - QPoint(2, 0);
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            return true;
        }
    }
    return false;
}

class HelpOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        opener.openWithDesktop = [this](const QString &url) {
            std::lock_guard lock(mutex);
            handed << url;
            return desktopOpens.load();
        };
    }

    QStringList Handed()
    {
        std::lock_guard lock(mutex);
        return handed;
    }

    RecordingPrompts prompts;
    ScopedPrompts scoped{prompts};
    HelpOpener opener;
    std::mutex mutex;
    QStringList handed;
    std::atomic<bool> desktopOpens{false};
};

TEST_F(HelpOpenerTest, WithoutABrowserThePagesOpenInTheViewer)
{
    QWidget owner;
    opener.Open(&owner);
    ASSERT_TRUE(processUntil([&] { return opener.viewer() != nullptr; }));
    HelpViewer *viewer = opener.viewer();
    ASSERT_EQ(Handed().size(), 1);
    // The desktop was offered the overview first.
    EXPECT_TRUE(Handed()[0].startsWith(QStringLiteral("file://")));
    EXPECT_TRUE(Handed()[0].endsWith(QStringLiteral("/overview.html")));
    EXPECT_TRUE(viewer->isVisible());
    QTextBrowser *browser = viewer->browser();
    EXPECT_EQ(QFileInfo(browser->source().toLocalFile()).fileName(), QStringLiteral("overview.html"));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Tessaline"))) << browser->toPlainText().left(200).toStdString();

    // The pages' own links stay in the viewer, and Back returns.
    ASSERT_TRUE(clickLink(browser, QStringLiteral("command-line.html")));
    EXPECT_EQ(QFileInfo(browser->source().toLocalFile()).fileName(), QStringLiteral("command-line.html"));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("-i"))) << browser->toPlainText().left(200).toStdString();
    auto *back = viewer->findChild<QPushButton *>(QStringLiteral("back"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEnabled());
    back->click();
    EXPECT_EQ(QFileInfo(browser->source().toLocalFile()).fileName(), QStringLiteral("overview.html"));

    // Help asked for again shows in the open viewer.
    opener.Open(&owner, QStringLiteral("log.html"));
    EXPECT_EQ(opener.viewer(), viewer);
    EXPECT_EQ(QFileInfo(browser->source().toLocalFile()).fileName(), QStringLiteral("log.html"));
    EXPECT_TRUE(prompts.requests().empty());
    viewer->close();
}

TEST_F(HelpOpenerTest, ABrowserThatOpensThePageIsAllThatHappens)
{
    desktopOpens = true;
    {
        HelpOpener waiting;
        waiting.openWithDesktop = opener.openWithDesktop;
        waiting.Open(nullptr);
        // Gone only once its thread has asked the desktop.
    }
    QApplication::processEvents();
    ASSERT_EQ(Handed().size(), 1);
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible() && qobject_cast<HelpViewer *>(window)) << "a viewer opened";
    EXPECT_TRUE(prompts.requests().empty());
}

TEST_F(HelpOpenerTest, MissingHelpPagesAreToldAndNothingIsOpened)
{
    opener.Open(nullptr, QStringLiteral("no-such-page.html"));
    QApplication::processEvents();
    EXPECT_TRUE(Handed().isEmpty());
    EXPECT_EQ(opener.viewer(), nullptr);
    const auto shown = prompts.requests();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("no-such-page.html"))) << shown[0].text.toStdString();
}

} // namespace
