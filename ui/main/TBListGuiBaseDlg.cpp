#include "ui/main/TBListGuiBaseDlg.h"

#include "platform/Prompts.h"
#include "support/ShellHelpers.h"
#include "support/widgets/AboutDlg.h"
#include "support/widgets/DialogUnits.h"
#include "support/widgets/FolderDialog.h"
#include "ui/main/CommandIds.h"
#include "ui/main/CommandLineRun.h"
#include "ui/main/StringTable.h"

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>


namespace {
// The template's size and its one control, in dialog units.
constexpr int templateWidth = 414;
constexpr int templateHeight = 262;
constexpr int listX = 7, listY = 65, listW = 353, listH = 85;

constexpr int toolBarHeight = 42;  // 40-pixel buttons and the border below them
constexpr int statusBarMinHeight = 23;
constexpr int imageSize = 16;
constexpr int imageCount = 65;

struct ToolSlot {
    int command;
    const char *text;
    int image;
};
constexpr ToolSlot toolSlots[] = {
    {cmd::AddFiles, QT_TRANSLATE_NOOP("CTBListGuiBaseDlg", "+ Files"), 44},
    {cmd::AddFolder, QT_TRANSLATE_NOOP("CTBListGuiBaseDlg", "+ Folder"), 49},
    {cmd::Convert, QT_TRANSLATE_NOOP("CTBListGuiBaseDlg", "Convert"), 24},
    {cmd::None, nullptr, -1},
    {cmd::Options, QT_TRANSLATE_NOOP("CTBListGuiBaseDlg", "Options"), 34},
    {cmd::Log, QT_TRANSLATE_NOOP("CTBListGuiBaseDlg", "Log"), 57},
    {cmd::None, nullptr, -1},
    {cmd::Help, QT_TRANSLATE_NOOP("CTBListGuiBaseDlg", "Help"), 5},
    {cmd::About, QT_TRANSLATE_NOOP("CTBListGuiBaseDlg", "About"), 61},
    {cmd::None, nullptr, -1},
    {cmd::Exit, QT_TRANSLATE_NOOP("CTBListGuiBaseDlg", "Exit"), 45},
};

bool IsEnterOrEscape(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}
} // namespace

CTBListGuiBaseDlg::CTBListGuiBaseDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("mainDialog"));
    setWindowTitle(QStringLiteral("ZoverurOzuz")); // replaced when the dialog initialises
    // No sizing border: the layout is computed once from the template.
    const DialogUnits du(font());
    setFixedSize(du.size(templateWidth, templateHeight));

    m_listCtrl = new QTableWidget(0, 4, this);
    m_listCtrl->setObjectName(QStringLiteral("listCtrl"));
    m_listCtrl->setGeometry(du.rect(listX, listY, listW, listH));
    m_listCtrl->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listCtrl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listCtrl->setSortingEnabled(false);
    m_listCtrl->verticalHeader()->hide();
    // Report rows as tall as a line of text, not the table's roomier default.
    m_listCtrl->verticalHeader()->setMinimumSectionSize(m_listCtrl->fontMetrics().height() + 4);
    m_listCtrl->verticalHeader()->setDefaultSectionSize(m_listCtrl->fontMetrics().height() + 4);
    m_listCtrl->horizontalHeader()->setSectionsClickable(false);
    m_listCtrl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_listCtrl->setWordWrap(false);
    m_listCtrl->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_listCtrl, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &) { OnListRightClick(); });

    m_hIcon.addFile(QStringLiteral(":/main/tessaline-16.png"));
    m_hIcon.addFile(QStringLiteral(":/main/tessaline-32.png"));
    m_hIcon.addFile(QStringLiteral(":/main/tessaline-48.png"));
    m_hIcon.addFile(QStringLiteral(":/main/tessaline-256.png"));

    chooseFiles = [](QWidget *owner) -> std::optional<QStringList> {
        QFileDialog dialog(owner);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilter(QObject::tr("Publisher Files (*.pub)"));
        dialog.setDefaultSuffix(QStringLiteral("pub"));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.selectedFiles();
    };
    chooseFolder = [](QWidget *owner) -> std::optional<QString> {
        CFolderDialog picker(owner);
        if (picker.DoModal() != 1)
            return std::nullopt;
        return picker.GetFolderPath();
    };

    // Enter and Escape never reach the dialog or its controls.
    qApp->installEventFilter(this);
}

CTBListGuiBaseDlg::~CTBListGuiBaseDlg() = default;

bool CTBListGuiBaseDlg::RunBatch(WorkerLink &)
{
    return true;
}

void CTBListGuiBaseDlg::ShowOptions() {}

void CTBListGuiBaseDlg::OnStopRequested() {}

bool CTBListGuiBaseDlg::OnInitDialog()
{
    if (m_initialised)
        return true;
    m_initialised = true;

    setWindowIcon(m_hIcon);

    // One strip of 16 x 16 images; magenta marks the transparent pixels.
    QPixmap strip(QStringLiteral(":/main/toolbar.png"));
    if (!strip.isNull())
        strip.setMask(strip.createMaskFromColor(QColor(255, 0, 255)));
    m_imageList.clear();
    for (int i = 0; i < imageCount; ++i)
        m_imageList.append(strip.isNull() ? QIcon()
                                          : QIcon(strip.copy(i * imageSize, 0, imageSize, imageSize)));

    CreateBars();
    m_panes[0]->setText(LoadString(res::StringNotice));

    m_log.SetPath(DailyLogPath());

    m_listCtrl->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listCtrl->setShowGrid(true);
    SetupListColumns();
    setWindowTitle(QStringLiteral("Tessaline"));
    setAcceptDrops(true);
    return true;
}

void CTBListGuiBaseDlg::CreateBars()
{
    const QRect client = rect();

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setSizeGripEnabled(false);
    const int paneStrings[3] = {res::StringNotice, res::StringFiles, res::StringConverted};
    for (int pane = 0; pane < 3; ++pane) {
        const QString text = LoadString(paneStrings[pane]);
        auto *label = new QLabel(text, m_statusBar);
        label->setObjectName(QStringLiteral("pane%1").arg(pane));
        label->setTextFormat(Qt::PlainText);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Each pane is as wide as its first text; the notice takes what is left.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 2 * label->frameWidth() + 4);
        m_statusBar->addWidget(label, pane == 0 ? 1 : 0);
        m_panes[pane] = label;
    }
    const int statusHeight = qMax(statusBarMinHeight, m_statusBar->sizeHint().height());

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(imageSize, imageSize));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setContentsMargins(0, 0, 0, 0);
    m_toolBar->layout()->setContentsMargins(0, 0, 0, 0);
    m_toolBar->setStyleSheet(QStringLiteral("QToolBar { border: none; border-bottom: 1px solid palette(mid); spacing: 1px; }"));
    for (const ToolSlot &slot : toolSlots) {
        if (slot.command == cmd::None) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction *action = m_toolBar->addAction(m_imageList.value(slot.image), tr(slot.text));
        action->setData(slot.command);
        action->setToolTip(LoadString(slot.command));
        QWidget *button = m_toolBar->widgetForAction(action);
        button->setObjectName(QStringLiteral("command%1").arg(slot.command));
        button->setMinimumSize(40, 40);
        button->setMaximumHeight(40);
        const int id = slot.command;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }

    // Move the template's controls below the toolbar and above the status bar;
    // the list view is placed once more by SetupListColumns.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child == m_toolBar || child == m_statusBar || child->isWindow())
            continue;
        QRect r = child->geometry();
        r.translate(0, toolBarHeight);
        r.setBottom(qMin(r.bottom(), client.bottom() - statusHeight));
        child->setGeometry(r);
    }
    m_toolBar->setGeometry(0, 0, client.width(), toolBarHeight);
    m_statusBar->setGeometry(0, client.height() - statusHeight, client.width(), statusHeight);
    m_toolBar->show();
    m_statusBar->show();
}

bool CTBListGuiBaseDlg::OnCommand(int id)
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
        m_log.OpenLogFolder();
        return true;
    case cmd::Help:
        ShowHelp();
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
        OnSysCommand(id);
        return true;
    default:
        return false;
    }
}

void CTBListGuiBaseDlg::OnSysCommand(int id)
{
    if ((id & 0xFFF0) == cmd::AboutBox)
        ShowAbout();
}

void CTBListGuiBaseDlg::ShowAbout()
{
    CAboutDlg about(this);
    about.exec();
}

bool CTBListGuiBaseDlg::AskExit()
{
    platform::PromptRequest request;
    request.text = tr("Do you want to exit?");
    request.caption = QStringLiteral("Tessaline");
    request.buttons = platform::PromptButtons::YesNo;
    return platform::prompts().show(request) != platform::PromptAnswer::No;
}

void CTBListGuiBaseDlg::OnOK()
{
    if (AskExit())
        done(QDialog::Accepted);
}

void CTBListGuiBaseDlg::showEvent(QShowEvent *event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}

void CTBListGuiBaseDlg::closeEvent(QCloseEvent *event)
{
    // The title bar's close box asks too; any answer but No closes as cancelled.
    if (AskExit())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

bool CTBListGuiBaseDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (IsEnterOrEscape(event) && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget == this || isAncestorOf(widget))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString CTBListGuiBaseDlg::paneText(int pane) const
{
    return pane >= 0 && pane < 3 && m_panes[pane] ? m_panes[pane]->text() : QString();
}

QToolButton *CTBListGuiBaseDlg::toolButton(int id) const
{
    return findChild<QToolButton *>(QStringLiteral("command%1").arg(id));
}

QList<QAction *> CTBListGuiBaseDlg::toolBarSlots() const
{
    return m_toolBar ? m_toolBar->actions() : QList<QAction *>();
}
