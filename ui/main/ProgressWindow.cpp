#include "ui/main/ProgressWindow.h"

#include "support/widgets/DialogUnits.h"
#include "support/widgets/ElidingLabel.h"
#include "support/widgets/LeastSize.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace workerlink {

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

    MessageEvent(ProgressMessage message, int value, const QString &text, std::shared_ptr<bool> applied)
        : QEvent(Type()), message(message), value(value), text(text), applied(std::move(applied))
    {
    }

    ProgressMessage message;
    int value;
    QString text;
    std::shared_ptr<bool> applied; // set once handled; nullptr for a posted message
};

} // namespace workerlink

bool WorkerLink::Send(ProgressMessage message, int value, const QString &text)
{
    const std::shared_ptr<workerlink::Channel> ch = channel;
    if (!ch)
        return false;
    auto applied = std::make_shared<bool>(false);
    std::unique_lock lock(ch->mutex);
    if (!ch->window || ch->stopping)
        return false;
    QCoreApplication::postEvent(ch->window, new workerlink::MessageEvent(message, value, text, applied));
    ch->changed.wait(lock, [&] { return *applied || !ch->window || ch->stopping; });
    return *applied;
}

bool WorkerLink::Post(ProgressMessage message, int value)
{
    const std::shared_ptr<workerlink::Channel> ch = channel;
    if (!ch)
        return false;
    std::lock_guard lock(ch->mutex);
    if (!ch->window)
        return false;
    QCoreApplication::postEvent(ch->window, new workerlink::MessageEvent(message, value, QString(), nullptr));
    return true;
}

bool WorkerLink::WindowExists() const
{
    const std::shared_ptr<workerlink::Channel> ch = channel;
    if (!ch)
        return false;
    std::lock_guard lock(ch->mutex);
    return ch->window != nullptr;
}

// The progress window: the built-in layout, its messages and its close box.
class ProgressWindow::Window : public QDialog {
public:
    Window(ProgressWindow &owner, QWidget *parent)
        : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
          m_owner(owner)
    {
        setObjectName(QStringLiteral("progressWindow"));
        setWindowTitle(QCoreApplication::translate("ProgressWindow", "Converting")); // replaced when it initialises
        const DialogUnits du(font());
        progress = new QProgressBar(this);
        progress->setObjectName(QStringLiteral("progressBar"));
        progress->setRange(0, 100);
        progress->setTextVisible(false);
        progress->setMinimumHeight(du.y(15));
        text = new ElidingLabel(QStringLiteral("Static"), this);
        text->setObjectName(QStringLiteral("progressText"));
        text->setAlignment(Qt::AlignCenter);
        text->setTextFormat(Qt::PlainText);
        // A long document name must not widen the window with every file.
        text->setMinimumWidth(du.x(255));
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        cancel = new QPushButton(QCoreApplication::translate("ProgressWindow", "&Cancel"), this);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        cancel->setMinimumWidth(qMax(du.x(50), cancel->sizeHint().width()));
        cancel->setAutoDefault(false);

        // The text line, the bar across the whole width, Cancel centred below.
        auto *layout = new QVBoxLayout;
        layout->setContentsMargins(0, du.y(7), 0, du.y(7));
        layout->setSpacing(du.y(7));
        layout->addWidget(text);
        layout->addWidget(progress);
        layout->addWidget(cancel, 0, Qt::AlignHCenter);
        setLayoutWithLeastSize(this, layout, du.size(286, 73));
        // A fixed frame, as large as its contents need.
        this->layout()->setSizeConstraint(QLayout::SetFixedSize);
        connect(cancel, &QPushButton::clicked, this, [this] { m_owner.Apply(ProgressMessage::Cancel, 0, QString()); });
    }

    ~Window() override { Close(); }

    // Takes the window off the channel, so no worker waits on it any more.
    void Close()
    {
        const std::shared_ptr<workerlink::Channel> ch = m_owner.link.channel;
        {
            std::lock_guard lock(ch->mutex);
            if (ch->window == this)
                ch->window = nullptr;
        }
        m_owner.link.progressWindow = nullptr;
        ch->changed.notify_all();
    }

    bool IsOpen() const
    {
        std::lock_guard lock(m_owner.link.channel->mutex);
        return m_owner.link.channel->window == this;
    }

    // Ends the run with `result`; later messages find the window closed.
    void Finish(ProgressResult result)
    {
        Close();
        done(static_cast<int>(result));
    }

    QProgressBar *progress = nullptr;
    QLabel *text = nullptr;
    QPushButton *cancel = nullptr;
    bool closeEnabled = true;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != workerlink::MessageEvent::Type())
            return QDialog::event(e);
        auto *message = static_cast<workerlink::MessageEvent *>(e);
        // A message that arrives after the window closed is dropped.
        const bool open = IsOpen();
        if (open)
            m_owner.Apply(message->message, message->value, message->text);
        if (message->applied) {
            const std::shared_ptr<workerlink::Channel> ch = m_owner.link.channel;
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
            m_owner.Apply(ProgressMessage::Cancel, 0, QString());
    }

    // Escape is the cancel button's command, as in any dialog.
    void reject() override
    {
        if (cancel->isEnabled() && IsOpen())
            m_owner.Apply(ProgressMessage::Cancel, 0, QString());
    }

private:
    ProgressWindow &m_owner;
};

ProgressWindow::ProgressWindow(QWidget *parent, void *owner) : parentWidget(parent)
{
    caption = QCoreApplication::translate("ProgressWindow", "Converting");
    link.owner = owner;
    link.work = CallRunBatch;
    link.channel = std::make_shared<workerlink::Channel>();
}

ProgressWindow::~ProgressWindow()
{
    StopWorker();
    delete m_window;
}

QDialog *ProgressWindow::window() const
{
    return m_window;
}

void ProgressWindow::messageApplied(QDialog *, ProgressMessage, int, const QString &) {}

void ProgressWindow::RequestStop()
{
    link.stopRequested = true;
    {
        std::lock_guard lock(link.channel->mutex);
        link.channel->stopping = true;
    }
    link.channel->changed.notify_all();
    if (onStopRequested)
        onStopRequested();
}

void ProgressWindow::StopWorker()
{
    if (m_worker.joinable()) {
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
        m_worker.join();
    }
    link.running = false;
    link.stopRequested = false;
    link.progressWindow = nullptr;
}

ProgressResult ProgressWindow::Execute()
{
    StopWorker();
    delete m_window;
    m_window = new Window(*this, parentWidget);

    if (!allowCancel)
        Apply(ProgressMessage::DisableCancel, 0, QString());
    m_window->text->setText(QString());
    m_window->progress->setRange(0, 100);
    m_window->progress->setTextVisible(false);
    m_window->progress->setValue(0);
    m_window->setWindowTitle(caption);
    {
        std::lock_guard lock(link.channel->mutex);
        link.channel->window = m_window;
        link.channel->stopping = false;
    }
    link.progressWindow = m_window;

    m_workerActive = true;
    try {
        m_worker = std::thread([this] { ProgressThreadMain(); });
    } catch (const std::system_error &) {
        m_workerActive = false;
        m_window->Close();
        return ProgressResult::NotStarted;
    }
    return static_cast<ProgressResult>(m_window->exec());
}

void ProgressWindow::ProgressThreadMain()
{
    const bool stopped = link.stopRequested.load();
    link.running = true;
    ProgressResult result = ProgressResult::WorkFailed;
    if (!stopped && link.work)
        result = link.work(link) ? ProgressResult::WorkSucceeded : ProgressResult::WorkFailed;
    link.running = false;
    // After a stop request the stop sequence ends the window itself.
    if (!link.stopRequested)
        link.Post(ProgressMessage::End, static_cast<int>(result));
    m_workerActive = false;
}

void ProgressWindow::Apply(ProgressMessage message, int value, const QString &text)
{
    Window *w = m_window.data();
    if (!w)
        return;
    switch (message) {
    case ProgressMessage::DisableCancel:
        w->cancel->setEnabled(false);
        w->closeEnabled = false;
        break;
    case ProgressMessage::EnableCancel:
        w->cancel->setEnabled(true);
        w->closeEnabled = true;
        break;
    case ProgressMessage::End:
        w->Finish(static_cast<ProgressResult>(value));
        break;
    case ProgressMessage::SetProgress:
        w->progress->setValue(value);
        break;
    case ProgressMessage::SetText:
        w->text->setText(text);
        break;
    case ProgressMessage::SetTotal:
        w->progress->setRange(0, std::max(1, value));
        w->progress->setFormat(
            QCoreApplication::translate("ProgressWindow", "%1 of %2 done").arg(QStringLiteral("%v")).arg(value));
        w->progress->setTextVisible(true);
        break;
    case ProgressMessage::Cancel:
        StopSequence();
        break;
    }
    messageApplied(w, message, value, text);
}

void ProgressWindow::StopSequence()
{
    RequestStop();
    m_window->text->setText(QCoreApplication::translate("ProgressWindow", "Stopping..."));
    Apply(ProgressMessage::DisableCancel, 0, QString());
    m_window->repaint();

    // Waits up to stopWait for the worker to leave; true when it has.
    const auto waitForWorker = [this] {
        const auto end = std::chrono::steady_clock::now() + stopWait;
        while (link.running && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !link.running;
    };
    if (link.running && !waitForWorker()) {
        m_window->text->setText(
            QCoreApplication::translate("ProgressWindow", "Stopping: waiting for the documents in progress..."));
        m_window->repaint();
        if (link.running)
            waitForWorker();
    }
    m_window->Finish(ProgressResult::Cancelled);
}
