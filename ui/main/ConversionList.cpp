// The conversion list of the main window: entries, rows and the two count panes.
#include "ui/main/TBListGuiBaseDlg.h"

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

void AddFolderOnce(CTBListGuiBaseDlg &dialog, const QString &folder, bool recursive,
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

bool CTBListGuiBaseDlg::IsPathInList(const QString &path) const
{
    for (const auto &entry : m_fileList) {
        if (platform::SamePath(entry->strPath, path))
            return true;
    }
    return false;
}

void CTBListGuiBaseDlg::AddFile(const QString &path)
{
    if (!IsDocumentFile(path) || IsPathInList(path))
        return;
    AppendEntry(path);
}

void CTBListGuiBaseDlg::AppendEntry(const QString &path)
{
    auto entry = std::make_unique<ListParams>();
    entry->strPath = path;
    entry->strName = NameOf(path);
    const QFileInfo info(path);
    if (info.exists())
        entry->strSize = SizeText(static_cast<quint64>(info.size()));
    entry->nStatus = STATUS_READY;
    ListParams *raw = entry.get();
    m_fileList.push_back(std::move(entry));
    raw->posNode = std::prev(m_fileList.end());
}

void CTBListGuiBaseDlg::AddFolder(const QString &folder, bool recursive)
{
    QSet<QString> visited;
    AddFolderOnce(*this, folder, recursive, visited);
}

void CTBListGuiBaseDlg::RefreshList()
{
    m_listCtrl->setRowCount(0);
    int index = 0;
    int completed = 0;
    for (auto &entry : m_fileList) {
        if (entry->nStatus == STATUS_COMPLETED)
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

void CTBListGuiBaseDlg::InsertRow(ListParams &entry, int index)
{
    m_listCtrl->insertRow(index);
    auto *name = new QTableWidgetItem(entry.strName);
    // The row refers to its entry; removal finds the node through it.
    name->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&entry)));
    m_listCtrl->setItem(index, 0, name);
    m_listCtrl->setItem(index, 1, new QTableWidgetItem(entry.strPath));
    m_listCtrl->setItem(index, 2, new QTableWidgetItem(entry.strSize));
    m_listCtrl->setItem(index, 3, new QTableWidgetItem(StatusText(entry.nStatus)));
}

QString CTBListGuiBaseDlg::StatusText(int status)
{
    switch (status) {
    case STATUS_READY:
        return tr("Ready");
    case STATUS_CONVERTING:
        return tr("Converting");
    case STATUS_COMPLETED:
        return tr("Completed");
    case STATUS_FAILED:
        return tr("Failed");
    default:
        return QString();
    }
}

QString CTBListGuiBaseDlg::SizeText(quint64 size)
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

void CTBListGuiBaseDlg::RemoveSelected()
{
    // Rows stay until the refresh, so the indexes do not shift while entries go.
    const int rows = m_listCtrl->rowCount();
    QItemSelectionModel *selection = m_listCtrl->selectionModel();
    for (int row = 0; row < rows; ++row) {
        if (!selection->isRowSelected(row, QModelIndex()))
            continue;
        QTableWidgetItem *item = m_listCtrl->item(row, 0);
        if (!item)
            continue;
        auto *entry = reinterpret_cast<ListParams *>(item->data(Qt::UserRole).value<quintptr>());
        if (entry)
            m_fileList.erase(entry->posNode);
        item->setData(Qt::UserRole, QVariant());
    }
    RefreshList();
}

void CTBListGuiBaseDlg::OnAddFiles()
{
    if (const std::optional<QStringList> picked = chooseFiles(this)) {
        for (const QString &path : *picked)
            AddFile(path);
    }
    RefreshList();
}

void CTBListGuiBaseDlg::OnAddFolder()
{
    const std::optional<QString> folder = chooseFolder(this);
    if (!folder)
        return;
    AddFolder(*folder, true);
    RefreshList();
}

void CTBListGuiBaseDlg::OnDropFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        // A dropped folder is not expanded; only documents are taken.
        if (QFileInfo(path).isDir() || !IsDocumentFile(path) || IsPathInList(path))
            continue;
        AppendEntry(path);
    }
    RefreshList();
}

void CTBListGuiBaseDlg::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CTBListGuiBaseDlg::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    event->acceptProposedAction();
    OnDropFiles(paths);
}

QMenu *CTBListGuiBaseDlg::CreateListMenu()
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
    const QString about = LoadString(res::StringAbout);
    if (!about.isEmpty()) {
        menu->addSeparator();
        add(cmd::AboutBox, about);
    }
    return menu;
}

void CTBListGuiBaseDlg::OnListRightClick()
{
    QMenu *menu = CreateListMenu();
    // The menu goes once it has closed; a chosen command runs before that.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popup(QCursor::pos());
}

void CTBListGuiBaseDlg::SetupListColumns()
{
    const int w = width();
    const int h = height();
    m_listCtrl->setGeometry(4, 42, w - 4, h - 67);
    const QStringList titles = {tr("File Name"), tr("File Path"), tr("File Size"), tr("Status")};
    m_listCtrl->setColumnCount(4);
    m_listCtrl->setHorizontalHeaderLabels(titles);
    m_listCtrl->setColumnWidth(0, w / 6);
    m_listCtrl->setColumnWidth(1, w / 2);
    m_listCtrl->setColumnWidth(2, w / 6);
    m_listCtrl->setColumnWidth(3, w / 6 + 10);
}
