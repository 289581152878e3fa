#include "ui/options/ColorsPage.h"

#include "options/ConversionOptions.h"
#include "options/OptionLists.h"
#include "ui/options/DataExchange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace {

struct ColorCheck {
    int32_t ConversionOptions::*option;
    const char *name;
    const char *label;
};

// The first stands under the colour model; the others are in the frame.
constexpr std::array<ColorCheck, 4> checks = {{
    {&ConversionOptions::bColorsCMYKToRGB, "bColorsCMYKToRGB", QT_TRANSLATE_NOOP("ColorsPage", "Convert CMYK Images to RGB")},
    {&ConversionOptions::bColorsPreserveOverprint, "bColorsPreserveOverprint", QT_TRANSLATE_NOOP("ColorsPage", "Preserve Overprint Settings")},
    {&ConversionOptions::bColorsPreserveTransfer, "bColorsPreserveTransfer", QT_TRANSLATE_NOOP("ColorsPage", "Preserve Transfer Functions")},
    {&ConversionOptions::bColorsPreserveHalftone, "bColorsPreserveHalftone", QT_TRANSLATE_NOOP("ColorsPage", "Preserve Halftone Information")},
}};

} // namespace

ColorsPage::ColorsPage(QWidget *parent) : OptionsPage(QStringLiteral("colorsPage"), tr("Colors Options"), parent)
{
    QLabel *modelName = makeLabel(tr("Color Model:"), Qt::AlignRight);
    m_colorModel = makeList(QStringLiteral("nColorModel"), 134);
    modelName->setBuddy(m_colorModel);
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const ColorCheck &c = checks[i];
        m_checks[i] = makeCheck(QString::fromLatin1(c.name), tr(c.label));
    }
    QGridLayout *optionsGrid = nullptr;
    QGroupBox *options = makeGroup(tr("Options"), &optionsGrid);
    for (std::size_t i = 1; i < checks.size(); ++i)
        optionsGrid->addWidget(m_checks[i], static_cast<int>(i) - 1, 0);

    // The model and its switch beside the picture, the frame below them.
    QGridLayout *grid = makeGrid(this);
    grid->addWidget(modelName, 0, 0);
    grid->addWidget(m_colorModel, 0, 1);
    grid->addWidget(makeIcon(QStringLiteral(":/options/colors.png")), 1, 0, Qt::AlignCenter);
    grid->addWidget(m_checks[0], 1, 1);
    grid->setRowMinimumHeight(2, units().y(30));
    grid->addWidget(options, 3, 0, 1, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);
}

void ColorsPage::fillLists()
{
    fillList(m_colorModel, listLabels(lists::colorModelLabels));
}

void ColorsPage::LoadOptions(const ConversionOptions &options)
{
    listpos::set(m_colorModel, options.nColorModel);
    for (std::size_t i = 0; i < checks.size(); ++i)
        m_flags[i] = options.*checks[i].option;
}

void ColorsPage::StoreOptions(ConversionOptions &options) const
{
    options.nColorModel = listpos::get(m_colorModel);
    for (std::size_t i = 0; i < checks.size(); ++i)
        options.*checks[i].option = m_flags[i];
}

bool ColorsPage::exchangeControls(bool saveAndValidate)
{
    for (std::size_t i = 0; i < checks.size(); ++i)
        ddx::check(saveAndValidate, m_checks[i], m_flags[i]);
    return true;
}
