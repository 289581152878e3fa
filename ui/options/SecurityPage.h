#pragma once

#include "ui/options/OptionsPage.h"

#include <array>

// The security page: encryption on or off, its strength, the two passwords
// and eight permissions. Four permissions only mean something at the high
// level and are enabled only there. Disabling a control never changes its
// value: OK stores every field whatever is enabled.
class SecurityPage : public OptionsPage {
    Q_OBJECT
public:

    explicit SecurityPage(QWidget *parent = nullptr);

    void LoadOptions(const ConversionOptions &options) override;
    void StoreOptions(ConversionOptions &options) const override;
    bool exchangeControls(bool saveAndValidate) override;

    // Enables or disables every control but "Use security".
    void EnableSecurityControls(bool on);
    // Enables or disables the four permissions of the high level.
    void EnableHighLevelChecks(bool on);
    // The refresh after a load: everything follows bUseSecurity, then the
    // high-level checks follow nLevel when security is on and the level is
    // 0 or 1 (another level leaves them as they are).
    void UpdateSecurityControls();

private:
    void OnUseSecurityClicked();
    void OnLowClicked();
    void OnHighClicked();

    // Page values, in the order of the permission controls below.
    int32_t m_bUseSecurity = 0;
    int32_t m_nLevel = 0;
    QString m_strUserPassword;
    QString m_strOwnerPassword;
    // bDisallowPrint, bDisallowCopy, bDisallowModifyDoc, bDisallowModifyComment,
    // bAllowPrintLow, bAllowFillForm, bAllowScreen, bAllowAssembly.
    std::array<int32_t, 8> m_permissions{};

    QCheckBox *m_useSecurity;
    QRadioButton *m_low;
    QRadioButton *m_high;
    QLineEdit *m_userPassword;
    QLineEdit *m_ownerPassword;
    // The permission checks, the four of the high level last.
    std::array<QCheckBox *, 8> m_permissionChecks{};
};
