#include "ghostscript/PdfWrite.h"

#include "ghostscript/GhostscriptInstance.h"
#include "ghostscript/GhostscriptLog.h"
#include "options/ConversionOptions.h"
#include "options/OptionLists.h"
#include "support/ShellHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

constexpr std::array<const char *, 3> colorModels = {"RGB", "CMYK", "Gray"};
constexpr std::array<const char *, 3> autoRotations = {"/None", "/All", "/PageByPage"};

// The library's resource path, or the system folder's lib and fonts folders
// when the location gave none.
QString IncludeSwitch(const GhostscriptInstance &binding)
{
    const QString &resources = binding.Library().location.resourcePath;
    if (!resources.isEmpty())
        return QStringLiteral("-I%1").arg(resources);
    const QString system = WithTrailingSeparator(SystemFolder());
    const QString sep = QDir::separator();
    return QStringLiteral("-I%1lib%2%3%1fonts%2").arg(system, sep, QString(QDir::listSeparator()));
}

// Steps 9 to 33: the general options, then the output file.
void AddGeneralSwitches(GhostscriptInstance &b, const QString &pdfPath, const ConversionOptions &o)
{
    // Positions outside their lists come from hand-edited settings; the
    // switch is then left to the interpreter's default.
    // PDF/A-2 raises the version and converts every colour to the sRGB of
    // its output intent; the engine's log says so.
    const bool archival = PdfAChoice(o) != 0;
    if (archival)
        b.AddArgument(QStringLiteral("-dCompatibilityLevel=%1").arg(QLatin1String(kPdfAVersion)));
    else if (const auto *level = lists::at(lists::compatibilityLevels, o.nCompatiblity))
        b.AddArgument(QStringLiteral("-dCompatibilityLevel=%1").arg(QLatin1String(*level)));
    if (const auto *dpi = lists::at(lists::resolutions, o.nSolution))
        b.AddArgument(QStringLiteral("-r%1x%1").arg(*dpi));
    if (const auto *model = lists::at(colorModels, archival ? 0 : o.nColorModel)) {
        b.AddArgument(QStringLiteral("-dProcessColorModel=/Device%1").arg(QLatin1String(*model)));
        // Ghostscript 9.x and later convert page colours only when asked:
        // without this a grey or CMYK choice would leave RGB text and shapes.
        b.AddArgument(QStringLiteral("-sColorConversionStrategy=%1").arg(QLatin1String(*model)));
    }
    if (const auto *rotate = lists::at(autoRotations, o.nAutoRotatePage))
        b.AddArgument(QStringLiteral("-dAutoRotatePages=%1").arg(QLatin1String(*rotate)));
    b.AddArgument(QStringLiteral("-dCompressPages=%1").arg(GhostscriptInstance::BoolText(o.bCompressText)));
    b.AddArgument(QStringLiteral("-dEmbedAllFonts=%1").arg(GhostscriptInstance::BoolText(o.bEmbedAllFont)));
    b.AddArgument(QStringLiteral("-dSubsetFonts=%1").arg(GhostscriptInstance::BoolText(o.bEmbedPercentFont)));
    const int32_t percent = o.nPercentFont < 0 || o.nPercentFont > 100 ? 100 : o.nPercentFont;
    b.AddArgument(QStringLiteral("-dMaxSubsetPct=%1").arg(percent));
    b.AddArgument(QStringLiteral("-dConvertCMYKImagesToRGB=%1").arg(GhostscriptInstance::BoolText(o.bColorsCMYKToRGB)));
    b.AddArgument(QStringLiteral("-dUCRandBGInfo=/Preserve"));
    b.AddArgument(QStringLiteral("-dUseFlateCompression=true"));
    b.AddArgument(QStringLiteral("-dParseDSCCommentsForDocInfo=true"));
    b.AddArgument(QStringLiteral("-dParseDSCComments=true"));
    b.AddArgument(QStringLiteral("-dOPM=%1").arg(QLatin1String("0")));
    b.AddArgument(QStringLiteral("-dOffOptimizations=0"));
    b.AddArgument(QStringLiteral("-dLockDistillerParams=false"));
    b.AddArgument(QStringLiteral("-dGrayImageDepth=-1"));
    b.AddArgument(QStringLiteral("-dDefaultRenderingIntent=/Default"));
    b.AddArgument(QStringLiteral("-dASCII85EncodePages=false"));
    b.AddArgument(QStringLiteral("-dTransferFunctionInfo=%1")
                      .arg(o.bColorsPreserveTransfer ? QLatin1String("/Preserve") : QLatin1String("/Remove")));
    b.AddArgument(QStringLiteral("-dPreserveHalftoneInfo=%1").arg(GhostscriptInstance::BoolText(o.bColorsPreserveHalftone)));
    b.AddArgument(QStringLiteral("-dOptimize=true"));
    b.AddArgument(QStringLiteral("-dDetectBlends=true"));
    b.AddArgument(QStringLiteral("-q"));
    // A lone "%" would be read as a page-number format and name another file.
    QString output = pdfPath;
    output.replace(u'%', QStringLiteral("%%"));
    b.AddArgument(QStringLiteral("-sOutputFile=%1").arg(output));
}

} // namespace

Result<void> BuildPdfWriteArguments(const QString &psPath, GhostscriptInstance &b, const QString &pdfPath,
                                    const ConversionOptions &options)
{
    b.ClearArguments();
    if (psPath.isEmpty() || pdfPath.isEmpty())
        return Failure::logOnly(QStringLiteral("No PostScript or PDF path was given."));
    // Entry 0 stands where the program name goes; the interpreter skips it.
    b.AddArgument(QStringLiteral("-q"));
    b.AddArgument(QStringLiteral("-dNOPAUSE"));
    b.AddArgument(QStringLiteral("-dSAFER"));
    b.AddArgument(QStringLiteral("-dBATCH"));
    b.AddArgument(QStringLiteral("-sDEVICE=pdfwrite"));
    b.AddArgument(QStringLiteral("-dPDFSETTINGS=/printer"));
    // Before security: PDF/A refuses encryption in words of its own.
    if (Result<void> archival = AddPdfASwitches(b, options); !archival) {
        b.ClearArguments();
        return archival;
    }
    if (Result<void> security = AddSecuritySwitches(b, options); !security) {
        b.ClearArguments();
        return security;
    }
    b.AddArgument(IncludeSwitch(b));
    AddGeneralSwitches(b, pdfPath, options);
    // Switches and -c code reach the device only for files that follow them,
    // so the input file comes last.
    AddColorImageSwitches(b, options);
    AddGrayImageSwitches(b, options);
    AddMonoImageSwitches(b, options);
    b.AddArgument(QStringLiteral("-c"));
    b.MovePostScriptToArguments();
    b.AddArgument(QStringLiteral("-f"));
    // A run that can be stopped reads its input through the binding's
    // standard input, which refuses to go on once the stop flag is set.
    b.AddArgument(b.HasStopFlag() ? QStringLiteral("-_") : psPath);
    return {};
}

namespace {

// Builds the arguments and checks that they may run. The lists are left
// empty when they may not.
Result<void> PrepareRun(const QString &psPath, GhostscriptInstance &binding, const QString &pdfPath,
                        const ConversionOptions &options)
{
    Result<void> built = BuildPdfWriteArguments(psPath, binding, pdfPath, options);
    if (!built || !binding.IsReady()) {
        binding.ClearArguments();
        return built ? binding.Status() : built;
    }
    // A path or password with characters the narrow encoding lacks would
    // name another file or lock the document with another password.
    if (binding.LostCharacters()) {
        qCWarning(lcGs) << "an argument cannot be represented in the locale's encoding; not converted";
        binding.ClearArguments();
        return Failure::logOnly(QStringLiteral("An argument cannot be represented in the locale's encoding."));
    }
    return {};
}

// Ends the interpreter, which writes the end of the PDF, then judges the
// run by both codes and by what it left at `pdfPath`. A failed or stopped run
// leaves a fragment of the document, a refused one an empty file, a full
// disk a PDF cut short: none may pass for a PDF.
Result<void> RunWrotePdf(int code, GhostscriptInstance &binding, const QString &pdfPath)
{
    const int exitCode = binding.Exit();
    const bool ran = (code == 0 || code == GhostscriptInstance::QuitCode) && exitCode == 0;
    if (!ran) {
        qCInfo(lcGs) << "pdfwrite failed: codes" << code << exitCode;
        return Failure::logOnly(QStringLiteral("The interpreter ended with %1 and %2 and wrote no PDF.")
                                    .arg(code)
                                    .arg(exitCode));
    }
    if (Result<void> complete = CheckPdfComplete(pdfPath); !complete) {
        qCInfo(lcGs) << "pdfwrite left an incomplete PDF:" << complete.error().logText;
        return complete;
    }
    return {};
}

void RemoveFile(const QString &path)
{
    const QFileInfo output(path);
    if (output.exists() && !output.isDir())
        QFile::remove(path);
}

// The number after the last "startxref" of `tail`, or -1.
qint64 StartXref(const QByteArray &tail)
{
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0)
        return -1;
    const QByteArray rest = tail.mid(at + 9).trimmed();
    qsizetype end = 0;
    while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9')
        ++end;
    bool ok = false;
    const qint64 offset = rest.left(end).toLongLong(&ok);
    return ok ? offset : -1;
}

} // namespace

Result<void> CheckPdfComplete(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure::logOnly(QStringLiteral("The PDF cannot be read back: %1.").arg(file.errorString()));
    const qint64 size = file.size();
    const Failure cut = Failure::logOnly(QStringLiteral("The PDF was not written completely (%1 bytes).").arg(size));
    // The trailer: "startxref", the offset of the cross-reference, "%%EOF".
    constexpr qint64 kTail = 2048;
    if (size < 16 || !file.seek(std::max<qint64>(0, size - kTail)))
        return cut;
    const QByteArray tail = file.readAll();
    if (!tail.trimmed().endsWith("%%EOF"))
        return cut;
    const qint64 xref = StartXref(tail);
    if (xref <= 0 || xref >= size || !file.seek(xref))
        return cut;
    // A classic table, or a cross-reference stream (an object).
    const QByteArray head = file.read(32);
    static const QRegularExpression object(QStringLiteral("^\\s*\\d+\\s+\\d+\\s+obj"));
    if (!head.startsWith("xref") && !object.match(QString::fromLatin1(head)).hasMatch())
        return cut;
    return {};
}

Result<void> RunPdfWrite(const QString &psPath, GhostscriptInstance &binding, const QString &pdfPath,
                         const ConversionOptions &options)
{
    if (Result<void> prepared = PrepareRun(psPath, binding, pdfPath, options); !prepared)
        return prepared;
    if (binding.HasStopFlag() && !binding.StreamInputFrom(psPath)) {
        binding.ClearArguments();
        return Failure::logOnly(QStringLiteral("Cannot read %1.").arg(psPath));
    }
    const int code = binding.Run();
    binding.ClearArguments();
    Result<void> wrote = RunWrotePdf(code, binding, pdfPath);
    if (!wrote)
        RemoveFile(pdfPath);
    return wrote;
}

PdfWriteRun::~PdfWriteRun()
{
    Abandon();
}

Result<void> PdfWriteRun::Start(const QString &psPath, const QString &pdfPath, const ConversionOptions &options)
{
    // The input reaches a waiting run through the binding's standard input,
    // which only a binding with a stop flag reads.
    if (m_thread.joinable() || !m_binding.HasStopFlag())
        return Failure::logOnly(QStringLiteral("An early start needs a stop flag and no run in progress."));
    if (Result<void> prepared = PrepareRun(psPath, m_binding, pdfPath, options); !prepared)
        return prepared;
    m_psPath = psPath;
    m_pdfPath = pdfPath;
    m_binding.AwaitInput();
    m_thread = std::thread([this] { m_code = m_binding.Run(); });
    return {};
}

Result<void> PdfWriteRun::Finish()
{
    if (!m_thread.joinable())
        return Failure::logOnly(QStringLiteral("No run was started."));
    m_binding.ProvideInput(m_psPath);
    m_thread.join();
    m_binding.ClearArguments();
    Result<void> wrote = RunWrotePdf(m_code, m_binding, m_pdfPath);
    if (!wrote)
        DropFailedOutput();
    return wrote;
}

void PdfWriteRun::DropFailedOutput()
{
    if (m_failedOutput == FailedOutput::Remove)
        RemoveFile(m_pdfPath);
}

void PdfWriteRun::Abandon()
{
    if (!m_thread.joinable())
        return;
    m_binding.AbandonInput();
    m_thread.join();
    m_binding.ClearArguments();
    m_binding.Exit();
    DropFailedOutput();
}
