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
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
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
    setWindowTitle(QStringLiteral("PDF Options"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(QApplication::font());
    const DialogUnits du(font());
    setFixedSize(du.x(344), du.y(234));

    placeWidget(new QGroupBox(QStringLiteral("Options"), this), QStringLiteral("treeFrame"), du.rect(5, 0, 91, 210));
    m_pageFrame = placeWidget(new QGroupBox(this), QStringLiteral("pageFrame"), du.rect(100, 0, 241, 210));
    m_tree = placeWidget(new QTreeWidget(this), QStringLiteral("tree"), du.rect(10, 10, 83, 194));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setRootIsDecorated(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setDragEnabled(false);
    m_tree->setFocusPolicy(Qt::StrongFocus);

    m_ok = placeWidget(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("ok"), du.rect(234, 214, 50, 14));
    m_ok->setDefault(true);
    m_cancel = placeWidget(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("cancel"), du.rect(289, 214, 50, 14));
    m_cancel->setAutoDefault(false);
    m_setDefault = placeWidget(new QPushButton(QStringLiteral("Set Default"), this), QStringLiteral("setDefault"),
                         du.rect(10, 214, 50, 14));
    m_setDefault->setAutoDefault(false);

    // The pages in the order they are created, exchanged and validated.
    m_output = new OutputPage(this);
    m_security = new SecurityPage(this);
    m_format = new PdfFormatPage(this);
    m_fonts = new FontsPage(this);
    m_compress = new CompressionPage(this);
    m_colors = new ColorsPage(this);
    m_pages = {m_output, m_security, m_format, m_fonts, m_compress, m_colors};
    for (OptionsPage *page : m_pages)
        page->hide();

    QTreeWidgetItem *general = addItem(nullptr, QStringLiteral("General"), m_output);
    addItem(general, QStringLiteral("Output"), m_output);
    general->setExpanded(true);
    QTreeWidgetItem *format = addItem(nullptr, QStringLiteral("PDF format"), m_format);
    addItem(format, QStringLiteral("General"), m_format);
    addItem(format, QStringLiteral("Compress"), m_compress);
    addItem(format, QStringLiteral("Colors"), m_colors);
    addItem(format, QStringLiteral("Fonts"), m_fonts);
    addItem(format, QStringLiteral("Security"), m_security);
    format->setExpanded(true);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
        OnSelChanging(previous);
        OnSelChanged(current);
    });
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
    }
    QDialog::showEvent(event);
}

void OptionsDialog::initialise()
{
    for (OptionsPage *page : m_pages)
        page->fillLists();
    ExchangeOptions(false);

    const QRect area = m_pageFrame->geometry().adjusted(5, 12, -5, -5);
    for (OptionsPage *page : m_pages)
        page->setGeometry(area);
    m_output->show();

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

void OptionsDialog::OnSelChanging(QTreeWidgetItem *previous)
{
    if (!pagesReady || !previous)
        return;
    pageOf(previous)->hide();
}

void OptionsDialog::OnSelChanged(QTreeWidgetItem *current)
{
    if (!pagesReady || !current)
        return;
    OptionsPage *page = pageOf(current);
    page->show();
    m_pageFrame->setTitle(page->frameTitle());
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
    for (OptionsPage *page : m_pages)
        page->StoreOptions(m_options);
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
    if (ExchangeOptions(true))
        QDialog::accept();
}

void OptionsDialog::OnSetDefault()
{
    const platform::PromptAnswer answer = platform::prompts().show(
        {QStringLiteral("Are you sure you want to set the options to the dafault values?"),
         QString::fromLatin1(names::kProduct),
         platform::PromptIcon::None, platform::PromptButtons::YesNo});
    if (answer != platform::PromptAnswer::Yes)
        return;
    m_options.ResetToDefaults();
    ExchangeOptions(false);
}
