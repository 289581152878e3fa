#pragma once

#include "ui/options/OptionPage.h"

#include <array>

// The colours page: the process colour model and four colour-handling
// switches. Nothing on it is ever disabled.
class COFColors : public COptionPage {
    Q_OBJECT
public:
    // Template number of the page.
    static constexpr int IDD = 133;

    explicit COFColors(QWidget *parent = nullptr);

    void OnInitDialog() override;
    void LoadOptions(const ConversionOptions &options) override;
    void StoreOptions(ConversionOptions &options) const override;
    bool UpdateData(bool saveAndValidate) override;

private:
    QComboBox *m_colorModel;
    // bColorsCMYKToRGB, bColorsPreserveOverprint, bColorsPreserveTransfer,
    // bColorsPreserveHalftone: their page values and check boxes.
    std::array<int32_t, 4> m_flags{};
    std::array<QCheckBox *, 4> m_checks{};
};
