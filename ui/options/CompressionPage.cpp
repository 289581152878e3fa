#include "ui/options/CompressionPage.h"

#include "options/ConversionOptions.h"
#include "options/OptionLists.h"
#include "ui/options/DataExchange.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

using O = ConversionOptions;

// Where one image class sits on the page, which controls and options it has.
struct ImageLayout {
    const char *title;
    int groupY;
    int compressY;
    int resampleY;
    int labelY;
    int listY;
    int32_t O::*bCompress;
    int32_t O::*nCompressType;
    int32_t O::*bResample;
    int32_t O::*nResample;
    int32_t O::*nResolution;
    const char *names[5];
};

constexpr std::array<ImageLayout, 3> layouts = {{
    {"Color Images", 27, 38, 37, 38, 53, &O::bColorImageCompress,
     &O::nColorImageCompressType, &O::bColorImageResample, &O::nColorImageResample, &O::nColorImageResution,
     {"bColorImageCompress", "nColorImageCompressType", "bColorImageResample", "nColorImageResample",
      "nColorImageResution"}},
    {"Grayscale Images", 79, 90, 89, 90, 105, &O::bGreyImageCompress,
     &O::nGreyImageCompressType, &O::bGreyImageResample, &O::nGreyImageResample, &O::nGreyImageResution,
     {"bGreyImageCompress", "nGreyImageCompressType", "bGreyImageResample", "nGreyImageResample",
      "nGreyImageResution"}},
    {"Monochrome Images", 132, 143, 143, 143, 159, &O::bMonoImageCompress,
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

CompressionPage::CompressionPage(QWidget *parent) : OptionsPage(QStringLiteral("compressionPage"), QStringLiteral("PDF compression"), parent)
{
    m_compressText =
        addCheck(QStringLiteral("bCompressText"), QStringLiteral("Compress Text Objects"), 7, 11, 134, 10);
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        const ImageLayout &l = layouts[i];
        ImageClass &image = m_images[i];
        addGroup(name(l.title), 7, l.groupY, 225, 46);
        image.compress = addCheck(name(l.names[0]), QStringLiteral("Compress"), 10, l.compressY, 48, 10);
        image.resample = addCheck(name(l.names[2]), QStringLiteral("Resample"), 92, l.resampleY, 48, 10);
        addLabel(QStringLiteral("Resolution"), 168, l.labelY, 41, 8);
        image.method = addList(name(l.names[1]), 10, l.listY, 70);
        image.downsampling = addList(name(l.names[3]), 92, l.listY, 64);
        image.resolution = addList(name(l.names[4]), 168, l.listY, 54);

        // Each switch governs its own method list only.
        QComboBox *method = image.method;
        QComboBox *downsampling = image.downsampling;
        connect(image.compress, &QCheckBox::clicked, this, [method](bool on) { method->setEnabled(on); });
        connect(image.resample, &QCheckBox::clicked, this, [downsampling](bool on) { downsampling->setEnabled(on); });
    }
    addIcon(QStringLiteral(":/options/compress.png"), 203, 7);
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
