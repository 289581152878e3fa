#include "ui/options/SecurityPage.h"

#include "options/ConversionOptions.h"
#include "ui/options/DataExchange.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// One permission: its option, its label and its row.
struct Permission {
    int32_t ConversionOptions::*option;
    const char *name;
    const char *label;
    int y;
};

// In the order of the page; the last four belong to the high level.
constexpr std::array<Permission, 8> permissions = {{
    {&ConversionOptions::bDisallowPrint, "bDisallowPrint", "Disallow print the document", 101},
    {&ConversionOptions::bDisallowCopy, "bDisallowCopy", "Disallow copy text and images", 114},
    {&ConversionOptions::bDisallowModifyDoc, "bDisallowModifyDoc", "Disallow modify the document", 126},
    {&ConversionOptions::bDisallowModifyComment, "bDisallowModifyComment", "Disallow modify comments", 138},
    {&ConversionOptions::bAllowPrintLow, "bAllowPrintLow", "Allow print in low resolution", 150},
    {&ConversionOptions::bAllowFillForm, "bAllowFillForm", "Allow fill in form fields", 161},
    {&ConversionOptions::bAllowScreen, "bAllowScreen", "Allow screen readers", 172},
    {&ConversionOptions::bAllowAssembly, "bAllowAssembly", "Allow change to the assembly", 183},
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

SecurityPage::SecurityPage(QWidget *parent) : OptionsPage(QStringLiteral("securityPage"), QStringLiteral("Security Options"), parent)
{
    m_useSecurity = addCheck(QStringLiteral("bUseSecurity"), QStringLiteral("Use security"), 9, 4, 137, 10);
    addGroup(QStringLiteral("Encryption Level"), 6, 18, 225, 25);
    m_low = addRadio(QStringLiteral("nLevel0"), QStringLiteral("Low (40Bit)"), 18, 29, 82, 10);
    m_high = addRadio(QStringLiteral("nLevel1"), QStringLiteral("High (128 Bit)"), 119, 29, 82, 10);
    addGroup(QStringLiteral("Passwords"), 6, 45, 225, 43);
    addLabel(QStringLiteral("User Password:"), 18, 54, 58, 8);
    m_userPassword = makePassword(addEdit(QStringLiteral("strUserPassword"), 88, 54, 115, 14));
    addLabel(QStringLiteral("Owner Password:"), 18, 71, 58, 8);
    m_ownerPassword = makePassword(addEdit(QStringLiteral("strOwnerPassword"), 88, 71, 115, 14));
    addGroup(QStringLiteral("Permissions"), 6, 90, 225, 107);
    for (std::size_t i = 0; i < permissions.size(); ++i) {
        const Permission &p = permissions[i];
        m_permissionChecks[i] = addCheck(QString::fromLatin1(p.name), QString::fromLatin1(p.label), 18, p.y, 137, 10);
    }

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
