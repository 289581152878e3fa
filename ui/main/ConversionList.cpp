// The conversion list of the main window: entries, rows and the two count panes.
#include "ui/main/MainWindowBase.h"

#include "base/ProductNames.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "platform/Registry.h"
#include "support/ShellHelpers.h"
#include "ui/main/CommandIds.h"
#include "ui/main/StringTable.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QUrl>

namespace {
// The status column keeps the start of its text, which is the reason;
// the other columns lose the middle of a long name or path.
class StatusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideRight;
    }
};

// The value under the window's settings key that holds the start folder.
constexpr char lastFolderValue[] = "LastFolder";

// The file name: the text after the last separator, the whole path when there is none.
QString NameOf(const QString &path)
{
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QDir::separator()));
    return cut < 0 ? path : path.mid(cut + 1);
}

void AddFolderOnce(MainWindowBase &dialog, const QString &folder, bool recursive,
                   QSet<QString> &visited, QStringList &notAdded)
{
    // A folder linked back into its own tree would otherwise be walked forever.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);

    QStringList paths, undecodable;
    platform::ListFolder(folder, paths, undecodable);
    for (const QString &name : undecodable)
        if (IsDocumentFile(name))
            notAdded << QDir(folder).filePath(name);
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            if (recursive)
                AddFolderOnce(dialog, path, recursive, visited, notAdded);
        } else {
            dialog.AddFile(path);
        }
    }
}

// The bytes of the file a local URL names, and whether its path as text
// names the same bytes. A name that is not UTF-8 comes out of the URL as
// text naming another file.
bool UrlSurvivesAsText(const QUrl &url, QString *shown)
{
    const QByteArray raw = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    *shown = platform::EscapedBytes(raw);
    return !url.host().isEmpty() || QFile::encodeName(url.toLocalFile()) == raw;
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
    if (!IsDocumentFile(path))
        return;
    if (IsPathInList(path)) {
        m_alreadyListed << NameOf(path);
        return;
    }
    AppendEntry(path);
}

void MainWindowBase::AppendEntry(const QString &added)
{
    // The log and the batch name the document by its full path, whatever
    // folder a start with relative names ran in.
    const QString path = QFileInfo(added).isRelative() ? QFileInfo(added).absoluteFilePath() : added;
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
    QStringList notAdded;
    AddFolderOnce(*this, folder, recursive, visited, notAdded);
    TellNotAdded(notAdded);
}

void MainWindowBase::TellNotAdded(const QStringList &names)
{
    if (names.isEmpty())
        return;
    platform::PromptRequest request;
    request.text = tr("These documents were not added: their names are not text in this system's encoding (UTF-8), "
                      "so no path names them. Rename them to convert them.\n\n%1")
                       .arg(names.join(QLatin1Char('\n')));
    request.caption = QString::fromLatin1(names::kProduct);
    request.icon = platform::PromptIcon::Information;
    request.buttons = platform::PromptButtons::Ok;
    platform::prompts().show(request);
}

void MainWindowBase::RefreshList()
{
    m_documentList->setRowCount(0);
    int index = 0;
    int completed = 0, failed = 0, skipped = 0;
    for (auto &entry : m_fileList) {
        completed += entry->status == EntryStatus::Completed;
        failed += entry->status == EntryStatus::Failed;
        skipped += entry->status == EntryStatus::Skipped;
        InsertRow(*entry, index++);
    }
    if (m_panes[0]) {
        // Adding a listed document again adds nothing: the notice says so.
        if (m_alreadyListed.size() == 1)
            m_panes[0]->setText(tr("%1 is in the list already.").arg(m_alreadyListed.first()));
        else if (m_alreadyListed.size() > 1)
            m_panes[0]->setText(tr("%1 of the documents were in the list already.").arg(m_alreadyListed.size()));
        else
            m_panes[0]->setText(StringTableText(textid::Notice));
        m_panes[0]->setToolTip(m_panes[0]->text());
        m_alreadyListed.clear();
    }
    if (m_panes[1]) {
        m_panes[1]->setText(tr("Files: %1").arg(index));
        m_panes[1]->repaint();
    }
    if (m_panes[2]) {
        m_panes[2]->setText(CountText(completed, failed, skipped));
        m_panes[2]->repaint();
    }
}

QString MainWindowBase::CountText(int converted, int failed, int skipped)
{
    return tr("%1 converted, %2 failed, %3 skipped").arg(converted).arg(failed).arg(skipped);
}

void MainWindowBase::InsertRow(ListEntry &entry, int index)
{
    m_documentList->insertRow(index);
    auto *name = new QTableWidgetItem(entry.name);
    // The row refers to its entry; removal finds the node through it.
    name->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&entry)));
    // A long name is cut in the middle on screen; its tip shows it whole.
    name->setToolTip(entry.name);
    m_documentList->setItem(index, 0, name);
    auto *path = new QTableWidgetItem(entry.path);
    path->setToolTip(entry.path);
    m_documentList->setItem(index, 1, path);
    m_documentList->setItem(index, 2, new QTableWidgetItem(entry.sizeText));
    m_documentList->setItem(index, 3, new QTableWidgetItem);
    ShowEntryStatus(entry, entry.status, entry.failure);
}

void MainWindowBase::ShowEntryStatus(const ListEntry &entry, EntryStatus status, const QString &failure)
{
    for (int row = 0; row < m_documentList->rowCount(); ++row) {
        QTableWidgetItem *name = m_documentList->item(row, 0);
        QTableWidgetItem *cell = m_documentList->item(row, 3);
        if (!name || !cell || name->data(Qt::UserRole).value<quintptr>() != reinterpret_cast<quintptr>(&entry))
            continue;
        cell->setText(StatusCellText(status, failure, entry.path));
        const bool told = status == EntryStatus::Failed || status == EntryStatus::Skipped;
        cell->setToolTip(told ? failure : QString());
        // Failure stands out as much as success: in the style's colour for
        // what needs attention.
        if (status == EntryStatus::Failed)
            cell->setForeground(QColor(176, 0, 32));
        else
            cell->setData(Qt::ForegroundRole, QVariant());
        return;
    }
}

QString MainWindowBase::StatusCellText(EntryStatus status, const QString &failure, const QString &source)
{
    // The reason in the cell too, first: a user sees why without hovering.
    if (failure.isEmpty())
        return StatusText(status);
    if (status == EntryStatus::Failed)
        return tr("Failed: %1").arg(ReasonWithoutPath(failure, source));
    if (status == EntryStatus::Skipped)
        return tr("Skipped: %1").arg(ReasonWithoutPath(failure, source));
    return StatusText(status);
}

QString MainWindowBase::ReasonWithoutPath(const QString &reason, const QString &source)
{
    if (source.isEmpty())
        return reason;
    const QString name = NameOf(source);
    // "Cannot open "<path>": <why>": the why is the reason.
    const QString quoted = QLatin1Char('"') + source + QStringLiteral("\": ");
    const qsizetype at = reason.indexOf(quoted);
    if (at >= 0 && at + quoted.size() < reason.size()) {
        QString why = reason.mid(at + quoted.size());
        why[0] = why[0].toUpper();
        return why;
    }
    // Elsewhere the name is enough: the row shows the path.
    QString shorter = reason;
    shorter.replace(source, name);
    const QString folder = source.left(source.size() - name.size());
    if (folder.size() > 1)
        shorter.replace(folder, QString());
    return shorter;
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
    case EntryStatus::Skipped:
        return tr("Skipped");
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
        if (!picked->isEmpty())
            RememberFolder(QFileInfo(picked->first()).absolutePath());
    }
    RefreshList();
}

void MainWindowBase::OnAddFolder()
{
    const std::optional<QString> folder = chooseFolder(this);
    if (!folder)
        return;
    RememberFolder(*folder);
    AddFolder(*folder, true);
    RefreshList();
}

QString MainWindowBase::StartFolder() const
{
    const std::optional<platform::RegValue> stored = platform::registry().read(
        platform::RegRoot::CurrentUser, QString::fromLatin1(names::kWindowStateKey), QString::fromLatin1(lastFolderValue));
    if (stored && stored->type == platform::RegType::Text && QFileInfo(stored->text).isDir())
        return stored->text;
    const QString documents = SpecialFolderPath(SpecialFolder::Documents);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void MainWindowBase::RememberFolder(const QString &folder)
{
    if (folder.isEmpty())
        return;
    // A store that cannot be written costs only the convenience.
    platform::registry().write(platform::RegRoot::CurrentUser, QString::fromLatin1(names::kWindowStateKey),
                               QString::fromLatin1(lastFolderValue),
                               platform::RegValue::fromText(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())));
}

void MainWindowBase::OnDropFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        // A dropped folder is not expanded; only documents are taken.
        if (!QFileInfo(path).isDir())
            AddFile(path);
    }
    RefreshList();
}

void MainWindowBase::OnFilesHandedOver(const QStringList &paths)
{
    if (m_batchRunning)
        m_handedOverLater += paths;
    else if (!paths.isEmpty())
        OnDropFiles(paths);
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void MainWindowBase::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindowBase::dropEvent(QDropEvent *event)
{
    QStringList paths, notAdded;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        QString shown;
        if (UrlSurvivesAsText(url, &shown))
            paths.append(url.toLocalFile());
        else if (IsDocumentFile(shown))
            notAdded << shown;
    }
    event->acceptProposedAction();
    OnDropFiles(paths);
    TellNotAdded(notAdded);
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
    const QStringList titles = {tr("File Name"), tr("File Path"), tr("File Size"), tr("Status")};
    m_documentList->setColumnCount(4);
    m_documentList->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < titles.size(); ++c)
        m_documentList->horizontalHeaderItem(c)->setData(Qt::AccessibleTextRole, titles[c]);
    // A long name loses its middle, so that its start and its ".pub" stay
    // in sight; the whole name is the cell's tip.
    m_documentList->setTextElideMode(Qt::ElideMiddle);
    m_documentList->setItemDelegateForColumn(3, new StatusDelegate(m_documentList));
    // The path takes whatever the other columns leave, so the columns fill
    // the list exactly and an empty list needs no horizontal scroll bar;
    // the others keep their widths as the user drags them.
    QHeaderView *header = m_documentList->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    m_documentList->setColumnWidth(0, w / 5);
    m_documentList->setColumnWidth(2, w / 10);
    m_documentList->setColumnWidth(3, w / 3);
    // A title never gets less than its text.
    for (int c : {0, 2, 3})
        m_documentList->setColumnWidth(c, qMax(m_documentList->columnWidth(c), header->sectionSizeHint(c)));
    header->setMinimumSectionSize(qMin(header->sectionSizeHint(1), header->sectionSizeHint(2)));
}
