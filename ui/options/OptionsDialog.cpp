#include "ui/options/OptionsDialog.h"

#include "base/ProductNames.h"
#include "options/ConversionOptions.h"
#include "platform/Prompts.h"
#include "support/widgets/DialogUnits.h"
#include "ui/options/ColorsPage.h"
#include "ui/options/CompressionPage.h"
#include "ui/options/FontsPage.h"
#include "ui/options/OutputPage.h"
#include "ui/options/PdfFormatPage.h"
#include "ui/options/SecurityPage.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {

// Index of the item's page in the dialog's page array.
constexpr int pageRole = Qt::UserRole;

} // namespace

OptionsDialog::OptionsDialog(QWidget *parent) : QDialog(parent), m_options(Options())
{
    setObjectName(QStringLiteral("optionsDialog"));
    setWindowTitle(tr("PDF Options"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(QApplication::font());
    const DialogUnits du(font());

    auto *treeFrame = new QGroupBox(tr("Options"), this);
    treeFrame->setObjectName(QStringLiteral("treeFrame"));
    m_pageFrame = new QGroupBox(this);
    m_pageFrame->setObjectName(QStringLiteral("pageFrame"));
    m_tree = new QTreeWidget(treeFrame);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setRootIsDecorated(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setDragEnabled(false);
    m_tree->setFocusPolicy(Qt::StrongFocus);
    // The tree is as wide as its template or its longest entry; the page
    // takes the rest.
    m_tree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_tree->setAccessibleName(tr("Option pages"));
    auto *treeLayout = new QVBoxLayout(treeFrame);
    treeLayout->addWidget(m_tree);

    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setAutoDefault(false);
    m_setDefault = new QPushButton(tr("Set Default"), this);
    m_setDefault->setObjectName(QStringLiteral("setDefault"));
    m_setDefault->setAutoDefault(false);
    for (QPushButton *button : {m_ok, m_cancel, m_setDefault})
        button->setMinimumWidth(du.x(50));

    // The pages in the order they are created, exchanged and validated.
    m_output = new OutputPage(this);
    m_security = new SecurityPage(this);
    m_format = new PdfFormatPage(this);
    m_fonts = new FontsPage(this);
    m_compress = new CompressionPage(this);
    m_colors = new ColorsPage(this);
    m_pages = {m_output, m_security, m_format, m_fonts, m_compress, m_colors};
    // One page shows at a time in the frame, which is as large as the
    // largest page needs where the screen has room, and scrolls where it has not.
    auto *scroll = new QScrollArea(m_pageFrame);
    scroll->setObjectName(QStringLiteral("pageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Tab goes from control to control; the area follows the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *stackHolder = new QWidget;
    stackHolder->setObjectName(QStringLiteral("pages"));
    m_pageStack = new QStackedLayout(stackHolder);
    auto *frameLayout = new QVBoxLayout(m_pageFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(scroll);
    for (OptionsPage *page : m_pages) {
        // Filled before any layout measures them, so the frame is as wide
        // as the longest entry of any page's list.
        page->fillLists();
        m_pageStack->addWidget(page);
    }
    scroll->setWidget(stackHolder);
    m_pageScroll = scroll;

    auto *frames = new QHBoxLayout;
    frames->addWidget(treeFrame);
    frames->addWidget(m_pageFrame, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_setDefault);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(du.x(5), du.y(2), du.x(5), du.y(5));
    layout->addLayout(frames, 1);
    layout->addLayout(buttons);
    setLayout(layout);

    QTreeWidgetItem *general = addItem(nullptr, tr("General"), m_output);
    addItem(general, tr("Output"), m_output);
    general->setExpanded(true);
    QTreeWidgetItem *format = addItem(nullptr, tr("PDF format"), m_format);
    addItem(format, tr("General"), m_format);
    addItem(format, tr("Compress"), m_compress);
    addItem(format, tr("Colors"), m_colors);
    addItem(format, tr("Fonts"), m_fonts);
    addItem(format, tr("Security"), m_security);
    format->setExpanded(true);
    m_tree->resizeColumnToContents(0);
    m_tree->setFixedWidth(qMax(du.x(83), m_tree->columnWidth(0) + 2 * m_tree->frameWidth() + du.x(4)));

    // The stack hides the page that was showing when it shows the next.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &OptionsDialog::OnSelChanged);
    connect(m_ok, &QPushButton::clicked, this, &OptionsDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &OptionsDialog::reject);
    connect(m_setDefault, &QPushButton::clicked, this, &OptionsDialog::OnSetDefault);
}

void OptionsDialog::showEvent(QShowEvent *event)
{
    // The options are read when the window first appears, as late as possible.
    if (!m_initialised) {
        m_initialised = true;
        initialise();
        // Every page whole without scrolling, where the screen has room;
        // where it has too little height, room for the scroll bar beside
        // the page, so that it never scrolls sideways as well.
        // As large as the largest page, so that switching pages moves nothing.
        QSize pages;
        for (const OptionsPage *page : m_pages)
            pages = pages.expandedTo(page->sizeHint());
        QSize whole = size() + (pages - m_pageScroll->viewport()->size()).expandedTo(QSize(0, 0));
        if (const QScreen *screen = this->screen()) {
            const QSize room = screen->availableGeometry().size() * 9 / 10;
            if (whole.height() > room.height())
                whole.rwidth() += m_pageScroll->verticalScrollBar()->sizeHint().width();
            whole = whole.boundedTo(room);
        }
        resize(whole.expandedTo(minimumSizeHint()));
    }
    QDialog::showEvent(event);
}

void OptionsDialog::initialise()
{
    ExchangeOptions(false);

    m_pageStack->setCurrentWidget(m_output);

    pagesReady = true;
    m_tree->setFocus(Qt::OtherFocusReason);
    // The tree selects its first item when it gets the focus with none.
    if (QTreeWidgetItem *current = m_tree->currentItem())
        OnSelChanged(current);
    else
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

QTreeWidgetItem *OptionsDialog::addItem(QTreeWidgetItem *parent, const QString &text, OptionsPage *page)
{
    auto *item = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(m_tree, {text});
    item->setData(0, pageRole, static_cast<int>(std::find(m_pages.begin(), m_pages.end(), page) - m_pages.begin()));
    return item;
}

void OptionsDialog::OnSelChanged(QTreeWidgetItem *current)
{
    if (!pagesReady || !current)
        return;
    OptionsPage *page = pageOf(current);
    m_pageStack->setCurrentWidget(page);
    m_pageFrame->setTitle(page->frameTitle());
    // The frame scrolls for the page that shows, not for the largest one:
    // the stack leaves pages of ignored size out of its own.
    for (OptionsPage *other : m_pages) {
        const QSizePolicy::Policy policy = other == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        other->setSizePolicy(policy, policy);
    }
    m_pageStack->invalidate();
    m_pageScroll->widget()->updateGeometry();
}

bool OptionsDialog::ExchangeOptions(bool save)
{
    if (!save) {
        for (OptionsPage *page : m_pages)
            page->LoadOptions(m_options);
        for (OptionsPage *page : m_pages)
            page->exchangeControls(false);
        m_compress->UpdateImageControls();
        m_fonts->UpdatePercentControl();
        m_output->UpdateFolderControls();
        m_security->UpdateSecurityControls();
        return true;
    }
    for (OptionsPage *page : m_pages) {
        if (!page->exchangeControls(true)) {
            showRefusingPage(page);
            return false;
        }
    }
    // PDF/A with what it forbids is refused here, where the user can mend
    // it, rather than dropped at the conversion.
    ConversionOptions asked = m_options;
    for (OptionsPage *page : m_pages)
        page->StoreOptions(asked);
    if (const QString conflict = PdfAConflict(asked); !conflict.isEmpty()) {
        platform::prompts().show({conflict, QString::fromLatin1(names::kProduct), platform::PromptIcon::Information,
                                  platform::PromptButtons::Ok});
        showRefusingPage(m_format);
        return false;
    }
    m_options = asked;
    return true;
}

void OptionsDialog::showRefusingPage(OptionsPage *page)
{
    // The refusal may come from a page that is not showing; show it so that
    // its field can hold the focus.
    QTreeWidgetItem *current = m_tree->currentItem();
    if (pagesReady && !(current && pageOf(current) == page)) {
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            if (pageOf(*it) == page) {
                m_tree->setCurrentItem(*it);
                break;
            }
        }
    }
    page->focusRefusedField();
}

OptionsPage *OptionsDialog::pageOf(const QTreeWidgetItem *item) const
{
    return m_pages.at(item->data(0, pageRole).toInt());
}

void OptionsDialog::accept()
{
    if (ExchangeOptions(true)) {
        m_changed = true;
        QDialog::accept();
    }
}

void OptionsDialog::OnSetDefault()
{
    const platform::PromptAnswer answer = platform::prompts().show(
        {tr("Are you sure you want to set the options to the default values?"),
         QString::fromLatin1(names::kProduct),
         platform::PromptIcon::None, platform::PromptButtons::YesNo});
    if (answer != platform::PromptAnswer::Yes)
        return;
    m_options.ResetToDefaults();
    m_changed = true;
    ExchangeOptions(false);
}
