#include "ui/options/CompressionPage.h"

#include "options/ConversionOptions.h"
#include "options/OptionLists.h"
#include "ui/options/DataExchange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace {

using O = ConversionOptions;

// Where one image class sits on the page, which controls and options it has.
struct ImageLayout {
    const char *title;
    int32_t O::*bCompress;
    int32_t O::*nCompressType;
    int32_t O::*bResample;
    int32_t O::*nResample;
    int32_t O::*nResolution;
    const char *names[5];
};

constexpr std::array<ImageLayout, 3> layouts = {{
    {QT_TRANSLATE_NOOP("CompressionPage", "Color Images"), &O::bColorImageCompress,
     &O::nColorImageCompressType, &O::bColorImageResample, &O::nColorImageResample, &O::nColorImageResution,
     {"bColorImageCompress", "nColorImageCompressType", "bColorImageResample", "nColorImageResample",
      "nColorImageResution"}},
    {QT_TRANSLATE_NOOP("CompressionPage", "Grayscale Images"), &O::bGreyImageCompress,
     &O::nGreyImageCompressType, &O::bGreyImageResample, &O::nGreyImageResample, &O::nGreyImageResution,
     {"bGreyImageCompress", "nGreyImageCompressType", "bGreyImageResample", "nGreyImageResample",
      "nGreyImageResution"}},
    {QT_TRANSLATE_NOOP("CompressionPage", "Monochrome Images"), &O::bMonoImageCompress,
     &O::nMonoImageCompressType, &O::bMonoImageResample, &O::nMonoImageResample, &O::nMonoImageResution,
     {"bMonoImageCompress", "nMonoImageCompressType", "bMonoImageResample", "nMonoImageResample",
      "nMonoImageResution"}},
}};
constexpr std::size_t mono = 2;

QString name(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

CompressionPage::CompressionPage(QWidget *parent) : OptionsPage(QStringLiteral("compressionPage"), tr("PDF compression"), parent)
{
    m_compressText = makeCheck(QStringLiteral("bCompressText"), tr("Compress Text Objects"));
    QGridLayout *page = makeGrid(this);
    page->addWidget(m_compressText, 0, 0);
    page->addWidget(makeIcon(QStringLiteral(":/options/compress.png")), 0, 1, Qt::AlignRight);
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        const ImageLayout &l = layouts[i];
        ImageClass &image = m_images[i];
        // One frame per image class: the switches with the resolution's
        // name above the three lists.
        QGridLayout *grid = nullptr;
        QGroupBox *group = makeGroup(tr(l.title), &grid);
        image.compress = makeCheck(name(l.names[0]), tr("Compress"));
        image.resample = makeCheck(name(l.names[2]), tr("Resample"));
        QLabel *resolutionName = makeLabel(tr("Resolution"));
        image.method = makeList(name(l.names[1]), 70);
        image.downsampling = makeList(name(l.names[3]), 64);
        image.resolution = makeList(name(l.names[4]), 54);
        resolutionName->setBuddy(image.resolution);
        // The three frames repeat the same texts; a screen reader hears the
        // image class with each, and the lists (no label of their own) their use.
        const QString title = tr(l.title);
        image.compress->setAccessibleName(tr("%1: Compress").arg(title));
        image.resample->setAccessibleName(tr("%1: Resample").arg(title));
        image.method->setAccessibleName(tr("%1: compression method").arg(title));
        image.downsampling->setAccessibleName(tr("%1: downsampling method").arg(title));
        image.resolution->setAccessibleName(tr("%1: Resolution").arg(title));
        grid->addWidget(image.compress, 0, 0);
        grid->addWidget(image.resample, 0, 1);
        grid->addWidget(resolutionName, 0, 2);
        grid->addWidget(image.method, 1, 0);
        grid->addWidget(image.downsampling, 1, 1);
        grid->addWidget(image.resolution, 1, 2);
        grid->setColumnStretch(3, 1);
        page->addWidget(group, 1 + static_cast<int>(i), 0, 1, 2);

        // Each switch governs its own method list only.
        QComboBox *method = image.method;
        QComboBox *downsampling = image.downsampling;
        connect(image.compress, &QCheckBox::clicked, this, [method](bool on) { method->setEnabled(on); });
        connect(image.resample, &QCheckBox::clicked, this, [downsampling](bool on) { downsampling->setEnabled(on); });
    }
    page->setRowStretch(static_cast<int>(layouts.size()) + 1, 1);
}

void CompressionPage::fillLists()
{
    const QStringList methods = listLabels(lists::imageCompressLabels);
    const QStringList resample = listLabels(lists::resampleLabels);
    const QStringList resolutions = listLabels(lists::imageResolutions);
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        fillList(m_images[i].method, i == mono ? listLabels(lists::monoCompressLabels) : methods);
        fillList(m_images[i].downsampling, resample);
        fillList(m_images[i].resolution, resolutions);
    }
}

void CompressionPage::LoadOptions(const ConversionOptions &options)
{
    m_bCompressText = options.bCompressText;
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        const ImageLayout &l = layouts[i];
        ImageClass &image = m_images[i];
        image.bCompress = options.*l.bCompress;
        image.bResample = options.*l.bResample;
        listpos::set(image.method, options.*l.nCompressType);
        listpos::set(image.downsampling, options.*l.nResample);
        listpos::set(image.resolution, options.*l.nResolution);
    }
}

void CompressionPage::StoreOptions(ConversionOptions &options) const
{
    options.bCompressText = m_bCompressText;
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        const ImageLayout &l = layouts[i];
        const ImageClass &image = m_images[i];
        options.*l.bCompress = image.bCompress;
        options.*l.bResample = image.bResample;
        options.*l.nCompressType = listpos::get(image.method);
        options.*l.nResample = listpos::get(image.downsampling);
        options.*l.nResolution = listpos::get(image.resolution);
    }
}

bool CompressionPage::exchangeControls(bool saveAndValidate)
{
    ddx::check(saveAndValidate, m_compressText, m_bCompressText);
    for (ImageClass &image : m_images) {
        ddx::check(saveAndValidate, image.compress, image.bCompress);
        ddx::check(saveAndValidate, image.resample, image.bResample);
    }
    return true;
}

void CompressionPage::UpdateImageControls()
{
    for (const ImageClass &image : m_images) {
        image.method->setEnabled(image.bCompress != 0);
        image.downsampling->setEnabled(image.bResample != 0);
    }
}
