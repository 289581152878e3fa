#include "support/widgets/AboutDialog.h"

#include "base/ProductNames.h"
#include "platform/Prompts.h"
#include "support/ShellHelpers.h"
#include "support/widgets/DialogUnits.h"
#include "support/widgets/HelpViewer.h"
#include "support/widgets/HyperLink.h"
#include "support/widgets/LeastSize.h"
#include "support/widgets/LinkClickedEvent.h"
#include "support/widgets/ProductInfo.h"
#include "support/widgets/SideBanner.h"

#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

// The application icon (the window's own art), also shown in the banner at its 32-pixel size.
QIcon applicationIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/main/tessaline-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon bannerIcon()
{
    return QIcon(QStringLiteral(":/main/tessaline-32.png"));
}

const QColor kLinkBlue(0, 0, 255);
const QColor kHoverBlue(100, 100, 255);

} // namespace

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent), m_helpOpener([this] { helpOpener().Open(this); })
{
    BuildTemplate();
    InitDialog();
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::SetHelpOpener(std::function<void()> opener)
{
    m_helpOpener = std::move(opener);
}

void AboutDialog::BuildTemplate()
{
    const DialogUnits du(font());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_titleLine = new QLabel(this);
    m_titleLine->setObjectName(QStringLiteral("titleLine"));
    m_titleLine->setTextFormat(Qt::PlainText);

    // What a bug report needs to name; selectable so that it can be copied.
    m_versions = new QLabel(this);
    m_versions->setObjectName(QStringLiteral("versions"));
    m_versions->setTextFormat(Qt::PlainText);
    m_versions->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_versions->setAccessibleName(tr("Versions"));
    SetVersions({});

    m_homePageLink = new HyperLink(tr("Visit the home page"), this);
    m_homePageLink->setObjectName(QStringLiteral("homePageLink"));
    m_homePageLink->SetControlId(kHomePageLinkId);

    m_helpLink = new HyperLink(tr("Open the help"), this);
    m_helpLink->setObjectName(QStringLiteral("helpLink"));
    m_helpLink->SetControlId(kHelpLinkId);

    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setMinimumWidth(qMax(du.x(54), ok->sizeHint().width()));
    ok->setMinimumHeight(du.y(16));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The title line, the versions below it, the two links lower down and OK
    // at the bottom right, as the template has them; the banner comes on top.
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(du.x(7), du.y(11), du.x(5), du.y(7));
    layout->setSpacing(du.y(4));
    layout->addWidget(m_titleLine);
    layout->addWidget(m_versions);
    layout->addStretch(1);
    layout->addWidget(m_homePageLink, 0, Qt::AlignLeft);
    layout->addSpacing(du.y(4));
    layout->addWidget(m_helpLink, 0, Qt::AlignLeft);
    layout->addSpacing(du.y(10));
    layout->addWidget(ok, 0, Qt::AlignRight);
    setLayoutWithLeastSize(this, layout, du.size(271, 140));
    // The box keeps the size its contents need.
    this->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutDialog::SetVersions(const QStringList &parts)
{
    QStringList lines = parts;
    lines << QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion()));
    m_versions->setText(lines.join(u'\n'));
}

void AboutDialog::InitDialog()
{
    m_homePageLink->Attach();
    m_helpLink->Attach();

    m_banner = new SideBanner;
    m_banner->AttachToDialog(this);
    m_banner->SetStartColor(QColor(235, 235, 255));
    m_banner->SetEndColor(QColor(128, 128, 255));
    m_banner->SetEdgeColor(Qt::black);
    m_banner->SetBannerIcon(bannerIcon());

    const QString product = QString::fromLatin1(names::kProduct);
    m_banner->SetTitle(product + u' ' + QString::fromUtf16(kProductVersion));
    m_banner->SetCaption(tr("Converts Publisher documents into professional-quality PDF files."));

    setWindowIcon(applicationIcon());
    const QString about = tr("About %1").arg(product);
    setWindowTitle(about);
    m_titleLine->setText(about);

    m_homePageLink->SetVisitedState(false);
    m_homePageLink->SetFitToText(true);
    m_homePageLink->SetUnderlineMode(HyperLink::UnderlineMode::Always);
    m_homePageLink->SetLinkColors(kLinkBlue, kLinkBlue, kHoverBlue);
    m_homePageLink->SetTarget(ProductHomePage());
    // Nothing on this desktop opens web addresses: the address is told, so
    // that it can be typed into a browser elsewhere.
    connect(m_homePageLink, &HyperLink::openFailed, this, [](const QString &target) {
        platform::prompts().show({tr("No program could open %1. Please type the address into a web browser.").arg(target),
                                  QString::fromLatin1(names::kProduct), platform::PromptIcon::Information,
                                  platform::PromptButtons::Ok});
    });

    // The help link opens nothing itself: its click comes back to the box.
    m_helpLink->ShowTip(false);
    m_helpLink->SetNotifyOnClick(true);
    m_helpLink->SetOpenOnClick(false);
    m_helpLink->SetUnderlineMode(HyperLink::UnderlineMode::Always);
    m_helpLink->SetLinkColors(kLinkBlue, kLinkBlue, kHoverBlue);
}

bool AboutDialog::event(QEvent *event)
{
    if (event->type() == LinkClickedEvent::registeredType()) {
        if (static_cast<LinkClickedEvent *>(event)->controlId() == kHelpLinkId && m_helpOpener)
            m_helpOpener();
        return true;
    }
    return QDialog::event(event);
}
