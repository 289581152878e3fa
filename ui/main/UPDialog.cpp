#include "ui/main/UPDialog.h"

#include "support/widgets/DialogUnits.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace upd {

// The way from the worker to the window. `window` is set while the window is
// open; a worker waiting for a sent message wakes when it is applied or when
// the window closes.
class Channel {
public:
    std::mutex mutex;
    std::condition_variable changed;
    QDialog *window = nullptr;
    // Set once a stop was requested: the window applies nothing more, so a
    // worker's sends are refused rather than left waiting for the close.
    bool stopping = false;
};

// One message on its way to the window.
class MessageEvent : public QEvent {
public:
    static QEvent::Type Type()
    {
        static const int type = QEvent::registerEventType();
        return static_cast<QEvent::Type>(type);
    }

    MessageEvent(int message, int wParam, const QString &text, std::shared_ptr<bool> applied)
        : QEvent(Type()), message(message), wParam(wParam), text(text), applied(std::move(applied))
    {
    }

    int message;
    int wParam;
    QString text;
    std::shared_ptr<bool> applied; // set once handled; nullptr for a posted message
};

} // namespace upd

bool WorkerLink::Send(int message, int wParam, const QString &text)
{
    const std::shared_ptr<upd::Channel> ch = channel;
    if (!ch)
        return false;
    auto applied = std::make_shared<bool>(false);
    std::unique_lock lock(ch->mutex);
    if (!ch->window || ch->stopping)
        return false;
    QCoreApplication::postEvent(ch->window, new upd::MessageEvent(message, wParam, text, applied));
    ch->changed.wait(lock, [&] { return *applied || !ch->window || ch->stopping; });
    return *applied;
}

bool WorkerLink::Post(int message, int wParam)
{
    const std::shared_ptr<upd::Channel> ch = channel;
    if (!ch)
        return false;
    std::lock_guard lock(ch->mutex);
    if (!ch->window)
        return false;
    QCoreApplication::postEvent(ch->window, new upd::MessageEvent(message, wParam, QString(), nullptr));
    return true;
}

bool WorkerLink::WindowExists() const
{
    const std::shared_ptr<upd::Channel> ch = channel;
    if (!ch)
        return false;
    std::lock_guard lock(ch->mutex);
    return ch->window != nullptr;
}

// The progress window: the built-in layout, its messages and its close box.
class CUPDialog::Window : public QDialog {
public:
    Window(CUPDialog &owner, QWidget *parent)
        : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
          m_owner(owner)
    {
        setObjectName(QStringLiteral("progressWindow"));
        setWindowTitle(QStringLiteral("Converting ...")); // replaced when it initialises
        const DialogUnits du(font());
        setFixedSize(du.size(286, 73));
        progress = new QProgressBar(this);
        progress->setObjectName(QString::number(owner.nProgressId));
        progress->setGeometry(du.rect(0, 28, 285, 15));
        progress->setRange(0, 100);
        progress->setTextVisible(false);
        text = new QLabel(QStringLiteral("Static"), this);
        text->setObjectName(QString::number(owner.nTextId));
        text->setGeometry(du.rect(15, 7, 255, 11));
        text->setAlignment(Qt::AlignCenter);
        text->setTextFormat(Qt::PlainText);
        cancel = new QPushButton(tr("&Cancel"), this);
        cancel->setObjectName(QString::number(owner.nCancelId));
        cancel->setGeometry(du.rect(117, 50, 50, 14));
        cancel->setAutoDefault(false);
        connect(cancel, &QPushButton::clicked, this, [this] { m_owner.Apply(UPM_CANCEL, 0, QString()); });
    }

    ~Window() override { Close(); }

    // Takes the window off the channel, so no worker waits on it any more.
    void Close()
    {
        const std::shared_ptr<upd::Channel> ch = m_owner.link.channel;
        {
            std::lock_guard lock(ch->mutex);
            if (ch->window == this)
                ch->window = nullptr;
        }
        m_owner.link.hwndProgress = nullptr;
        ch->changed.notify_all();
    }

    bool IsOpen() const
    {
        std::lock_guard lock(m_owner.link.channel->mutex);
        return m_owner.link.channel->window == this;
    }

    // Ends the run with `result`; later messages find the window closed.
    void Finish(int result)
    {
        Close();
        done(result);
    }

    QProgressBar *progress = nullptr;
    QLabel *text = nullptr;
    QPushButton *cancel = nullptr;
    bool closeEnabled = true;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != upd::MessageEvent::Type())
            return QDialog::event(e);
        auto *message = static_cast<upd::MessageEvent *>(e);
        // A message that arrives after the window closed is dropped.
        const bool open = IsOpen();
        if (open)
            m_owner.Apply(message->message, message->wParam, message->text);
        if (message->applied) {
            const std::shared_ptr<upd::Channel> ch = m_owner.link.channel;
            {
                std::lock_guard lock(ch->mutex);
                *message->applied = open;
            }
            ch->changed.notify_all();
        }
        return true;
    }

    // The close box (and Alt+F4) is the Cancel request.
    void closeEvent(QCloseEvent *e) override
    {
        e->ignore();
        if (closeEnabled && IsOpen())
            m_owner.Apply(UPM_CANCEL, 0, QString());
    }

    // Escape is the cancel button's command, as in any dialog.
    void reject() override
    {
        if (cancel->isEnabled() && IsOpen())
            m_owner.Apply(UPM_CANCEL, 0, QString());
    }

private:
    CUPDialog &m_owner;
};

CUPDialog::CUPDialog(QWidget *parent, void *owner) : hwndParent(parent)
{
    szCaption = QStringLiteral("Converting ..").left(255);
    link.pOwner = owner;
    link.pfnWork = CallRunBatch;
    link.channel = std::make_shared<upd::Channel>();
}

CUPDialog::~CUPDialog()
{
    StopWorker();
    delete m_window;
}

QDialog *CUPDialog::window() const
{
    return m_window;
}

long CUPDialog::HookMessage(QDialog *, int, long, const QString &, bool)
{
    return 0;
}

void CUPDialog::RequestStop()
{
    link.bStopRequested = true;
    {
        std::lock_guard lock(link.channel->mutex);
        link.channel->stopping = true;
    }
    link.channel->changed.notify_all();
    if (onStopRequested)
        onStopRequested();
}

void CUPDialog::StopWorker()
{
    if (pThread.joinable()) {
        RequestStop();
        // The worker may wait for a message box that the interface thread
        // shows, so events keep flowing (without user input to this window's
        // owner) until it has left.
        const bool interfaceThread = QCoreApplication::instance() &&
                                     QThread::currentThread() == QCoreApplication::instance()->thread();
        while (m_workerActive.load()) {
            if (interfaceThread)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pThread.join();
    }
    link.bRunning = false;
    link.bStopRequested = false;
    link.hwndProgress = nullptr;
}

int CUPDialog::Execute()
{
    StopWorker();
    delete m_window;
    m_window = new Window(*this, hwndParent);

    if (!bAllowCancel)
        Apply(UPM_DISABLE_CANCEL, 0, QString());
    m_window->text->setText(QString());
    m_window->progress->setValue(0);
    m_window->setWindowTitle(szCaption);
    {
        std::lock_guard lock(link.channel->mutex);
        link.channel->window = m_window;
        link.channel->stopping = false;
    }
    link.hwndProgress = m_window;
    HookMessage(m_window, UPM_INITDIALOG, 0, QString(), true);

    m_workerActive = true;
    try {
        pThread = std::thread([this] { ProgressThreadMain(); });
    } catch (const std::system_error &) {
        m_workerActive = false;
        m_window->Close();
        return 3;
    }
    return m_window->exec();
}

void CUPDialog::ProgressThreadMain()
{
    const bool stopped = link.bStopRequested.load();
    link.bRunning = true;
    int result = 2;
    if (!stopped && link.pfnWork)
        result = link.pfnWork(link) ? 1 : 2;
    link.bRunning = false;
    // After a stop request the stop sequence ends the window itself.
    if (!link.bStopRequested)
        link.Post(UPM_END, result);
    m_workerActive = false;
}

void CUPDialog::Apply(int message, long wParam, const QString &text)
{
    Window *w = m_window.data();
    if (!w)
        return;
    bool handled = true;
    switch (message) {
    case UPM_DISABLE_CANCEL:
        w->cancel->setEnabled(false);
        w->closeEnabled = false;
        break;
    case UPM_ENABLE_CANCEL:
        w->cancel->setEnabled(true);
        w->closeEnabled = true;
        break;
    case UPM_END:
        w->Finish(int(wParam));
        break;
    case UPM_SET_PROGRESS:
        w->progress->setValue(int(wParam));
        break;
    case UPM_SET_TEXT:
        w->text->setText(text);
        break;
    case UPM_CANCEL:
        StopSequence();
        break;
    default:
        handled = false;
        break;
    }
    HookMessage(w, message, wParam, text, handled);
}

void CUPDialog::StopSequence()
{
    RequestStop();
    m_window->text->setText(QStringLiteral("Termination Initiated.."));
    Apply(UPM_DISABLE_CANCEL, 0, QString());
    m_window->repaint();

    // Waits up to nStopWaitMs for the worker to leave; true when it has.
    const auto waitForWorker = [this] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nStopWaitMs);
        while (link.bRunning && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !link.bRunning;
    };
    if (link.bRunning && !waitForWorker()) {
        m_window->text->setText(QStringLiteral("Termination Complete ..Shutting Down !!"));
        m_window->repaint();
        if (link.bRunning)
            waitForWorker();
    }
    m_window->Finish(65538);
}
