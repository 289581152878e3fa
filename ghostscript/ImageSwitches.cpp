#include "ghostscript/GhostscriptInstance.h"
#include "ghostscript/PdfWrite.h"
#include "options/ConversionOptions.h"
#include "options/OptionLists.h"

#include <array>

namespace {

// Ghostscript 10 has no .setpdfwrite; calling it unguarded fails the whole run.
constexpr const char *setPdfWriteGuard = "/.setpdfwrite where { pop .setpdfwrite } if";

// JPEG quality by compression type 1 to 5 ("JPEG-Maximum" .. "JPEG-Minimum").
struct JpegQuality {
    const char *qFactor;
    const char *sampling;
};
constexpr std::array<JpegQuality, 5> jpegQualities = {{
    {"2", "2 1 1 2"},
    {"0.9", "2 1 1 2"},
    {"0.5", "2 1 1 2"},
    {"0.25", "2 1 1 2"},
    {"0.1", "1 1 1 1"}, // the lightest setting keeps full chroma resolution
}};

constexpr std::array<const char *, 2> downsampleTypes = {"/Subsample", "/Average"};
// "ZIP" asks for Flate by name: Ghostscript 10 writes LZW data when asked for
// /LZWEncode, whatever UseFlateCompression says.
constexpr const char *zipFilter = "/FlateEncode";
constexpr std::array<const char *, 3> monoFilters = {"/CCITTFaxEncode", zipFilter, "/RunLengthEncode"};

// The option fields and switch names of the colour or the grayscale block.
struct ImageBlock {
    int32_t compress, type, resample, method, resolution;
    const char *kind;     // "Color" or "Gray" in the switch names
    const char *jpegDict; // "ColorImageDict" or "GrayImageDict"
};

void AddResampleSwitches(GhostscriptInstance &b, const QString &kind, int32_t resample, int32_t method, int32_t resolution)
{
    if (!resample) {
        b.AddArgument(QStringLiteral("-dDownsample%1Images=false").arg(kind));
        return;
    }
    b.AddArgument(QStringLiteral("-dDownsample%1Images=true").arg(kind));
    if (const auto *t = lists::at(downsampleTypes, method))
        b.AddArgument(QStringLiteral("-d%1ImageDownsampleType=%2").arg(kind, QLatin1String(*t)));
    if (const auto *dpi = lists::at(lists::imageResolutions, resolution))
        b.AddArgument(QStringLiteral("-d%1ImageResolution=%2").arg(kind).arg(*dpi));
}

void AddImageBlock(GhostscriptInstance &b, const ImageBlock &blk)
{
    const QString kind = QLatin1String(blk.kind);
    if (!blk.compress) {
        b.AddArgument(QStringLiteral("-dEncode%1Images=false").arg(kind));
        return;
    }
    b.AddArgument(QStringLiteral("-dEncode%1Images=true").arg(kind));
    if (blk.type == 0) {
        b.AddArgument(QStringLiteral("-dAutoFilter%1Images=%2").arg(kind, GhostscriptInstance::BoolText(1)));
        return;
    }
    b.AddArgument(QStringLiteral("-dAutoFilter%1Images=%2").arg(kind, GhostscriptInstance::BoolText(0)));
    AddResampleSwitches(b, kind, blk.resample, blk.method, blk.resolution);
    if (const JpegQuality *q = blk.type >= 1 ? lists::at(jpegQualities, blk.type - 1) : nullptr) {
        b.AddArgument(QStringLiteral("-d%1ImageFilter=/DCTEncode").arg(kind));
        b.AddPostScript(QStringLiteral("%1 << /%2 <</QFactor %3 /Blend 1 /HSample [%4] /VSample [%4]>> >> "
                                       "setdistillerparams")
                            .arg(QLatin1String(setPdfWriteGuard), QLatin1String(blk.jpegDict),
                                 QLatin1String(q->qFactor), QLatin1String(q->sampling)));
    } else if (blk.type == lists::imageCompressZip) {
        b.AddArgument(QStringLiteral("-d%1ImageFilter=%2").arg(kind, QLatin1String(zipFilter)));
    }
}

} // namespace

void AddColorImageSwitches(GhostscriptInstance &binding)
{
    const ConversionOptions &o = Options();
    AddImageBlock(binding, {o.bColorImageCompress, o.nColorImageCompressType, o.bColorImageResample,
                            o.nColorImageResample, o.nColorImageResution, "Color", "ColorImageDict"});
}

void AddGrayImageSwitches(GhostscriptInstance &binding)
{
    const ConversionOptions &o = Options();
    AddImageBlock(binding, {o.bGreyImageCompress, o.nGreyImageCompressType, o.bGreyImageResample,
                            o.nGreyImageResample, o.nGreyImageResution, "Gray", "GrayImageDict"});
}

void AddMonoImageSwitches(GhostscriptInstance &binding)
{
    const ConversionOptions &o = Options();
    if (!o.bMonoImageCompress) {
        binding.AddArgument(QStringLiteral("-dEncodeMonoImages=false"));
        return;
    }
    binding.AddArgument(QStringLiteral("-dEncodeMonoImages=true"));
    // The filter comes before the downsampling switches here, unlike the
    // colour and grayscale blocks.
    if (const auto *f = lists::at(monoFilters, o.nMonoImageCompressType))
        binding.AddArgument(QStringLiteral("-dMonoImageFilter=%1").arg(QLatin1String(*f)));
    AddResampleSwitches(binding, QStringLiteral("Mono"), o.bMonoImageResample, o.nMonoImageResample,
                        o.nMonoImageResution);
}
