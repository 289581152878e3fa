// The Convert command: decides whether there is work and runs the batch
// behind the progress window.
#include "ui/main/MainWindowBase.h"
#include "ui/main/ProgressWindow.h"

#include "base/ProductNames.h"
#include "platform/Prompts.h"

#include <algorithm>
#include <utility>

namespace {
void Inform(const QString &text)
{
    platform::PromptRequest request;
    request.text = text;
    request.caption = QString::fromLatin1(names::kProduct);
    platform::prompts().show(request);
}
} // namespace

bool CallRunBatch(WorkerLink &link)
{
    auto *owner = static_cast<MainWindowBase *>(link.owner);
    return owner && owner->RunBatch(link);
}

QString MainWindowBase::BatchSummary(const BatchTally &tally)
{
    const QString counts = tr("%1 converted, %2 failed, %3 skipped.")
                               .arg(tally.converted)
                               .arg(tally.failed)
                               .arg(tally.skipped);
    if (!tally.stopped)
        return tr("Convert operation completed: %1").arg(counts);
    return tr("Convert operation stopped: %1 %2 not converted yet.").arg(counts).arg(tally.notConverted);
}

void MainWindowBase::OnConvert()
{
    // Everything not converted yet is converted: new entries, and those that
    // failed or were skipped before, so that Convert is also the retry.
    const bool anyToDo = std::any_of(m_fileList.begin(), m_fileList.end(),
                                     [](const auto &entry) { return entry->status != EntryStatus::Completed; });
    if (!anyToDo) {
        Inform(m_fileList.empty() ? tr("The list is empty: add Publisher documents first.")
                                  : tr("No convert operation needed: every document in the list is converted."));
        return;
    }
    ProgressResult result = ProgressResult::NotStarted;
    m_lastBatch = {};
    {
        m_batchRunning = true;
        ProgressWindow progress(this, static_cast<MainWindowBase *>(this));
        progress.onStopRequested = [this] { OnStopRequested(); };
        result = progress.Execute();
        // Leaving the scope waits for a worker that is still stopping.
    }
    m_batchRunning = false;
    // The rows and counts as the batch left them, whether it ended or was
    // stopped; then the box says what it did.
    RefreshList();
    if (result == ProgressResult::Cancelled)
        m_lastBatch.stopped = true;
    if (m_lastBatch.stopped) {
        // What a stop left: every document not converted, less those this
        // batch told as failed or skipped.
        const auto left = std::count_if(m_fileList.begin(), m_fileList.end(),
                                        [](const auto &entry) { return entry->status != EntryStatus::Completed; });
        m_lastBatch.notConverted = std::max(0, int(left) - m_lastBatch.failed - m_lastBatch.skipped);
    }
    if (result == ProgressResult::WorkSucceeded || m_lastBatch.stopped)
        Inform(BatchSummary(m_lastBatch));
    if (!m_handedOverLater.isEmpty())
        OnDropFiles(std::exchange(m_handedOverLater, {}));
}
