#include "ghostscript/GhostscriptInstance.h"
#include "ghostscript/PdfWrite.h"
#include "options/ConversionOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Debian installs Ghostscript's sRGB profile twice: once for colour
// management in general (libgs-common) and once beside the interpreter's
// own resources (libgs10-common, under its version). Any one will do.
QString FindSrgbProfile(const QString &resourcePath)
{
    QStringList candidates;
    // The resource path names ".../<version>/Resource/Init" and the like;
    // the profiles of that very interpreter lie beside them.
    for (const QString &folder : resourcePath.split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        QDir dir(folder);
        for (int up = 0; up < 3 && !dir.isRoot(); ++up) {
            candidates << dir.filePath(QStringLiteral("iccprofiles/srgb.icc"));
            dir.cdUp();
        }
    }
    candidates << QStringLiteral("/usr/share/color/icc/ghostscript/srgb.icc");
    // Newest version first.
    QStringList versions = QDir(QStringLiteral("/usr/share/ghostscript")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return b < a; });
    for (const QString &version : versions)
        candidates << QStringLiteral("/usr/share/ghostscript/%1/iccprofiles/srgb.icc").arg(version);
    for (const QString &path : candidates) {
        const QFileInfo info(path);
        // A profile is a few kilobytes; anything else there is not one.
        if (info.isFile() && info.isReadable() && info.size() > 128 && info.size() < (1 << 20))
            return info.canonicalFilePath();
    }
    return {};
}

// `text` as a PostScript string literal: no byte of it can end the string
// or reach the interpreter as code.
QString PostScriptString(const QString &text)
{
    QString out = QStringLiteral("(");
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '(' || byte == ')' || byte == '\\')
            out += QString(QLatin1Char('\\')) + QLatin1Char(c);
        else if (byte < 0x20 || byte >= 0x7f)
            out += QStringLiteral("\\%1").arg(byte, 3, 8, QLatin1Char('0'));
        else
            out += QLatin1Char(c);
    }
    return out + QLatin1Char(')');
}

} // namespace

QString SrgbProfilePath(const GhostscriptInstance &binding)
{
    return FindSrgbProfile(binding.Library().location.resourcePath);
}

Result<void> AddPdfASwitches(GhostscriptInstance &binding, const ConversionOptions &options)
{
    if (PdfAChoice(options) == 0)
        return {};
    // Dropping the encryption or the claim silently would give the user
    // something other than what was asked for.
    if (const QString conflict = PdfAConflict(options); !conflict.isEmpty())
        return Failure{conflict, conflict, QString(), platform::PromptIcon::Information};
    const QString profile = SrgbProfilePath(binding);
    if (profile.isEmpty()) {
        const QString why = QCoreApplication::translate(
            "PdfA", "PDF/A needs Ghostscript's sRGB colour profile (srgb.icc), which is not installed.");
        return Failure{why, why, QString(), platform::PromptIcon::Information};
    }
    binding.AddArgument(QStringLiteral("-dPDFA=2"));
    // What cannot conform makes Ghostscript write a plain PDF without the
    // PDF/A identification (policy 0); the check after it then refuses the
    // file rather than dropping content to keep the claim (policy 1).
    binding.AddArgument(QStringLiteral("-dPDFACompatibilityPolicy=0"));
    // -dSAFER reads no file it is not told of.
    binding.AddArgument(QStringLiteral("--permit-file-read=%1").arg(profile));
    // The output intent ([ISO 19005-2] 6.2.3): the sRGB profile, embedded,
    // which every colour is converted to.
    binding.AddPostScript(QStringLiteral("[/_objdef {tessal_icc} /type /stream /OBJ pdfmark "
                                         "[{tessal_icc} << /N 3 >> /PUT pdfmark "
                                         "[{tessal_icc} %1 (r) file /PUT pdfmark "
                                         "[/_objdef {tessal_intent} /type /dict /OBJ pdfmark "
                                         "[{tessal_intent} << /Type /OutputIntent /S /GTS_PDFA1 "
                                         "/DestOutputProfile {tessal_icc} /OutputConditionIdentifier (sRGB) "
                                         "/Info (sRGB IEC61966-2.1) >> /PUT pdfmark "
                                         "[{Catalog} << /OutputIntents [ {tessal_intent} ] >> /PUT pdfmark")
                              .arg(PostScriptString(profile)));
    return {};
}
