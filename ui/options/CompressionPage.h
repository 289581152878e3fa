#pragma once

#include "ui/options/OptionsPage.h"

#include <array>

// The compression page: content-stream compression, and for colour,
// grayscale and monochrome images a compression switch with its method, a
// downsampling switch with its method, and a target resolution. Each switch
// enables its own method list; the resolution lists are always enabled.
class CompressionPage : public OptionsPage {
    Q_OBJECT
public:

    explicit CompressionPage(QWidget *parent = nullptr);

    void fillLists() override;
    void LoadOptions(const ConversionOptions &options) override;
    void StoreOptions(ConversionOptions &options) const override;
    bool exchangeControls(bool saveAndValidate) override;

    // The refresh after a load: each method list is enabled exactly when the
    // page value of its check box is on.
    void UpdateImageControls();

private:
    // One image class: its two switches, three lists and their options.
    struct ImageClass {
        QCheckBox *compress;
        QCheckBox *resample;
        QComboBox *method;
        QComboBox *downsampling;
        QComboBox *resolution;
        int32_t bCompress = 0;
        int32_t bResample = 0;
    };

    int32_t m_bCompressText = 0;
    QCheckBox *m_compressText;
    // Colour, grayscale, monochrome.
    std::array<ImageClass, 3> m_images{};
};
