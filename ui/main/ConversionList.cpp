// The conversion list of the main window: entries, rows and the two count panes.
#include "ui/main/MainWindowBase.h"

#include "platform/Paths.h"
#include "support/ShellHelpers.h"
#include "ui/main/CommandIds.h"
#include "ui/main/StringTable.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QTableWidget>
#include <QUrl>

namespace {
// The file name: the text after the last separator, the whole path when there is none.
QString NameOf(const QString &path)
{
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QDir::separator()));
    return cut < 0 ? path : path.mid(cut + 1);
}

void AddFolderOnce(MainWindowBase &dialog, const QString &folder, bool recursive,
                   QSet<QString> &visited)
{
    // A folder linked back into its own tree would otherwise be walked forever.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);

    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            if (recursive)
                AddFolderOnce(dialog, path, recursive, visited);
        } else {
            dialog.AddFile(path);
        }
    }
}
} // namespace

bool MainWindowBase::IsPathInList(const QString &path) const
{
    for (const auto &entry : m_fileList) {
        if (platform::SamePath(entry->path, path))
            return true;
    }
    return false;
}

void MainWindowBase::AddFile(const QString &path)
{
    if (!IsDocumentFile(path) || IsPathInList(path))
        return;
    AppendEntry(path);
}

void MainWindowBase::AppendEntry(const QString &path)
{
    auto entry = std::make_unique<ListEntry>();
    entry->path = path;
    entry->name = NameOf(path);
    const QFileInfo info(path);
    if (info.exists())
        entry->sizeText = SizeText(static_cast<quint64>(info.size()));
    entry->status = EntryStatus::Ready;
    ListEntry *raw = entry.get();
    m_fileList.push_back(std::move(entry));
    raw->node = std::prev(m_fileList.end());
}

void MainWindowBase::AddFolder(const QString &folder, bool recursive)
{
    QSet<QString> visited;
    AddFolderOnce(*this, folder, recursive, visited);
}

void MainWindowBase::RefreshList()
{
    m_documentList->setRowCount(0);
    int index = 0;
    int completed = 0;
    for (auto &entry : m_fileList) {
        if (entry->status == EntryStatus::Completed)
            ++completed;
        InsertRow(*entry, index++);
    }
    if (m_panes[1]) {
        m_panes[1]->setText(tr("Files: %1").arg(index));
        m_panes[1]->repaint();
    }
    if (m_panes[2]) {
        m_panes[2]->setText(tr("%1 files converted successfully.").arg(completed));
        m_panes[2]->repaint();
    }
}

void MainWindowBase::InsertRow(ListEntry &entry, int index)
{
    m_documentList->insertRow(index);
    auto *name = new QTableWidgetItem(entry.name);
    // The row refers to its entry; removal finds the node through it.
    name->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&entry)));
    m_documentList->setItem(index, 0, name);
    m_documentList->setItem(index, 1, new QTableWidgetItem(entry.path));
    m_documentList->setItem(index, 2, new QTableWidgetItem(entry.sizeText));
    auto *status = new QTableWidgetItem(StatusCellText(entry.status, entry.failure));
    if (entry.status == EntryStatus::Failed)
        status->setToolTip(entry.failure);
    m_documentList->setItem(index, 3, status);
}

void MainWindowBase::ShowEntryStatus(const ListEntry &entry, EntryStatus status, const QString &failure)
{
    for (int row = 0; row < m_documentList->rowCount(); ++row) {
        QTableWidgetItem *name = m_documentList->item(row, 0);
        QTableWidgetItem *cell = m_documentList->item(row, 3);
        if (!name || !cell || name->data(Qt::UserRole).value<quintptr>() != reinterpret_cast<quintptr>(&entry))
            continue;
        cell->setText(StatusCellText(status, failure));
        cell->setToolTip(status == EntryStatus::Failed ? failure : QString());
        return;
    }
}

QString MainWindowBase::StatusCellText(EntryStatus status, const QString &failure)
{
    // The reason in the cell too: a user sees why without hovering.
    if (status == EntryStatus::Failed && !failure.isEmpty())
        return tr("Failed: %1").arg(failure);
    return StatusText(status);
}

QString MainWindowBase::StatusText(EntryStatus status)
{
    switch (status) {
    case EntryStatus::Ready:
        return tr("Ready");
    case EntryStatus::Converting:
        return tr("Converting");
    case EntryStatus::Completed:
        return tr("Completed");
    case EntryStatus::Failed:
        return tr("Failed");
    default:
        return QString();
    }
}

QString MainWindowBase::SizeText(quint64 size)
{
    constexpr quint64 kilo = 1024;
    constexpr quint64 mega = 1024 * 1024;
    // The quotient is taken in single precision before it is formatted.
    if (size > mega)
        return QString::asprintf("%.2fM", double(float(double(size) / double(mega))));
    const double kilos = double(float(double(size) / double(kilo)));
    if (size > kilo)
        return QString::asprintf("%.0fK", kilos);
    return QString::asprintf("%.2fK", kilos);
}

void MainWindowBase::RemoveSelected()
{
    // Rows stay until the refresh, so the indexes do not shift while entries go.
    const int rows = m_documentList->rowCount();
    QItemSelectionModel *selection = m_documentList->selectionModel();
    for (int row = 0; row < rows; ++row) {
        if (!selection->isRowSelected(row, QModelIndex()))
            continue;
        QTableWidgetItem *item = m_documentList->item(row, 0);
        if (!item)
            continue;
        auto *entry = reinterpret_cast<ListEntry *>(item->data(Qt::UserRole).value<quintptr>());
        if (entry)
            m_fileList.erase(entry->node);
        item->setData(Qt::UserRole, QVariant());
    }
    RefreshList();
}

void MainWindowBase::OnAddFiles()
{
    if (const std::optional<QStringList> picked = chooseFiles(this)) {
        for (const QString &path : *picked)
            AddFile(path);
    }
    RefreshList();
}

void MainWindowBase::OnAddFolder()
{
    const std::optional<QString> folder = chooseFolder(this);
    if (!folder)
        return;
    AddFolder(*folder, true);
    RefreshList();
}

void MainWindowBase::OnDropFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        // A dropped folder is not expanded; only documents are taken.
        if (QFileInfo(path).isDir() || !IsDocumentFile(path) || IsPathInList(path))
            continue;
        AppendEntry(path);
    }
    RefreshList();
}

void MainWindowBase::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindowBase::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    event->acceptProposedAction();
    OnDropFiles(paths);
}

QMenu *MainWindowBase::CreateListMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("listMenu"));
    const auto add = [this, menu](int id, const QString &text) {
        QAction *action = menu->addAction(text);
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    };
    add(cmd::MenuAddFile, tr("&Add File"));
    add(cmd::MenuRemoveFile, tr("&Remove File"));
    // No system menu can be extended here, so the About entry stands at the end.
    const QString about = StringTableText(textid::About);
    if (!about.isEmpty()) {
        menu->addSeparator();
        add(cmd::AboutBox, about);
    }
    return menu;
}

void MainWindowBase::OnListRightClick()
{
    QMenu *menu = CreateListMenu();
    // The menu goes once it has closed; a chosen command runs before that.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popup(QCursor::pos());
}

void MainWindowBase::SetupListColumns()
{
    const int w = width();
    const int h = height();
    m_documentList->setGeometry(4, 42, w - 4, h - 67);
    const QStringList titles = {tr("File Name"), tr("File Path"), tr("File Size"), tr("Status")};
    m_documentList->setColumnCount(4);
    m_documentList->setHorizontalHeaderLabels(titles);
    m_documentList->setColumnWidth(0, w / 6);
    m_documentList->setColumnWidth(1, w / 2);
    m_documentList->setColumnWidth(2, w / 6);
    m_documentList->setColumnWidth(3, w / 6 + 10);
}
