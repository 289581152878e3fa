// The batch worker of the main window: every entry that is not completed,
// one after another, on the progress window's thread.
#include "ui/main/MainWindow.h"

#include "options/ConversionOptions.h"
#include "support/LogFile.h"
#include "ui/main/ConversionDialogue.h"
#include "ui/main/ProgressWindow.h"
#include "ui/main/UiLog.h"

#include <QFile>
#include <QFileInfo>

bool MainWindow::RunBatch(WorkerLink &link)
{
    // A stop requested before this point is kept: the window sets the link's
    // flag first and ours second.
    m_stopRequested = false;
    if (link.stopRequested)
        m_stopRequested = true;
    const auto stopped = [&] { return link.stopRequested.load() || m_stopRequested.load(); };

    const int count = int(m_fileList.size());
    qCInfo(lcUi) << "batch of" << count << "documents";
    if (!engine.checkPrerequisites(*this)) {
        qCInfo(lcUi) << "batch not started: a prerequisite is missing";
        return false;
    }
    if (count < 1) {
        engine.shutDownServer(*this);
        return false;
    }

    int i = 0;
    for (auto &entry : m_fileList) {
        if (stopped())
            break;
        const QString text = QStringLiteral("Current Converting ..%1").arg(entry->name).left(127);
        if (link.WindowExists() && !link.stopRequested)
            link.Send(ProgressMessage::SetProgress, (i + 1) * 100 / count);
        if (link.WindowExists() && !link.stopRequested)
            link.Send(ProgressMessage::SetText, 0, text);
        ++i;
        if (entry->status == EntryStatus::Completed)
            continue;

        const QString source = entry->path;
        QString output;
        if (!engine.prepareOutputPath(output, source))
            continue;
        if (stopped())
            break;
        const bool existed = QFileInfo::exists(output);
        const Result<void> converted = engine.convertDocument(source, output, *this);
        if (!converted && stopped()) {
            // Cancelled while this document was converted: it stays to be
            // converted again, and nothing half-written is left behind. A PDF
            // that was there before is the user's and stays.
            entry->status = EntryStatus::Ready;
            if (!existed && !output.isEmpty())
                QFile::remove(output);
            break;
        }
        if (!converted) {
            qCInfo(lcUi) << source << "failed:" << converted.error().logText;
            TellUser(converted.error());
        }
        if (converted) {
            entry->status = EntryStatus::Completed;
            m_log.Write(QStringLiteral("%1 was converted into %2 successfully").arg(source, output));
        } else {
            entry->status = EntryStatus::Failed;
            m_log.Write(QStringLiteral("%1 was converted into %2, failed").arg(source, output));
        }
    }

    const bool completed = !stopped();
    qCInfo(lcUi) << (completed ? "batch completed" : "batch stopped");
    if (completed && Options().bExplorer)
        engine.openFolder(Options().strFolder);
    engine.shutDownServer(*this);
    return completed;
}
