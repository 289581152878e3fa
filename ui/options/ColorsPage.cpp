#include "ui/options/ColorsPage.h"

#include "options/ConversionOptions.h"
#include "options/OptionLists.h"
#include "ui/options/DataExchange.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

struct ColorCheck {
    int32_t ConversionOptions::*option;
    const char *name;
    const char *label;
    int x, y, width;
};

constexpr std::array<ColorCheck, 4> checks = {{
    {&ConversionOptions::bColorsCMYKToRGB, "bColorsCMYKToRGB", "Convert CMYK Images to RGB", 72, 33, 134},
    {&ConversionOptions::bColorsPreserveOverprint, "bColorsPreserveOverprint", "Preserve Overprint Settings", 15,
     98, 158},
    {&ConversionOptions::bColorsPreserveTransfer, "bColorsPreserveTransfer", "Preserve Transfer Functions", 15,
     117, 158},
    {&ConversionOptions::bColorsPreserveHalftone, "bColorsPreserveHalftone", "Preserve Halftone Information",
     15, 136, 158},
}};

} // namespace

ColorsPage::ColorsPage(QWidget *parent) : OptionsPage(QStringLiteral("colorsPage"), QStringLiteral("Colors Options"), parent)
{
    addLabel(QStringLiteral("Color Model:"), 7, 13, 58, 8, Qt::AlignRight);
    m_colorModel = addList(QStringLiteral("nColorModel"), 72, 11, 134);
    addGroup(QStringLiteral("Options"), 7, 81, 182, 104);
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const ColorCheck &c = checks[i];
        m_checks[i] = addCheck(QString::fromLatin1(c.name), QString::fromLatin1(c.label), c.x, c.y, c.width, 10);
    }
    addIcon(QStringLiteral(":/options/colors.png"), 17, 28);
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
