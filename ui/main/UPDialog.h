#pragma once

#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QDialog;
class QWidget;

// Private messages of the progress window.
enum UpmMessage : int {
    UPM_DISABLE_CANCEL = 1024 + 1234, // gray Cancel and the close box
    UPM_ENABLE_CANCEL = 1024 + 1235,  // make them usable again
    UPM_END = 1024 + 1236,            // end the window; wParam is the result
    UPM_SET_PROGRESS = 1024 + 1237,   // wParam is the percentage, 0 to 100
    UPM_SET_TEXT = 1024 + 1238,       // the text line
    UPM_CANCEL = 1024 + 1239,         // the stop sequence
};
// Sent to HookMessage when the window initialises.
constexpr int UPM_INITDIALOG = 0x0110;

namespace upd {
class Channel;
}

// What the worker thread shares with the progress window.
struct WorkerLink {
    // The progress window while it is open, else nullptr. Work functions
    // only test it; they talk to the window through Send.
    std::atomic<QDialog *> hwndProgress{nullptr};
    // The object the work is done for (the main dialog).
    void *pOwner = nullptr;
    // Set by the worker while it is inside the work function.
    std::atomic<bool> bRunning{false};
    // Set by the window's side when the user cancels or the dialog goes.
    std::atomic<bool> bStopRequested{false};
    // The work; its result becomes the window's end code 1 (true) or 2 (false).
    bool (*pfnWork)(WorkerLink &link) = nullptr;

    // Sends a message and waits until the window applied it. False when the
    // window has gone (the message is then dropped): a closing window never
    // leaves the worker waiting.
    bool Send(int message, int wParam = 0, const QString &text = QString());
    // Posts a message without waiting; false when the window has gone.
    bool Post(int message, int wParam = 0);
    // True while the window is open.
    bool WindowExists() const;

    std::shared_ptr<upd::Channel> channel;
};

// The work function of the batch: RunBatch of the main dialog named by pOwner.
bool CallRunBatch(WorkerLink &link);

// A small modal window with a text line, a progress bar and Cancel, shown
// while a work function runs on a thread of its own. Cancel asks the work to
// stop, waits a little and closes the window; no thread is ever killed: the
// destructor waits for the worker, which stops quickly after the request.
class CUPDialog {
public:
    // `parent` owns the window; `owner` goes to link.pOwner; the work is CallRunBatch.
    CUPDialog(QWidget *parent, void *owner);
    virtual ~CUPDialog();
    CUPDialog(const CUPDialog &) = delete;
    CUPDialog &operator=(const CUPDialog &) = delete;

    // Shows the modal window, runs the work and returns 1 (work returned
    // true), 2 (false), 3 (the worker could not start) or 65538 (cancelled).
    int Execute();

    // Called for the window's messages after they were handled (or not);
    // the result of an unhandled message decides nothing here. Base: 0.
    virtual long HookMessage(QDialog *window, int message, long wParam, const QString &text,
                             bool handled);

    // The window of the current or last run, nullptr before the first run.
    QDialog *window() const;
    // True until the worker thread has left ProgressThreadMain.
    bool WorkerActive() const { return m_workerActive.load(); }

    QWidget *hwndParent = nullptr;
    int nTextId = 1015;
    int nProgressId = 1014;
    int nCancelId = 2;
    int nStopWaitMs = 500;
    bool bAllowCancel = true;
    QString szCaption;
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
    void Apply(int message, long wParam, const QString &text);
    void StopSequence();

    std::thread pThread;
    std::atomic<bool> m_workerActive{false};
    QPointer<Window> m_window;
};
