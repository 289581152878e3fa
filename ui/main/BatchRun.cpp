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

void MainWindowBase::OnConvert()
{
    const bool anyReady = std::any_of(m_fileList.begin(), m_fileList.end(),
                                      [](const auto &entry) { return entry->status == EntryStatus::Ready; });
    if (!anyReady) {
        Inform(tr("No convert operation needed."));
        return;
    }
    {
        m_batchRunning = true;
        ProgressWindow progress(this, static_cast<MainWindowBase *>(this));
        progress.onStopRequested = [this] { OnStopRequested(); };
        if (progress.Execute() == ProgressResult::WorkSucceeded) {
            RefreshList();
            Inform(tr("Convert operation completed."));
        }
        // Leaving the scope waits for a worker that is still stopping.
    }
    m_batchRunning = false;
    if (!m_handedOverLater.isEmpty())
        OnDropFiles(std::exchange(m_handedOverLater, {}));
}
