// The progress window with work functions that succeed, fail, wait for a
// stop, ignore it for a while, or end just before Cancel.
#include "tests/ui-main/QtPrinters.h"
#include "ui/main/UPDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the work functions share with the test.
std::atomic<int> workersInside{0};
std::atomic<bool> gate{false};
std::atomic<int> sendResults{0}; // bit 0: a send was refused, bit 1: one was applied

struct Inside {
    Inside() { ++workersInside; }
    ~Inside() { --workersInside; }
};

bool ReturnsTrue(WorkerLink &) { Inside in; return true; }
bool ReturnsFalse(WorkerLink &) { Inside in; return false; }

bool WaitsForStop(WorkerLink &link)
{
    Inside in;
    while (!link.bStopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The window is closing or closed: a send must not hang and must say so.
    sendResults |= link.Send(UPM_SET_TEXT, 0, QStringLiteral("late")) ? 2 : 1;
    return true;
}

bool WaitsForGate(WorkerLink &)
{
    Inside in;
    while (!gate)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

// Progress messages are applied before the worker goes on.
class RecordingDialog : public CUPDialog {
public:
    RecordingDialog() : CUPDialog(nullptr, nullptr) {}

    long HookMessage(QDialog *window, int message, long wParam, const QString &text, bool handled) override
    {
        std::lock_guard lock(mutex);
        seen.push_back({message, wParam, text, handled});
        if (message == UPM_SET_PROGRESS)
            appliedProgress = window->findChild<QProgressBar *>(QStringLiteral("1014"))->value();
        if (message == UPM_SET_TEXT)
            appliedText = window->findChild<QLabel *>(QStringLiteral("1015"))->text();
        return 0;
    }

    int Count(int message)
    {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const auto &m : seen)
            n += m.message == message;
        return n;
    }

    struct Seen {
        int message;
        long wParam;
        QString text;
        bool handled;
    };
    std::mutex mutex;
    std::vector<Seen> seen;
    int appliedProgress = -1;
    QString appliedText;
};

RecordingDialog *reporting = nullptr;
bool ReportsProgress(WorkerLink &link)
{
    Inside in;
    if (!link.Send(UPM_SET_PROGRESS, 40))
        return false;
    {
        std::lock_guard lock(reporting->mutex);
        if (reporting->appliedProgress != 40)
            return false;
    }
    if (!link.Send(UPM_SET_TEXT, 0, QStringLiteral("Current Converting ..a.pub")))
        return false;
    std::lock_guard lock(reporting->mutex);
    return reporting->appliedText == QStringLiteral("Current Converting ..a.pub");
}

QPushButton *CancelOf(CUPDialog &dialog)
{
    return dialog.window()->findChild<QPushButton *>(QStringLiteral("2"));
}
QString TextOf(CUPDialog &dialog)
{
    return dialog.window()->findChild<QLabel *>(QStringLiteral("1015"))->text();
}

// Runs `act` on the interface thread once the window is up and the worker inside its work.
void WhenRunning(CUPDialog &dialog, std::function<void()> act)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, &dialog, act] {
        if (!dialog.window() || !dialog.window()->isVisible() || !dialog.link.bRunning)
            return;
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start(2);
}

class ProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gate = false;
        sendResults = 0;
    }
    void TearDown() override
    {
        gate = true;
        // Every worker has left once its dialog is gone.
        EXPECT_EQ(workersInside.load(), 0);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
};

TEST_F(ProgressDialogTest, ResultFollowsTheWork)
{
    const std::pair<bool (*)(WorkerLink &), int> cases[] = {{ReturnsTrue, 1}, {ReturnsFalse, 2}};
    for (const auto &[work, result] : cases) {
        RecordingDialog dialog;
        dialog.link.pfnWork = work;
        EXPECT_EQ(dialog.Execute(), result);
        EXPECT_EQ(dialog.window()->windowTitle(), QStringLiteral("Converting .."));
        EXPECT_EQ(dialog.Count(UPM_INITDIALOG), 1);
        EXPECT_EQ(dialog.Count(UPM_END), 1);
        EXPECT_EQ(dialog.Count(UPM_CANCEL), 0);
    }
}

TEST_F(ProgressDialogTest, SentMessagesAreAppliedBeforeTheWorkerGoesOn)
{
    RecordingDialog dialog;
    reporting = &dialog;
    dialog.link.pfnWork = ReportsProgress;
    EXPECT_EQ(dialog.Execute(), 1);
    EXPECT_EQ(dialog.window()->findChild<QProgressBar *>(QStringLiteral("1014"))->value(), 40);
    EXPECT_EQ(TextOf(dialog), QStringLiteral("Current Converting ..a.pub"));
    reporting = nullptr;
}

// Cancel, the close box and Escape all run the stop sequence.
enum class Trigger { CancelButton, CloseBox, Escape };

void PrintTo(Trigger t, std::ostream *os) { *os << int(t); }

class CancelTest : public ProgressDialogTest, public ::testing::WithParamInterface<Trigger> {};

TEST_P(CancelTest, StopsTheWorkAndClosesCancelled)
{
    bool ownerAsked = false;
    int result = 0;
    {
        RecordingDialog dialog;
        dialog.link.pfnWork = WaitsForStop;
        dialog.onStopRequested = [&] { ownerAsked = true; };
        WhenRunning(dialog, [&] {
            switch (GetParam()) {
            case Trigger::CancelButton:
                QTest::mouseClick(CancelOf(dialog), Qt::LeftButton);
                break;
            case Trigger::CloseBox:
                dialog.window()->close();
                break;
            case Trigger::Escape:
                QTest::keyClick(dialog.window(), Qt::Key_Escape);
                break;
            }
        });
        result = dialog.Execute();
        EXPECT_EQ(result, 65538);
        EXPECT_TRUE(ownerAsked);
        EXPECT_EQ(TextOf(dialog), QStringLiteral("Termination Initiated.."));
        EXPECT_FALSE(CancelOf(dialog)->isEnabled());
        EXPECT_FALSE(dialog.window()->isVisible());

        // Once stopped, the close box does nothing more.
        QCloseEvent close;
        QApplication::sendEvent(dialog.window(), &close);
        EXPECT_EQ(dialog.Count(UPM_CANCEL), 1);

        // The worker ends by itself and posts nothing after the stop.
        int delivered = 0;
        struct Counter : QObject {
            int *n;
            explicit Counter(int *n) : n(n) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                *n += e->type() >= QEvent::User;
                return false;
            }
        } counter(&delivered);
        dialog.window()->installEventFilter(&counter);
        while (dialog.WorkerActive())
            QApplication::processEvents();
        QApplication::sendPostedEvents(dialog.window());
        EXPECT_EQ(delivered, 0);
        EXPECT_EQ(dialog.Count(UPM_END), 0);
        dialog.window()->removeEventFilter(&counter);
    }
    // The send the worker tried after the window closed came back refused.
    EXPECT_EQ(sendResults.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Triggers, CancelTest,
                         ::testing::Values(Trigger::CancelButton, Trigger::CloseBox, Trigger::Escape),
                         [](const auto &info) -> std::string {
                             switch (info.param) {
                             case Trigger::CancelButton: return "CancelButton";
                             case Trigger::CloseBox: return "CloseBox";
                             case Trigger::Escape: return "Escape";
                             }
                             return "Other";
                         });

TEST_F(ProgressDialogTest, WorkerThatKeepsRunningGetsTheShutdownText)
{
    RecordingDialog dialog;
    dialog.nStopWaitMs = 20;
    dialog.link.pfnWork = WaitsForGate;
    WhenRunning(dialog, [&] { CancelOf(dialog)->click(); });
    EXPECT_EQ(dialog.Execute(), 65538);
    EXPECT_EQ(TextOf(dialog), QStringLiteral("Termination Complete ..Shutting Down !!"));
    EXPECT_TRUE(dialog.link.bRunning);
    // The destructor waits for the worker instead of killing it.
    gate = true;
}

TEST_F(ProgressDialogTest, CancelAfterTheWorkEndedClosesWithoutWaiting)
{
    RecordingDialog dialog;
    dialog.link.pfnWork = WaitsForGate;
    WhenRunning(dialog, [&] {
        gate = true;
        // The end message is queued but not handled while this runs.
        while (dialog.link.bRunning)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CancelOf(dialog)->click();
    });
    EXPECT_EQ(dialog.Execute(), 65538);
    EXPECT_EQ(TextOf(dialog), QStringLiteral("Termination Initiated.."));
    EXPECT_EQ(dialog.Count(UPM_END), 0);
}

TEST_F(ProgressDialogTest, CancelCanBeDisabledFromTheStart)
{
    RecordingDialog dialog;
    dialog.bAllowCancel = false;
    dialog.link.pfnWork = WaitsForGate;
    bool cancelEnabled = true;
    WhenRunning(dialog, [&] {
        cancelEnabled = CancelOf(dialog)->isEnabled();
        dialog.window()->close(); // ignored: the close box is disabled too
        gate = true;
    });
    EXPECT_EQ(dialog.Execute(), 1);
    EXPECT_FALSE(cancelEnabled);
    EXPECT_EQ(dialog.Count(UPM_CANCEL), 0);
}

TEST_F(ProgressDialogTest, RunsAgainWithFreshFlags)
{
    RecordingDialog dialog;
    dialog.link.pfnWork = WaitsForStop;
    WhenRunning(dialog, [&] { CancelOf(dialog)->click(); });
    EXPECT_EQ(dialog.Execute(), 65538);
    dialog.link.pfnWork = ReturnsTrue;
    EXPECT_EQ(dialog.Execute(), 1);
    EXPECT_FALSE(dialog.link.bStopRequested);
}

} // namespace
