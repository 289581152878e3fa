#include "support/widgets/HelpViewer.h"

#include "base/ProductNames.h"
#include "platform/Prompts.h"
#include "platform/SystemPaths.h"
#include "support/ShellHelpers.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>

HelpViewer::HelpViewer(const QString &pagePath, QWidget *parent) : QDialog(parent), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("helpViewer"));
    setWindowTitle(tr("Tessaline Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    // Links to the web go to the desktop; the pages' own links stay here.
    m_browser->setOpenExternalLinks(true);
    m_browser->setSource(QUrl::fromLocalFile(pagePath));
    const QUrl home = m_browser->source();

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *back = buttons->addButton(tr("&Back"), QDialogButtonBox::ActionRole);
    QPushButton *forward = buttons->addButton(tr("&Forward"), QDialogButtonBox::ActionRole);
    QPushButton *contents = buttons->addButton(tr("&Contents"), QDialogButtonBox::ActionRole);
    QPushButton *close = buttons->addButton(QDialogButtonBox::Close);
    back->setObjectName(QStringLiteral("back"));
    forward->setObjectName(QStringLiteral("forward"));
    contents->setObjectName(QStringLiteral("contents"));
    for (QPushButton *button : {back, forward, contents})
        button->setAutoDefault(false);
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(contents, &QPushButton::clicked, this, [this, home] { m_browser->setSource(home); });
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? tr("Tessaline Help") : title);
    });
    setWindowTitle(m_browser->documentTitle().isEmpty() ? tr("Tessaline Help") : m_browser->documentTitle());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser, 1);
    layout->addWidget(buttons);

    // Room for the pages' widest pictures, never more than most of the screen.
    QSize size(fontMetrics().averageCharWidth() * 110, fontMetrics().height() * 36);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
}

HelpOpener::HelpOpener(QObject *parent)
    : QObject(parent), openWithDesktop([](const QString &url) { return platform::openWithDesktop(url, true); })
{
}

HelpOpener::~HelpOpener()
{
    for (std::thread &thread : m_waiting)
        if (thread.joinable())
            thread.join();
}

void HelpOpener::Open(QWidget *owner, const QString &page)
{
    const QString name = page.isEmpty() ? QStringLiteral("overview.html") : page;
    const QString path = FindHelpPage(name);
    if (path.isEmpty()) {
        platform::prompts().show({tr("The help pages are not installed: %1 was not found beside the program.").arg(name),
                                  QString::fromLatin1(names::kProduct), platform::PromptIcon::Exclamation,
                                  platform::PromptButtons::Ok});
        return;
    }
    // An open viewer shows the page at once; a browser is not waited for again.
    if (m_viewer) {
        m_viewer->browser()->setSource(QUrl::fromLocalFile(path));
        m_viewer->raise();
        m_viewer->activateWindow();
        return;
    }
    QPointer<QWidget> guardedOwner(owner);
    m_waiting.emplace_back([this, path, guardedOwner, open = openWithDesktop] {
        if (open && open(QUrl::fromLocalFile(path).toString()))
            return;
        // Back on the interface thread; this object outlives the thread.
        QMetaObject::invokeMethod(
            this, [this, path, guardedOwner] { ShowInViewer(guardedOwner.data(), path); }, Qt::QueuedConnection);
    });
}

void HelpOpener::ShowInViewer(QWidget *owner, const QString &path)
{
    if (!m_viewer)
        m_viewer = new HelpViewer(path, owner ? owner->window() : nullptr);
    m_viewer->show();
    m_viewer->raise();
    m_viewer->activateWindow();
}

HelpOpener &helpOpener()
{
    static QPointer<HelpOpener> opener;
    if (!opener)
        opener = new HelpOpener(QCoreApplication::instance());
    return *opener;
}
