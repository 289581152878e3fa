// "Log" opens the log folder; when no program does, a box says where it is
// and copies the path.
#include "ui/main/CommandIds.h"
#include "ui/main/MainWindowBase.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

class LogCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindowBase>();
        window->initialise();
        window->openLogFolder = [this](const QString &folder) {
            asked = folder;
            ++calls;
            return desktopOpens.load();
        };
    }

    // Lets the queued answer arrive; true once `done` holds.
    template <typename Done>
    bool waitFor(Done done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    std::unique_ptr<MainWindowBase> window;
    std::atomic<bool> desktopOpens{true};
    std::atomic<int> calls{0};
    QString asked;
};

TEST_F(LogCommand, HandsTheLogFolderToTheDesktop)
{
    bool boxShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { boxShown |= QApplication::activeModalWidget() != nullptr; });
    watch.start(10);
    window->OnCommand(cmd::Log);
    ASSERT_TRUE(waitFor([&] { return calls.load() == 1; }));
    // The answer comes back through the event loop; give it the chance to.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(boxShown);
    EXPECT_TRUE(QFileInfo(asked).isDir());
    EXPECT_TRUE(asked.endsWith(QStringLiteral("/log")));
}

TEST_F(LogCommand, WithoutAProgramTheBoxShowsThePathAndCopiesIt)
{
    desktopOpens = false;
    QGuiApplication::clipboard()->clear();
    QString text;
    bool selectable = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        poll.stop();
        auto *path = box->findChild<QLabel *>(QStringLiteral("logFolderPath"));
        ASSERT_NE(path, nullptr);
        text = path->text();
        selectable = path->textInteractionFlags() & Qt::TextSelectableByMouse;
        auto *copy = box->findChild<QPushButton *>(QStringLiteral("copyPath"));
        ASSERT_NE(copy, nullptr);
        copy->click();
    });
    poll.start(10);
    window->OnCommand(cmd::Log);
    ASSERT_TRUE(waitFor([&] { return !text.isEmpty() && QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(text, QDir::toNativeSeparators(asked));
    EXPECT_TRUE(selectable);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QDir::toNativeSeparators(asked));
}

TEST_F(LogCommand, WindowThatGoesWhileTheDesktopThinksShowsNothing)
{
    std::atomic<bool> release{false};
    window->openLogFolder = [&](const QString &) {
        while (!release)
            QThread::msleep(5);
        return false;
    };
    window->OnCommand(cmd::Log);
    release = true;
    window.reset();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
