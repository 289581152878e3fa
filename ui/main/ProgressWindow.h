#pragma once

#include <QPointer>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

class QDialog;
class QWidget;

// What the worker (or the window itself) asks of the progress window.
enum class ProgressMessage {
    DisableCancel, // grey Cancel and the close box
    EnableCancel,  // make them usable again
    End,           // end the window; the value is its ProgressResult
    SetProgress,   // the value is the percentage, 0 to 100
    SetText,       // the text line
    Cancel,        // the stop sequence
};

// How a run of the progress window ended.
enum class ProgressResult {
    WorkSucceeded = 1, // the work function returned true
    WorkFailed,        // it returned false
    NotStarted,        // the worker thread could not be started
    Cancelled,         // the user stopped the work
};

namespace workerlink {
class Channel;
}

// What the worker thread shares with the progress window.
struct WorkerLink {
    // The progress window while it is open, else nullptr. Work functions
    // only test it; they talk to the window through Send.
    std::atomic<QDialog *> progressWindow{nullptr};
    // The object the work is done for (the main dialog).
    void *owner = nullptr;
    // Set by the worker while it is inside the work function.
    std::atomic<bool> running{false};
    // Set by the window's side when the user cancels or the dialog goes.
    std::atomic<bool> stopRequested{false};
    // The work; its result becomes the window's end code 1 (true) or 2 (false).
    bool (*work)(WorkerLink &link) = nullptr;

    // Sends a message and waits until the window applied it. False when the
    // window has gone (the message is then dropped): a closing window never
    // leaves the worker waiting.
    bool Send(ProgressMessage message, int value = 0, const QString &text = QString());
    // Posts a message without waiting; false when the window has gone.
    bool Post(ProgressMessage message, int value = 0);
    // True while the window is open.
    bool WindowExists() const;

    std::shared_ptr<workerlink::Channel> channel;
};

// The work function of the batch: RunBatch of the main dialog named by owner.
bool CallRunBatch(WorkerLink &link);

// A small modal window with a text line, a progress bar and Cancel, shown
// while a work function runs on a thread of its own. Cancel asks the work to
// stop, waits a little and closes the window; no thread is ever killed: the
// destructor waits for the worker, which stops quickly after the request.
class ProgressWindow {
public:
    // `parent` owns the window; `owner` goes to link.owner; the work is CallRunBatch.
    ProgressWindow(QWidget *parent, void *owner);
    virtual ~ProgressWindow();
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

    // Shows the modal window, runs the work and says how it ended.
    ProgressResult Execute();

    // Called for the window's messages after they were applied; the base
    // does nothing.
    virtual void messageApplied(QDialog *window, ProgressMessage message, int value, const QString &text);

    // The window of the current or last run, nullptr before the first run.
    QDialog *window() const;
    // True until the worker thread has left ProgressThreadMain.
    bool WorkerActive() const { return m_workerActive.load(); }

    QWidget *parentWidget = nullptr;
    // How long Cancel waits for the worker before it says it is shutting down.
    std::chrono::milliseconds stopWait{500};
    bool allowCancel = true;
    QString caption;
    WorkerLink link;
    // Called on the window's side whenever a stop is requested, so that the
    // owner can interrupt work that does not poll the link (a Ghostscript run).
    std::function<void()> onStopRequested;

private:
    class Window;
    friend class Window;

    void StopWorker();
    void RequestStop();
    void ProgressThreadMain();
    void Apply(ProgressMessage message, int value, const QString &text);
    void StopSequence();

    std::thread m_worker;
    std::atomic<bool> m_workerActive{false};
    QPointer<Window> m_window;
};
