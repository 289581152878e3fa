#include "ui/options/PdfFormatPage.h"

#include "options/ConversionOptions.h"
#include "options/OptionLists.h"
#include "ui/options/DataExchange.h"

#include <QComboBox>

PdfFormatPage::PdfFormatPage(QWidget *parent) : OptionsPage(QStringLiteral("pdfFormatPage"), QStringLiteral("General Options"), parent)
{
    const auto right = Qt::AlignRight;
    addLabel(QStringLiteral("Compatibility:"), 7, 13, 58, 8, right);
    m_compatibility = addList(QStringLiteral("nCompatiblity"), 72, 11, 134);
    addLabel(QStringLiteral("Auto-Rotate Pages:"), 7, 35, 58, 8, right);
    m_autoRotate = addList(QStringLiteral("nAutoRotatePage"), 72, 33, 134);
    addLabel(QStringLiteral("Resolution:"), 7, 57, 58, 8, right);
    m_resolution = addList(QStringLiteral("nSolution"), 72, 55, 134);
    addLabel(QStringLiteral("Overprint:"), 7, 79, 58, 8, right);
    m_overprint = addList(QStringLiteral("nPreserveOverprintSettings"), 72, 77, 134);
    addIcon(QStringLiteral(":/options/pdfformat.png"), 209, 9);
}

void PdfFormatPage::fillLists()
{
    fillList(m_compatibility, listLabels(lists::compatibilityLabels));
    fillList(m_overprint, listLabels(lists::overprintLabels));
    fillList(m_autoRotate, listLabels(lists::autoRotateLabels));
    fillList(m_resolution, listLabels(lists::resolutions));
}

void PdfFormatPage::LoadOptions(const ConversionOptions &options)
{
    listpos::set(m_compatibility, options.nCompatiblity);
    listpos::set(m_autoRotate, options.nAutoRotatePage);
    listpos::set(m_resolution, options.nSolution);
    listpos::set(m_overprint, options.nPreserveOverprintSettings);
}

void PdfFormatPage::StoreOptions(ConversionOptions &options) const
{
    options.nCompatiblity = listpos::get(m_compatibility);
    options.nAutoRotatePage = listpos::get(m_autoRotate);
    options.nSolution = listpos::get(m_resolution);
    options.nPreserveOverprintSettings = listpos::get(m_overprint);
}

bool PdfFormatPage::exchangeControls(bool)
{
    return true; // the lists are read and set by position, not exchanged
}
