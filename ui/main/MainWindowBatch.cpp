// The batch worker of the main window: every entry that is not completed,
// several side by side, run from the progress window's thread.
#include "ui/main/MainWindow.h"

#include "engine/ParallelConversions.h"
#include "options/ConversionOptions.h"
#include "support/LogFile.h"
#include "ui/main/ConversionDialogue.h"
#include "ui/main/ProgressWindow.h"
#include "ui/main/UiLog.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <signal.h>
#include <vector>

namespace {

// The stop flag of the batch running now, for SIGINT and SIGTERM.
std::atomic<std::atomic<bool> *> batchStop{nullptr};
// The signal that stopped it; 0 when none did.
std::atomic<int> batchSignal{0};

extern "C" void onBatchSignal(int signo)
{
    // Only lock-free atomics here: they are safe in a signal handler.
    batchSignal = signo;
    if (std::atomic<bool> *stop = batchStop.load())
        *stop = true;
}

// While a batch runs, SIGINT and SIGTERM stop it the way Cancel does: every
// worker removes its print file and partial PDF and ends its server. A
// second signal ends the process at once; the earlier handlers come back
// when the batch is over.
class StopBatchOnSignals {
public:
    explicit StopBatchOnSignals(std::atomic<bool> &stop)
    {
        batchSignal = 0;
        batchStop = &stop;
        struct sigaction action {};
        action.sa_handler = onBatchSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(SIGINT, &action, &m_int);
        ::sigaction(SIGTERM, &action, &m_term);
    }
    ~StopBatchOnSignals()
    {
        ::sigaction(SIGINT, &m_int, nullptr);
        ::sigaction(SIGTERM, &m_term, nullptr);
        batchStop = nullptr;
    }
    StopBatchOnSignals(const StopBatchOnSignals &) = delete;
    StopBatchOnSignals &operator=(const StopBatchOnSignals &) = delete;

    // "SIGINT" or "SIGTERM" when one stopped the batch, else empty.
    static QString Signal()
    {
        const int signo = batchSignal.load();
        return signo == SIGINT ? QStringLiteral("SIGINT") : signo == SIGTERM ? QStringLiteral("SIGTERM") : QString();
    }

private:
    struct sigaction m_int {};
    struct sigaction m_term {};
};

// What the progress window shows of a batch: documents done of all, and the
// names of those in flight.
class BatchProgress {
public:
    BatchProgress(WorkerLink &link, int total, int done) : m_link(link), m_done(done), m_shown(done)
    {
        Send(ProgressMessage::SetTotal, total);
        Send(ProgressMessage::SetProgress, m_done);
    }

    void Started(std::size_t index, const QString &name)
    {
        std::lock_guard lock(m_mutex);
        m_inFlight[index] = name;
        Show();
    }
    // `counted`: the document is done (converted or failed), not handed back.
    void Ended(std::size_t index, bool counted)
    {
        std::lock_guard lock(m_mutex);
        m_inFlight.erase(index);
        if (counted)
            ++m_done;
        Show();
    }

private:
    void Send(ProgressMessage message, int value, const QString &text = QString())
    {
        if (m_link.WindowExists() && !m_link.stopRequested)
            m_link.Send(message, value, text);
    }
    void Show()
    {
        if (m_done != m_shown) {
            m_shown = m_done;
            Send(ProgressMessage::SetProgress, m_done);
        }
        QStringList names;
        for (const auto &entry : m_inFlight)
            names << entry.second;
        if (!names.isEmpty())
            Send(ProgressMessage::SetText, 0,
                 MainWindow::tr("Converting %1").arg(names.join(QStringLiteral(", "))));
    }

    WorkerLink &m_link;
    std::mutex m_mutex;
    int m_done;
    int m_shown;
    std::map<std::size_t, QString> m_inFlight;
};

} // namespace

bool MainWindow::RunBatch(WorkerLink &link)
{
    // A stop requested before this point is kept: the window sets the link's
    // flag first and ours second.
    m_stopRequested = false;
    if (link.stopRequested)
        m_stopRequested = true;
    const auto stopped = [&] { return link.stopRequested.load() || m_stopRequested.load(); };

    const int count = int(m_fileList.size());
    qCInfo(lcUi) << "batch of" << count << "documents on" << workers << "workers";
    m_lastBatch = {};
    if (!engine.checkPrerequisites()) {
        qCInfo(lcUi) << "batch not started: a prerequisite is missing";
        return false;
    }
    if (count < 1)
        return false;

    // The list and the options stay as they are while the modal progress
    // window is open; the batch works on a copy of the options all the same.
    const ConversionOptions options = Options();
    std::vector<ListEntry *> entries;
    int done = 0;
    for (auto &entry : m_fileList) {
        entries.push_back(entry.get());
        if (entry->status == EntryStatus::Completed)
            ++done;
    }
    BatchProgress progress(link, count, done);
    // One question or message box at a time, whichever worker asks; the
    // answer "to all" of the replace question holds for the whole batch.
    std::mutex dialogue;
    ReplaceAll replaceAll = ReplaceAll::Ask;
    std::vector<char> existed(entries.size(), 0);
    // What the batch did, for the closing box; under `tallyLock`.
    std::mutex tallyLock;
    BatchTally tally;
    const auto count1 = [&](int BatchTally::*field) {
        std::lock_guard lock(tallyLock);
        ++(tally.*field);
    };

    // The row shows the new status at once; the entry itself is the
    // worker's until the batch ends.
    const auto show = [this](ListEntry *entry) {
        const EntryStatus status = entry->status;
        const QString failure = entry->failure;
        QMetaObject::invokeMethod(
            this, [this, entry, status, failure] { ShowEntryStatus(*entry, status, failure); }, Qt::QueuedConnection);
    };

    engine::ParallelConversions::Hooks hooks;
    hooks.prepare = [&](std::size_t index) -> std::optional<ConversionRequest> {
        ListEntry &entry = *entries[index];
        if (entry.status == EntryStatus::Completed)
            return std::nullopt;
        ConversionRequest request;
        request.source = entry.path;
        request.mayAsk = true;
        request.options = options;
        Result<void> prepared;
        {
            std::lock_guard lock(dialogue);
            if (stopped())
                return std::nullopt;
            prepared = engine.prepareOutputPath(request, replaceAll);
        }
        if (prepared)
            return request;
        // Declined: the existing PDF stays and the entry says so; the next
        // Convert asks again. Refused (in use, a folder that cannot be
        // written): the entry failed, and the log says why.
        const bool declined = prepared.error().kind == FailureKind::Declined;
        entry.status = declined ? EntryStatus::Skipped : EntryStatus::Failed;
        entry.failure = declined ? tr("%1 exists and was kept.").arg(request.output) : FailureReason(prepared.error());
        if (!declined)
            m_log.Write(ConversionLogLine(request.source, request.output, prepared));
        count1(declined ? &BatchTally::skipped : &BatchTally::failed);
        show(&entry);
        progress.Ended(index, true);
        return std::nullopt;
    };
    hooks.cost = [&](std::size_t index) { return std::uint64_t(QFileInfo(entries[index]->path).size()); };
    hooks.started = [&](std::size_t index, const ConversionRequest &request) {
        ListEntry &entry = *entries[index];
        existed[index] = QFileInfo::exists(request.output);
        entry.status = EntryStatus::Converting;
        show(&entry);
        progress.Started(index, entry.name);
    };
    hooks.finished = [&](std::size_t index, const ConversionRequest &request, const Result<void> &converted,
                         bool cut) {
        ListEntry &entry = *entries[index];
        if (cut) {
            // Stopped while this document was converted: it stays to be
            // converted again, and nothing half-written is left behind. A PDF
            // that was there before is the user's and stays.
            entry.status = EntryStatus::Ready;
            if (!existed[index] && !request.output.isEmpty())
                QFile::remove(request.output);
            show(&entry);
            progress.Ended(index, false);
            return;
        }
        count1(converted ? &BatchTally::converted : &BatchTally::failed);
        if (!converted) {
            qCInfo(lcUi) << request.source << "failed:" << converted.error().logText;
            std::lock_guard lock(dialogue);
            TellUser(converted.error());
        }
        entry.status = converted ? EntryStatus::Completed : EntryStatus::Failed;
        entry.failure = converted ? QString() : FailureReason(converted.error());
        m_log.Write(ConversionLogLine(request.source, request.output, converted, request.notes));
        show(&entry);
        progress.Ended(index, true);
    };

    engine::ParallelConversions::Steps steps;
    steps.startServer = engine.startServer;
    steps.convert = engine.convertDocument;
    steps.shutDownServer = engine.shutDownServer;
    engine::ParallelConversions run(workers, m_stopRequested, steps);
    {
        StopBatchOnSignals stopOnSignals(m_stopRequested);
        run.Run(entries.size(), hooks);
        if (const QString signal = StopBatchOnSignals::Signal(); !signal.isEmpty()) {
            qCInfo(lcUi) << "batch interrupted by" << signal;
            m_log.Write(QStringLiteral("The batch was interrupted by %1.").arg(signal));
        }
    }

    const bool completed = !stopped();
    qCInfo(lcUi) << (completed ? "batch completed" : "batch stopped");
    tally.stopped = !completed;
    m_lastBatch = tally;
    if (completed && options.bExplorer)
        engine.openFolder(options.strFolder);
    return completed;
}
