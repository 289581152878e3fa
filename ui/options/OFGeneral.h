#pragma once

#include "ui/options/OptionPage.h"

// The PDF format page: PDF version, page rotation, resolution and overprint,
// each a list whose selected position is the option. No other controls and
// no enable rules.
class COFGeneral : public COptionPage {
    Q_OBJECT
public:
    // Template number of the page.
    static constexpr int IDD = 130;

    explicit COFGeneral(QWidget *parent = nullptr);

    void OnInitDialog() override;
    void LoadOptions(const ConversionOptions &options) override;
    void StoreOptions(ConversionOptions &options) const override;
    bool UpdateData(bool saveAndValidate) override;

private:
    QComboBox *m_compatibility;
    QComboBox *m_autoRotate;
    QComboBox *m_resolution;
    QComboBox *m_overprint;
};
