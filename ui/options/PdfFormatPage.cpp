#include "ui/options/PdfFormatPage.h"

#include "options/ConversionOptions.h"
#include "options/OptionLists.h"
#include "ui/options/DataExchange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include <utility>

PdfFormatPage::PdfFormatPage(QWidget *parent) : OptionsPage(QStringLiteral("pdfFormatPage"), tr("General Options"), parent)
{
    m_compatibility = makeList(QStringLiteral("nCompatiblity"), 134);
    m_autoRotate = makeList(QStringLiteral("nAutoRotatePage"), 134);
    m_resolution = makeList(QStringLiteral("nSolution"), 134);
    m_overprint = makeList(QStringLiteral("nPreserveOverprintSettings"), 134);
    m_pdfa = makeList(QStringLiteral("nPdfA"), 134);
    m_pdfa->setToolTip(tr("PDF/A is the PDF for long-term archives: fonts embedded, colours in sRGB, no "
                          "encryption. PDF/A-2a also needs a tagged PDF."));

    // Names right-aligned against their lists, the picture at the top right.
    QGridLayout *grid = makeGrid(this);
    const std::pair<const char *, QComboBox *> rows[] = {
        {QT_TR_NOOP("Compatibility:"), m_compatibility},
        {QT_TR_NOOP("Auto-Rotate Pages:"), m_autoRotate},
        {QT_TR_NOOP("Resolution:"), m_resolution},
        {QT_TR_NOOP("Overprint:"), m_overprint},
        {QT_TR_NOOP("PDF/A:"), m_pdfa},
    };
    int row = 0;
    for (const auto &[text, list] : rows) {
        QLabel *label = makeLabel(tr(text), Qt::AlignRight);
        label->setBuddy(list);
        grid->addWidget(label, row, 0);
        grid->addWidget(list, row, 1);
        grid->setRowMinimumHeight(row, units().y(18));
        ++row;
    }
    // Under the lists, as a choice about the whole document.
    m_tagged = makeCheck(QStringLiteral("bTaggedPdf"), tr("Tagged PDF for accessibility"));
    m_tagged->setToolTip(tr("Gives the PDF its reading order, headings, lists, tables and the pictures' "
                            "alternative text, for screen readers and reflowing."));
    grid->addWidget(m_tagged, row++, 1, 1, 2);
    grid->addWidget(makeIcon(QStringLiteral(":/options/pdfformat.png")), 0, 2, 2, 1, Qt::AlignTop | Qt::AlignRight);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row, 1);
}

void PdfFormatPage::fillLists()
{
    fillList(m_compatibility, listLabels(lists::compatibilityLabels));
    fillList(m_overprint, listLabels(lists::overprintLabels));
    fillList(m_autoRotate, listLabels(lists::autoRotateLabels));
    fillList(m_resolution, listLabels(lists::resolutions));
    fillList(m_pdfa, listLabels(lists::pdfaLabels));
}

void PdfFormatPage::LoadOptions(const ConversionOptions &options)
{
    listpos::set(m_compatibility, options.nCompatiblity);
    listpos::set(m_autoRotate, options.nAutoRotatePage);
    listpos::set(m_resolution, options.nSolution);
    listpos::set(m_overprint, options.nPreserveOverprintSettings);
    listpos::set(m_pdfa, options.nPdfA);
    m_bTaggedPdf = options.bTaggedPdf;
}

void PdfFormatPage::StoreOptions(ConversionOptions &options) const
{
    options.nCompatiblity = listpos::get(m_compatibility);
    options.nAutoRotatePage = listpos::get(m_autoRotate);
    options.nSolution = listpos::get(m_resolution);
    options.nPreserveOverprintSettings = listpos::get(m_overprint);
    options.nPdfA = listpos::get(m_pdfa);
    options.bTaggedPdf = m_bTaggedPdf;
}

bool PdfFormatPage::exchangeControls(bool saveAndValidate)
{
    // The lists are read and set by position, not exchanged.
    ddx::check(saveAndValidate, m_tagged, m_bTaggedPdf);
    return true;
}
