#include "ConversionOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstring>

namespace {

using O = ConversionOptions;

OptionField num(const char *name, OptionKind kind, int32_t O::*member, int32_t def)
{
    return {name, kind, member, nullptr, def};
}

OptionField txt(const char *name, OptionKind kind, QString O::*member)
{
    return {name, kind, nullptr, member, 0};
}

OptionField later(OptionField field)
{
    field.addedLater = true;
    return field;
}

constexpr auto F = OptionKind::Flag;
constexpr auto I = OptionKind::Index;
constexpr auto N = OptionKind::Number;

} // namespace

const std::vector<OptionField> &OptionFields()
{
    // nConvertArea is numeric in the record but stored like a flag.
    static const std::vector<OptionField> fields = {
        num("nConvertArea", F, &O::nConvertArea, 0),
        num("bExplorer", F, &O::bExplorer, 0),
        num("bFeedBack", F, &O::bFeedBack, 0),
        txt("strFolder", OptionKind::Text, &O::strFolder),
        num("nFolder", I, &O::nFolder, 0),
        num("nAutoRotatePage", I, &O::nAutoRotatePage, 1),
        num("nCompatiblity", I, &O::nCompatiblity, 2),
        num("nPreserveOverprintSettings", I, &O::nPreserveOverprintSettings, 1),
        num("nSolution", I, &O::nSolution, 2),
        num("bCompressText", F, &O::bCompressText, 1),
        num("bColorImageCompress", F, &O::bColorImageCompress, 1),
        num("nColorImageCompressType", I, &O::nColorImageCompressType, 0),
        num("bColorImageResample", F, &O::bColorImageResample, 0),
        num("nColorImageResample", I, &O::nColorImageResample, 1),
        num("nColorImageResution", I, &O::nColorImageResution, 1),
        num("bGreyImageCompress", F, &O::bGreyImageCompress, 1),
        num("nGreyImageCompressType", I, &O::nGreyImageCompressType, 0),
        num("bGreyImageResample", F, &O::bGreyImageResample, 0),
        num("nGreyImageResample", I, &O::nGreyImageResample, 1),
        num("nGreyImageResution", I, &O::nGreyImageResution, 1),
        num("bMonoImageCompress", F, &O::bMonoImageCompress, 1),
        num("nMonoImageCompressType", I, &O::nMonoImageCompressType, 0),
        num("bMonoImageResample", F, &O::bMonoImageResample, 0),
        num("nMonoImageResample", I, &O::nMonoImageResample, 1),
        num("nMonoImageResution", I, &O::nMonoImageResution, 1),
        num("bEmbedAllFont", F, &O::bEmbedAllFont, 1),
        num("bEmbedPercentFont", F, &O::bEmbedPercentFont, 1),
        num("nPercentFont", N, &O::nPercentFont, 100),
        num("bColorsCMYKToRGB", F, &O::bColorsCMYKToRGB, 0),
        num("bColorsPreserveHalftone", F, &O::bColorsPreserveHalftone, 0),
        num("bColorsPreserveOverprint", F, &O::bColorsPreserveOverprint, 0),
        num("bColorsPreserveTransfer", F, &O::bColorsPreserveTransfer, 0),
        num("nColorModel", I, &O::nColorModel, 0),
        txt("strUserPassword", OptionKind::Secret, &O::strUserPassword),
        txt("strOwnerPassword", OptionKind::Secret, &O::strOwnerPassword),
        num("bDisallowPrint", F, &O::bDisallowPrint, 0),
        num("bDisallowCopy", F, &O::bDisallowCopy, 1),
        num("bDisallowModifyDoc", F, &O::bDisallowModifyDoc, 0),
        num("bDisallowModifyComment", F, &O::bDisallowModifyComment, 0),
        num("bAllowPrintLow", F, &O::bAllowPrintLow, 1),
        num("bAllowFillForm", F, &O::bAllowFillForm, 1),
        num("bAllowScreen", F, &O::bAllowScreen, 1),
        num("bAllowAssembly", F, &O::bAllowAssembly, 1),
        num("bUseSecurity", F, &O::bUseSecurity, 0),
        num("nLevel", I, &O::nLevel, 1),
        // On unless turned off, as Publisher's own PDFs are tagged; older
        // stores lack it and get it on.
        later(num("bTaggedPdf", F, &O::bTaggedPdf, 1)),
        // Off unless chosen: PDF/A rules out encryption and some content.
        later(num("nPdfA", I, &O::nPdfA, 0)),
    };
    return fields;
}

const OptionField *FindOptionField(const char *name)
{
    for (const OptionField &field : OptionFields()) {
        if (std::strcmp(field.name, name) == 0)
            return &field;
    }
    return nullptr;
}

void ConversionOptions::ResetToDefaults()
{
    for (const OptionField &field : OptionFields()) {
        if (field.number)
            this->*field.number = field.defaultValue;
        else
            (this->*field.text).clear();
    }
    // An unknown documents folder leaves a lone separator, like a failed
    // shell lookup would.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    strFolder = folder;
}

ConversionOptions &Options()
{
    static ConversionOptions options;
    return options;
}

int32_t PdfAChoice(const ConversionOptions &options)
{
    return options.nPdfA == 1 || options.nPdfA == 2 ? options.nPdfA : 0;
}

QString PdfAConflict(const ConversionOptions &options)
{
    const int32_t level = PdfAChoice(options);
    if (level == 0)
        return {};
    const QString name = QString::fromLatin1(level == 2 ? "PDF/A-2a" : "PDF/A-2b");
    if (options.bUseSecurity)
        return QCoreApplication::translate("PdfA", "%1 cannot be encrypted or protected by passwords: "
                                                   "turn security off or choose no PDF/A.")
            .arg(name);
    if (level == 2 && !options.bTaggedPdf)
        return QCoreApplication::translate("PdfA", "PDF/A-2a needs a tagged PDF: turn tags on or choose PDF/A-2b.");
    return {};
}
