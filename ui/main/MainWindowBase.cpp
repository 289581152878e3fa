#include "ui/main/MainWindowBase.h"

#include "base/ProductNames.h"
#include "platform/Prompts.h"
#include "platform/SystemPaths.h"
#include "support/ShellHelpers.h"
#include "ghostscript/GhostscriptLibrary.h"
#include "support/widgets/AboutDialog.h"
#include "support/widgets/DialogUnits.h"
#include "support/widgets/FolderPicker.h"
#include "support/widgets/HelpViewer.h"
#include "support/widgets/ElidingLabel.h"
#include "ui/main/CommandIds.h"
#include "ui/main/CommandLineRun.h"
#include "ui/main/LogFolderBox.h"
#include "ui/main/StringTable.h"

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>


namespace {
// The template's size in dialog units: where the window starts when the
// screen has room for it.
constexpr int templateWidth = 414;
constexpr int templateHeight = 262;

// The images of the strip, and the size the toolbar shows them at: large
// enough to tell apart at a glance.
constexpr int imageSize = 16;
constexpr int imageCount = 65;
constexpr int shownImageSize = 24;

struct ToolSlot {
    int command;
    const char *text;
    int image;
    // What a screen reader says: the text reads badly with its "+".
    const char *spoken;
    // The key of the command; About is in the list's menu (the Menu key).
    const char *keys;
};
constexpr ToolSlot toolSlots[] = {
    {cmd::AddFiles, QT_TRANSLATE_NOOP("MainWindowBase", "+ Files"), 44, QT_TRANSLATE_NOOP("MainWindowBase", "Add Files"), "Ctrl+O"},
    {cmd::AddFolder, QT_TRANSLATE_NOOP("MainWindowBase", "+ Folder"), 49, QT_TRANSLATE_NOOP("MainWindowBase", "Add Folder"), "Ctrl+Shift+O"},
    {cmd::Convert, QT_TRANSLATE_NOOP("MainWindowBase", "Convert"), 24, nullptr, "Ctrl+R"},
    {cmd::None, nullptr, -1, nullptr, nullptr},
    {cmd::Options, QT_TRANSLATE_NOOP("MainWindowBase", "Options"), 34, nullptr, "Ctrl+,"},
    {cmd::Log, QT_TRANSLATE_NOOP("MainWindowBase", "Log"), 57, nullptr, "Ctrl+L"},
    {cmd::None, nullptr, -1, nullptr, nullptr},
    {cmd::Help, QT_TRANSLATE_NOOP("MainWindowBase", "Help"), 5, nullptr, "F1"},
    {cmd::About, QT_TRANSLATE_NOOP("MainWindowBase", "About"), 61, nullptr, nullptr},
    {cmd::None, nullptr, -1, nullptr, nullptr},
    {cmd::Exit, QT_TRANSLATE_NOOP("MainWindowBase", "Exit"), 45, nullptr, "Ctrl+Q"},
};

bool IsEnterOrEscape(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}
} // namespace

MainWindowBase::MainWindowBase(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("mainDialog"));
    setWindowTitle(QStringLiteral("ZoverurOzuz")); // replaced when the dialog initialises

    m_documentList = new QTableWidget(0, 4, this);
    m_documentList->setObjectName(QStringLiteral("documentList"));
    m_documentList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_documentList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_documentList->setSortingEnabled(false);
    m_documentList->verticalHeader()->hide();
    // Report rows as tall as a line of text, not the table's roomier default.
    m_documentList->verticalHeader()->setMinimumSectionSize(m_documentList->fontMetrics().height() + 4);
    m_documentList->verticalHeader()->setDefaultSectionSize(m_documentList->fontMetrics().height() + 4);
    m_documentList->horizontalHeader()->setSectionsClickable(false);
    m_documentList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_documentList->setWordWrap(false);
    m_documentList->setAccessibleName(tr("Documents to convert"));
    // Delete removes the selected rows, as the list's menu does.
    auto *remove = new QShortcut(QKeySequence::Delete, m_documentList, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] { OnCommand(cmd::MenuRemoveFile); });
    m_documentList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_documentList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &) { OnListRightClick(); });

    m_windowIcon.addFile(QStringLiteral(":/main/tessaline-16.png"));
    m_windowIcon.addFile(QStringLiteral(":/main/tessaline-32.png"));
    m_windowIcon.addFile(QStringLiteral(":/main/tessaline-48.png"));
    m_windowIcon.addFile(QStringLiteral(":/main/tessaline-256.png"));

    chooseFiles = [this](QWidget *owner) -> std::optional<QStringList> {
        QFileDialog dialog(owner);
        dialog.setObjectName(QStringLiteral("addFilesDialog"));
        dialog.setDirectory(StartFolder());
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilter(tr("Publisher Files (*.pub)"));
        dialog.setDefaultSuffix(QStringLiteral("pub"));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.selectedFiles();
    };
    chooseFolder = [this](QWidget *owner) -> std::optional<QString> {
        FolderPicker picker(owner);
        picker.initialFolder = StartFolder();
        if (!picker.pick())
            return std::nullopt;
        return picker.folderPath();
    };

    openLogFolder = [](const QString &folder) { return platform::openWithDesktop(folder, true); };

    // Enter and Escape never reach the dialog or its controls.
    qApp->installEventFilter(this);
}

MainWindowBase::~MainWindowBase()
{
    if (m_logOpener.joinable())
        m_logOpener.join();
}

void MainWindowBase::OnOpenLog()
{
    const QString folder = m_log.LogFolder();
    if (folder.isEmpty())
        return;
    if (m_logOpener.joinable())
        m_logOpener.join();
    m_logOpener = std::thread([this, folder, open = openLogFolder] {
        if (open && open(folder))
            return;
        // Back on the interface thread; the destructor waits for this thread,
        // so the window is still there when the call is queued.
        QMetaObject::invokeMethod(this, [this, folder] { ShowLogFolderBox(this, folder); }, Qt::QueuedConnection);
    });
}

bool MainWindowBase::RunBatch(WorkerLink &)
{
    return true;
}

void MainWindowBase::ShowOptions() {}

void MainWindowBase::OnStopRequested() {}

bool MainWindowBase::initialise()
{
    if (m_initialised)
        return true;
    m_initialised = true;

    setWindowIcon(m_windowIcon);

    // One strip of 16 x 16 images, where magenta marks the transparent
    // pixels; the same images at 32 and 48 pixels serve the larger buttons
    // and screens of more dots per inch.
    QPixmap strip(QStringLiteral(":/main/toolbar.png"));
    if (!strip.isNull())
        strip.setMask(strip.createMaskFromColor(QColor(255, 0, 255)));
    const QPixmap strips[] = {QPixmap(QStringLiteral(":/main/toolbar-32.png")),
                              QPixmap(QStringLiteral(":/main/toolbar-48.png"))};
    m_toolbarImages.clear();
    for (int i = 0; i < imageCount; ++i) {
        QIcon icon;
        if (!strip.isNull())
            icon.addPixmap(strip.copy(i * imageSize, 0, imageSize, imageSize));
        for (const QPixmap &large : strips) {
            const int side = large.height();
            if (!large.isNull() && large.width() >= (i + 1) * side)
                icon.addPixmap(large.copy(i * side, 0, side, side));
        }
        m_toolbarImages.append(icon);
    }

    CreateBars();
    m_panes[0]->setText(StringTableText(textid::Notice));

    m_log.SetPath(DailyLogPath());

    m_documentList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_documentList->setShowGrid(true);
    SetupListColumns();
    // The panes show their counts from the start.
    RefreshList();
    setWindowTitle(QString::fromLatin1(names::kProduct));
    setAcceptDrops(true);
    return true;
}

void MainWindowBase::CreateBars()
{
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setSizeGripEnabled(true);
    for (int pane = 0; pane < 3; ++pane) {
        // The notice takes what the counts leave, and is cut short with
        // "…" on a narrow window (its tip has it whole); the counts are
        // always shown whole.
        QLabel *label = pane == 0 ? new ElidingLabel(m_statusBar) : new QLabel(m_statusBar);
        label->setObjectName(QStringLiteral("pane%1").arg(pane));
        label->setTextFormat(Qt::PlainText);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_statusBar->addWidget(label, pane == 0 ? 1 : 0);
        m_panes[pane] = label;
    }

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(shownImageSize, shownImageSize));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setContentsMargins(0, 0, 0, 0);
    m_toolBar->layout()->setContentsMargins(0, 0, 0, 0);
    m_toolBar->setStyleSheet(QStringLiteral("QToolBar { border: none; border-bottom: 1px solid palette(mid); spacing: 1px; }"));
    for (const ToolSlot &slot : toolSlots) {
        if (slot.command == cmd::None) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction *action = m_toolBar->addAction(m_toolbarImages.value(slot.image), tr(slot.text));
        action->setData(slot.command);
        action->setToolTip(StringTableText(slot.command));
        if (slot.keys)
            action->setShortcut(QKeySequence(QString::fromLatin1(slot.keys)));
        QWidget *button = m_toolBar->widgetForAction(action);
        button->setObjectName(QStringLiteral("command%1").arg(slot.command));
        button->setAccessibleName(tr(slot.spoken ? slot.spoken : slot.text));
        button->setAccessibleDescription(StringTableText(slot.command));
        // At least the template's 40-pixel square; taller when the font needs it.
        button->setMinimumSize(40, 40);
        const int id = slot.command;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }

    // The toolbar across the top, the list below it, the status bar at the
    // bottom; the list takes whatever the window grows by.
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    auto *list = new QHBoxLayout;
    list->setContentsMargins(4, 0, 0, 0);
    list->addWidget(m_documentList);
    layout->addLayout(list, 1);
    layout->addWidget(m_statusBar);
    setLayout(layout);
    // The toolbar never hides a command for want of room.
    m_toolBar->setMinimumWidth(m_toolBar->sizeHint().width());
    // The list gives way first when the screen is small; its titles stay readable.
    int titles = 2 * m_documentList->frameWidth();
    for (int c = 0; c < m_documentList->columnCount(); ++c)
        titles += m_documentList->horizontalHeader()->sectionSizeHint(c);
    m_documentList->setMinimumSize(titles, m_documentList->verticalHeader()->defaultSectionSize() * 3);
    // The template's size where the screen has room for it, less where it has not.
    const DialogUnits du(font());
    QSize start = du.size(templateWidth, templateHeight).expandedTo(minimumSizeHint());
    if (const QScreen *screen = this->screen())
        start = start.boundedTo(screen->availableGeometry().size() * 9 / 10).expandedTo(minimumSizeHint());
    resize(start);
}

bool MainWindowBase::OnCommand(int id)
{
    switch (id) {
    case cmd::AddFiles:
    case cmd::MenuAddFile:
        OnAddFiles();
        return true;
    case cmd::AddFolder:
        OnAddFolder();
        return true;
    case cmd::Convert:
        OnConvert();
        return true;
    case cmd::Options:
        ShowOptions();
        return true;
    case cmd::Log:
        OnOpenLog();
        return true;
    case cmd::Help:
        helpOpener().Open(this);
        return true;
    case cmd::About:
        ShowAbout();
        return true;
    case cmd::Exit:
        OnOK();
        return true;
    case cmd::MenuRemoveFile:
        RemoveSelected();
        return true;
    case cmd::AboutBox:
        ShowAbout();
        return true;
    default:
        return false;
    }
}

QStringList MainWindowBase::PartVersions()
{
    QStringList parts;
    GhostscriptLibrary ghostscript;
    if (ghostscript.load().ok()) {
        const QString version = ghostscript.versionText();
        if (!version.isEmpty())
            parts << version;
    }
    if (const QString mspub = QStringLiteral(TESSALINE_LIBMSPUB_VERSION); !mspub.isEmpty())
        parts << QStringLiteral("libmspub %1").arg(mspub);
    return parts;
}

void MainWindowBase::ShowAbout()
{
    AboutDialog about(this);
    // What a bug report needs besides our own version; Qt's is added by the box.
    about.SetVersions(PartVersions());
    about.exec();
}

bool MainWindowBase::AskExit()
{
    platform::PromptRequest request;
    request.text = tr("Do you want to exit?");
    request.caption = QString::fromLatin1(names::kProduct);
    request.buttons = platform::PromptButtons::YesNo;
    return platform::prompts().show(request) != platform::PromptAnswer::No;
}

void MainWindowBase::OnOK()
{
    if (AskExit())
        done(QDialog::Accepted);
}

void MainWindowBase::showEvent(QShowEvent *event)
{
    initialise();
    QDialog::showEvent(event);
}

void MainWindowBase::closeEvent(QCloseEvent *event)
{
    // The title bar's close box asks too; any answer but No closes as cancelled.
    if (AskExit())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

bool MainWindowBase::eventFilter(QObject *watched, QEvent *event)
{
    if (IsEnterOrEscape(event) && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget == this || isAncestorOf(widget))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString MainWindowBase::paneText(int pane) const
{
    return pane >= 0 && pane < 3 && m_panes[pane] ? m_panes[pane]->text() : QString();
}

QToolButton *MainWindowBase::toolButton(int id) const
{
    return findChild<QToolButton *>(QStringLiteral("command%1").arg(id));
}

QList<QAction *> MainWindowBase::toolBarSlots() const
{
    return m_toolBar ? m_toolBar->actions() : QList<QAction *>();
}
