#pragma once

#include "ui/options/OptionsPage.h"

#include <optional>

// The fonts page: embedding, subsetting and the subsetting threshold. The
// only page that checks its input: the percentage must be a whole number from
// 0 to 100, checked on OK whether or not the field is enabled or shown.
class FontsPage : public OptionsPage {
    Q_OBJECT
public:
    // The range the percentage must lie in.
    static constexpr int minPercent = 0;
    static constexpr int maxPercent = 100;

    explicit FontsPage(QWidget *parent = nullptr);

    void LoadOptions(const ConversionOptions &options) override;
    void StoreOptions(ConversionOptions &options) const override;
    bool exchangeControls(bool saveAndValidate) override;

    // The refresh after a load: the percentage field is enabled exactly
    // when subsetting is on.
    void UpdatePercentControl();

    // The whole number at the start of `text` (blanks before it skipped, a
    // sign allowed, anything after the digits ignored), or nothing when there
    // is none. Numbers beyond 32 bits are held at the nearest 32-bit limit.
    static std::optional<int32_t> LeadingInteger(const QString &text);

private:
    void OnSubsetClicked();
    // Shows `text` as the page's refusal and focuses the field.
    bool refuse(const QString &text);

    int32_t m_bEmbedAllFont = 0;
    int32_t m_bEmbedPercentFont = 0;
    int32_t m_nPercentFont = 0;

    QCheckBox *m_embedAll;
    QCheckBox *m_subset;
    QLineEdit *m_percent;
};
