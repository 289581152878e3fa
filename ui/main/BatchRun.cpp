// The Convert command: decides whether there is work and runs the batch
// behind the progress window.
#include "ui/main/TBListGuiBaseDlg.h"
#include "ui/main/UPDialog.h"

#include "platform/Prompts.h"

#include <algorithm>

namespace {
void Inform(const QString &text)
{
    platform::PromptRequest request;
    request.text = text;
    request.caption = QStringLiteral("Tessaline");
    platform::prompts().show(request);
}
} // namespace

bool CallRunBatch(WorkerLink &link)
{
    auto *owner = static_cast<CTBListGuiBaseDlg *>(link.pOwner);
    return owner && owner->RunBatch(link);
}

void CTBListGuiBaseDlg::OnConvert()
{
    const bool anyReady = std::any_of(m_fileList.begin(), m_fileList.end(),
                                      [](const auto &entry) { return entry->nStatus == STATUS_READY; });
    if (!anyReady) {
        Inform(tr("No convert operation needed."));
        return;
    }
    CUPDialog progress(this, static_cast<CTBListGuiBaseDlg *>(this));
    progress.onStopRequested = [this] { OnStopRequested(); };
    if (progress.Execute() == 1) {
        RefreshList();
        Inform(tr("Convert operation completed."));
    }
    // Leaving the scope waits for a worker that is still stopping.
}
