#pragma once

#include "ui/options/OptionsPage.h"

#include <array>

// The colours page: the process colour model and four colour-handling
// switches. Nothing on it is ever disabled.
class ColorsPage : public OptionsPage {
    Q_OBJECT
public:

    explicit ColorsPage(QWidget *parent = nullptr);

    void fillLists() override;
    void LoadOptions(const ConversionOptions &options) override;
    void StoreOptions(ConversionOptions &options) const override;
    bool exchangeControls(bool saveAndValidate) override;

private:
    QComboBox *m_colorModel;
    // bColorsCMYKToRGB, bColorsPreserveOverprint, bColorsPreserveTransfer,
    // bColorsPreserveHalftone: their page values and check boxes.
    std::array<int32_t, 4> m_flags{};
    std::array<QCheckBox *, 4> m_checks{};
};
