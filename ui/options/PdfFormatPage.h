#pragma once

#include "ui/options/OptionsPage.h"

// The PDF format page: PDF version, page rotation, resolution and overprint,
// each a list whose selected position is the option, and whether the PDF is
// tagged for accessibility, and whether it is an archival PDF/A file. No
// enable rules: the dialog refuses PDF/A with what it forbids at OK.
class PdfFormatPage : public OptionsPage {
    Q_OBJECT
public:

    explicit PdfFormatPage(QWidget *parent = nullptr);

    void fillLists() override;
    void LoadOptions(const ConversionOptions &options) override;
    void StoreOptions(ConversionOptions &options) const override;
    bool exchangeControls(bool saveAndValidate) override;

private:
    QComboBox *m_compatibility;
    QComboBox *m_autoRotate;
    QComboBox *m_resolution;
    QComboBox *m_overprint;
    QComboBox *m_pdfa;
    QCheckBox *m_tagged;
    int32_t m_bTaggedPdf = 0;
};
