#include "ui/options/SecurityPage.h"

#include "options/ConversionOptions.h"
#include "ui/options/DataExchange.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// One permission: its option and its label.
struct Permission {
    int32_t ConversionOptions::*option;
    const char *name;
    const char *label;
};

// In the order of the page; the last four belong to the high level.
constexpr std::array<Permission, 8> permissions = {{
    {&ConversionOptions::bDisallowPrint, "bDisallowPrint", QT_TRANSLATE_NOOP("SecurityPage", "Disallow printing the document")},
    {&ConversionOptions::bDisallowCopy, "bDisallowCopy", QT_TRANSLATE_NOOP("SecurityPage", "Disallow copying text and images")},
    {&ConversionOptions::bDisallowModifyDoc, "bDisallowModifyDoc", QT_TRANSLATE_NOOP("SecurityPage", "Disallow changing the document")},
    {&ConversionOptions::bDisallowModifyComment, "bDisallowModifyComment", QT_TRANSLATE_NOOP("SecurityPage", "Disallow changing comments")},
    {&ConversionOptions::bAllowPrintLow, "bAllowPrintLow", QT_TRANSLATE_NOOP("SecurityPage", "Allow printing in low resolution")},
    {&ConversionOptions::bAllowFillForm, "bAllowFillForm", QT_TRANSLATE_NOOP("SecurityPage", "Allow filling in form fields")},
    {&ConversionOptions::bAllowScreen, "bAllowScreen", QT_TRANSLATE_NOOP("SecurityPage", "Allow screen readers")},
    {&ConversionOptions::bAllowAssembly, "bAllowAssembly", QT_TRANSLATE_NOOP("SecurityPage", "Allow assembling the document")},
}};
constexpr std::size_t firstHighLevel = 4;

QLineEdit *makePassword(QLineEdit *field)
{
    // Masked, and kept out of input methods and the clipboard.
    field->setEchoMode(QLineEdit::Password);
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    return field;
}

} // namespace

SecurityPage::SecurityPage(QWidget *parent) : OptionsPage(QStringLiteral("securityPage"), tr("Security Options"), parent)
{
    m_useSecurity = makeCheck(QStringLiteral("bUseSecurity"), tr("Use security"));
    QGridLayout *levelGrid = nullptr;
    QGroupBox *level = makeGroup(tr("Encryption Level"), &levelGrid);
    m_low = makeRadio(QStringLiteral("nLevel0"), tr("Low (40Bit)"));
    m_high = makeRadio(QStringLiteral("nLevel1"), tr("High (128 Bit)"));
    levelGrid->addWidget(m_low, 0, 0);
    levelGrid->addWidget(m_high, 0, 1);
    levelGrid->setColumnMinimumWidth(0, units().x(95));

    QGridLayout *passwordGrid = nullptr;
    QGroupBox *passwords = makeGroup(tr("Passwords"), &passwordGrid);
    QLabel *userName = makeLabel(tr("User Password:"));
    m_userPassword = makePassword(makeEdit(QStringLiteral("strUserPassword"), 115));
    QLabel *ownerName = makeLabel(tr("Owner Password:"));
    m_ownerPassword = makePassword(makeEdit(QStringLiteral("strOwnerPassword"), 115));
    userName->setBuddy(m_userPassword);
    ownerName->setBuddy(m_ownerPassword);
    passwordGrid->addWidget(userName, 0, 0);
    passwordGrid->addWidget(m_userPassword, 0, 1);
    passwordGrid->addWidget(ownerName, 1, 0);
    passwordGrid->addWidget(m_ownerPassword, 1, 1);
    passwordGrid->setColumnMinimumWidth(0, units().x(64));

    QGridLayout *permissionGrid = nullptr;
    QGroupBox *permissionFrame = makeGroup(tr("Permissions"), &permissionGrid);
    permissionGrid->setVerticalSpacing(units().y(2));
    for (std::size_t i = 0; i < permissions.size(); ++i) {
        const Permission &p = permissions[i];
        m_permissionChecks[i] = makeCheck(QString::fromLatin1(p.name), tr(p.label));
        permissionGrid->addWidget(m_permissionChecks[i], static_cast<int>(i), 0);
    }

    QGridLayout *grid = makeGrid(this);
    grid->setVerticalSpacing(units().y(2));
    grid->addWidget(m_useSecurity, 0, 0);
    grid->addWidget(level, 1, 0);
    grid->addWidget(passwords, 2, 0);
    grid->addWidget(permissionFrame, 3, 0);
    grid->setRowStretch(4, 1);

    connect(m_useSecurity, &QCheckBox::clicked, this, &SecurityPage::OnUseSecurityClicked);
    connect(m_low, &QRadioButton::clicked, this, &SecurityPage::OnLowClicked);
    connect(m_high, &QRadioButton::clicked, this, &SecurityPage::OnHighClicked);
}

void SecurityPage::LoadOptions(const ConversionOptions &options)
{
    m_bUseSecurity = options.bUseSecurity;
    m_nLevel = options.nLevel;
    m_strUserPassword = options.strUserPassword;
    m_strOwnerPassword = options.strOwnerPassword;
    for (std::size_t i = 0; i < permissions.size(); ++i)
        m_permissions[i] = options.*permissions[i].option;
}

void SecurityPage::StoreOptions(ConversionOptions &options) const
{
    options.bUseSecurity = m_bUseSecurity;
    options.nLevel = m_nLevel;
    options.strUserPassword = m_strUserPassword;
    options.strOwnerPassword = m_strOwnerPassword;
    for (std::size_t i = 0; i < permissions.size(); ++i)
        options.*permissions[i].option = m_permissions[i];
}

bool SecurityPage::exchangeControls(bool saveAndValidate)
{
    ddx::check(saveAndValidate, m_useSecurity, m_bUseSecurity);
    ddx::radio(saveAndValidate, {m_low, m_high}, m_nLevel);
    ddx::text(saveAndValidate, m_userPassword, m_strUserPassword);
    ddx::text(saveAndValidate, m_ownerPassword, m_strOwnerPassword);
    for (std::size_t i = 0; i < permissions.size(); ++i)
        ddx::check(saveAndValidate, m_permissionChecks[i], m_permissions[i]);
    return true;
}

void SecurityPage::EnableSecurityControls(bool on)
{
    m_userPassword->setEnabled(on);
    m_ownerPassword->setEnabled(on);
    for (QCheckBox *check : m_permissionChecks)
        check->setEnabled(on);
    m_low->setEnabled(on);
    m_high->setEnabled(on);
}

void SecurityPage::EnableHighLevelChecks(bool on)
{
    for (std::size_t i = firstHighLevel; i < m_permissionChecks.size(); ++i)
        m_permissionChecks[i]->setEnabled(on);
}

void SecurityPage::UpdateSecurityControls()
{
    EnableSecurityControls(m_bUseSecurity != 0);
    if (m_bUseSecurity != 0 && (m_nLevel == 0 || m_nLevel == 1))
        EnableHighLevelChecks(m_nLevel == 1);
}

void SecurityPage::OnUseSecurityClicked()
{
    const bool on = m_useSecurity->isChecked();
    EnableSecurityControls(on);
    if (on && (m_low->isChecked() || m_high->isChecked()))
        EnableHighLevelChecks(m_high->isChecked());
}

void SecurityPage::OnLowClicked()
{
    EnableHighLevelChecks(!m_low->isChecked());
}

void SecurityPage::OnHighClicked()
{
    EnableHighLevelChecks(m_high->isChecked());
}
