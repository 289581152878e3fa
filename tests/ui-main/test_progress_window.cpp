// The progress window with work functions that succeed, fail, wait for a
// stop, ignore it for a while, or end just before Cancel.
#include "tests/ui-main/QtPrinters.h"
#include "ui/main/ProgressWindow.h"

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
    while (!link.stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The window is closing or closed: a send must not hang and must say so.
    sendResults |= link.Send(ProgressMessage::SetText, 0, QStringLiteral("late")) ? 2 : 1;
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
class RecordingDialog : public ProgressWindow {
public:
    RecordingDialog() : ProgressWindow(nullptr, nullptr) {}

    void messageApplied(QDialog *window, ProgressMessage message, int value, const QString &text) override
    {
        std::lock_guard lock(mutex);
        seen.push_back({message, value, text});
        if (message == ProgressMessage::SetProgress)
            appliedProgress = window->findChild<QProgressBar *>(QStringLiteral("progressBar"))->value();
        if (message == ProgressMessage::SetText)
            appliedText = window->findChild<QLabel *>(QStringLiteral("progressText"))->text();
    }

    int Count(ProgressMessage message)
    {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const auto &m : seen)
            n += m.message == message;
        return n;
    }

    struct Seen {
        ProgressMessage message;
        int value;
        QString text;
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
    if (!link.Send(ProgressMessage::SetProgress, 40))
        return false;
    {
        std::lock_guard lock(reporting->mutex);
        if (reporting->appliedProgress != 40)
            return false;
    }
    if (!link.Send(ProgressMessage::SetText, 0, QStringLiteral("Current Converting ..a.pub")))
        return false;
    std::lock_guard lock(reporting->mutex);
    return reporting->appliedText == QStringLiteral("Current Converting ..a.pub");
}

QPushButton *CancelOf(ProgressWindow &dialog)
{
    return dialog.window()->findChild<QPushButton *>(QStringLiteral("cancelButton"));
}
QString TextOf(ProgressWindow &dialog)
{
    return dialog.window()->findChild<QLabel *>(QStringLiteral("progressText"))->text();
}

// Runs `act` on the interface thread once the window is up and the worker inside its work.
void WhenRunning(ProgressWindow &dialog, std::function<void()> act)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, &dialog, act] {
        if (!dialog.window() || !dialog.window()->isVisible() || !dialog.link.running)
            return;
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start(2);
}

class ProgressWindowTest : public ::testing::Test {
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

TEST_F(ProgressWindowTest, ResultFollowsTheWork)
{
    const std::pair<bool (*)(WorkerLink &), ProgressResult> cases[] = {
        {ReturnsTrue, ProgressResult::WorkSucceeded}, {ReturnsFalse, ProgressResult::WorkFailed}};
    for (const auto &[work, result] : cases) {
        RecordingDialog dialog;
        dialog.link.work = work;
        EXPECT_EQ(dialog.Execute(), result);
        EXPECT_EQ(dialog.window()->windowTitle(), QStringLiteral("Converting"));
        EXPECT_EQ(dialog.Count(ProgressMessage::End), 1);
        EXPECT_EQ(dialog.Count(ProgressMessage::Cancel), 0);
    }
}

TEST_F(ProgressWindowTest, SentMessagesAreAppliedBeforeTheWorkerGoesOn)
{
    RecordingDialog dialog;
    reporting = &dialog;
    dialog.link.work = ReportsProgress;
    EXPECT_EQ(dialog.Execute(), ProgressResult::WorkSucceeded);
    EXPECT_EQ(dialog.window()->findChild<QProgressBar *>(QStringLiteral("progressBar"))->value(), 40);
    EXPECT_EQ(TextOf(dialog), QStringLiteral("Current Converting ..a.pub"));
    reporting = nullptr;
}

// Cancel, the close box and Escape all run the stop sequence.
enum class Trigger { CancelButton, CloseBox, Escape };

void PrintTo(Trigger t, std::ostream *os) { *os << int(t); }

class CancelTest : public ProgressWindowTest, public ::testing::WithParamInterface<Trigger> {};

TEST_P(CancelTest, StopsTheWorkAndClosesCancelled)
{
    bool ownerAsked = false;
    ProgressResult result = ProgressResult::NotStarted;
    {
        RecordingDialog dialog;
        dialog.link.work = WaitsForStop;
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
        EXPECT_EQ(result, ProgressResult::Cancelled);
        EXPECT_TRUE(ownerAsked);
        EXPECT_EQ(TextOf(dialog), QStringLiteral("Stopping..."));
        EXPECT_FALSE(CancelOf(dialog)->isEnabled());
        EXPECT_FALSE(dialog.window()->isVisible());

        // Once stopped, the close box does nothing more.
        QCloseEvent close;
        QApplication::sendEvent(dialog.window(), &close);
        EXPECT_EQ(dialog.Count(ProgressMessage::Cancel), 1);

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
        EXPECT_EQ(dialog.Count(ProgressMessage::End), 0);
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

TEST_F(ProgressWindowTest, WorkerThatKeepsRunningGetsTheShutdownText)
{
    RecordingDialog dialog;
    dialog.stopWait = std::chrono::milliseconds(20);
    dialog.link.work = WaitsForGate;
    WhenRunning(dialog, [&] { CancelOf(dialog)->click(); });
    EXPECT_EQ(dialog.Execute(), ProgressResult::Cancelled);
    EXPECT_EQ(TextOf(dialog), QStringLiteral("Stopping: waiting for the documents in progress..."));
    EXPECT_TRUE(dialog.link.running);
    // The destructor waits for the worker instead of killing it.
    gate = true;
}

TEST_F(ProgressWindowTest, CancelAfterTheWorkEndedClosesWithoutWaiting)
{
    RecordingDialog dialog;
    dialog.link.work = WaitsForGate;
    WhenRunning(dialog, [&] {
        gate = true;
        // The end message is queued but not handled while this runs.
        while (dialog.link.running)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CancelOf(dialog)->click();
    });
    EXPECT_EQ(dialog.Execute(), ProgressResult::Cancelled);
    EXPECT_EQ(TextOf(dialog), QStringLiteral("Stopping..."));
    EXPECT_EQ(dialog.Count(ProgressMessage::End), 0);
}

TEST_F(ProgressWindowTest, CancelCanBeDisabledFromTheStart)
{
    RecordingDialog dialog;
    dialog.allowCancel = false;
    dialog.link.work = WaitsForGate;
    bool cancelEnabled = true;
    WhenRunning(dialog, [&] {
        cancelEnabled = CancelOf(dialog)->isEnabled();
        dialog.window()->close(); // ignored: the close box is disabled too
        gate = true;
    });
    EXPECT_EQ(dialog.Execute(), ProgressResult::WorkSucceeded);
    EXPECT_FALSE(cancelEnabled);
    EXPECT_EQ(dialog.Count(ProgressMessage::Cancel), 0);
}

TEST_F(ProgressWindowTest, RunsAgainWithFreshFlags)
{
    RecordingDialog dialog;
    dialog.link.work = WaitsForStop;
    WhenRunning(dialog, [&] { CancelOf(dialog)->click(); });
    EXPECT_EQ(dialog.Execute(), ProgressResult::Cancelled);
    dialog.link.work = ReturnsTrue;
    EXPECT_EQ(dialog.Execute(), ProgressResult::WorkSucceeded);
    EXPECT_FALSE(dialog.link.stopRequested);
}

} // namespace
