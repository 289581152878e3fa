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
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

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
    if (const auto *level = lists::at(lists::compatibilityLevels, o.nCompatiblity))
        b.AddArgument(QStringLiteral("-dCompatibilityLevel=%1").arg(QLatin1String(*level)));
    if (const auto *dpi = lists::at(lists::resolutions, o.nSolution))
        b.AddArgument(QStringLiteral("-r%1x%1").arg(*dpi));
    if (const auto *model = lists::at(colorModels, o.nColorModel)) {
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

namespace {

// The title in the header comments of the print file at `path` (its
// "%%Title:" line, with octal escapes for Latin-1 characters), as a mark
// for the document information; empty when there is none. A mark in the
// document itself comes later and wins.
std::string TitleMark(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (int line = 0; line < 64 && !file.atEnd(); ++line) {
        const QByteArray text = file.readLine(1024).trimmed();
        if (text.startsWith("%%EndComments"))
            break;
        if (!text.startsWith("%%Title:"))
            continue;
        const QByteArray raw = text.mid(8).trimmed();
        QString title;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 3 < raw.size()) {
                bool ok = false;
                const int code = raw.mid(i + 1, 3).toInt(&ok, 8);
                if (ok && code <= 0xff) {
                    title += QChar(code);
                    i += 3;
                    continue;
                }
            }
            title += QChar(uchar(raw[i]));
        }
        if (title.isEmpty())
            return {};
        QByteArray utf16 = "FEFF";
        for (QChar c : title)
            utf16 += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
        return "[ /Title <" + utf16.toStdString() + "> /DOCINFO pdfmark\n";
    }
    return {};
}

// `path` as a PostScript string that no character in it can end early:
// hex digits of its bytes.
std::string PostScriptString(const QString &path)
{
    return "<" + QFile::encodeName(path).toHex().toStdString() + ">";
}

} // namespace

KeptPdfWrite::KeptPdfWrite(const std::atomic<bool> *stop, int documentsEach)
    : m_stop(stop), m_documentsEach(std::max(1, documentsEach))
{
    // The descriptor each document's PDF is reached through; until then
    // it holds nothing.
    m_slot = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // The placeholder is a file in memory: nothing on disk to leave behind.
    m_placeholder = ::memfd_create("tessal-pdf-placeholder", MFD_CLOEXEC);
}

KeptPdfWrite::~KeptPdfWrite()
{
    End();
    for (int fd : {m_slot, m_placeholder})
        if (fd >= 0)
            ::close(fd);
}

QString KeptPdfWrite::SlotPath() const
{
    return QStringLiteral("/proc/self/fd/%1").arg(m_slot);
}

QString KeptPdfWrite::PlaceholderPath() const
{
    return QStringLiteral("/proc/self/fd/%1").arg(m_placeholder);
}

void KeptPdfWrite::ClearSlot()
{
    const int empty = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (empty >= 0) {
        ::dup3(empty, m_slot, O_CLOEXEC);
        ::close(empty);
    }
}

void KeptPdfWrite::End()
{
    if (m_binding) {
        m_binding->Exit();
        m_binding.reset();
    }
    m_arguments.clear();
    m_documents = 0;
    ClearSlot();
    if (m_placeholder >= 0 && ::ftruncate(m_placeholder, 0) != 0)
        qCInfo(lcGs) << "the placeholder PDF could not be emptied";
}

Result<void> KeptPdfWrite::Prepare(const ConversionOptions &options)
{
    m_optionsRefused = false;
    if (m_slot < 0 || m_placeholder < 0)
        return Failure::logOnly(QStringLiteral("No descriptor is left for the PDF."));
    auto newBinding = [this] {
        auto binding = std::make_unique<GhostscriptInstance>(m_stop);
        binding->SetStopFlag(m_stop);
        return binding;
    };
    std::unique_ptr<GhostscriptInstance> fresh;
    if (!m_binding) {
        fresh = newBinding();
        if (!fresh->IsReady())
            return fresh->Status();
    }
    GhostscriptInstance *binding = m_binding ? m_binding.get() : fresh.get();
    // The arguments of a one-off run on the placeholder, which the
    // interpreter writes to between documents; then without its end
    // (-dBATCH) and its input, and allowed to write the one path each
    // document's PDF is reached through (the run's -sOutputFile is the only
    // other file it may write).
    if (Result<void> prepared = PrepareRun(PlaceholderPath(), *binding, PlaceholderPath(), options); !prepared) {
        m_optionsRefused = true;
        return prepared;
    }
    std::vector<std::string> arguments = binding->Arguments();
    binding->ClearArguments();
    arguments.pop_back();
    arguments.erase(std::remove(arguments.begin(), arguments.end(), std::string("-dBATCH")), arguments.end());
    // Its comment parser keeps a title from one document to the next in
    // some orders (a document after two with the same title gets theirs):
    // each document's title is handed over as a mark instead (Write).
    std::replace(arguments.begin(), arguments.end(), std::string("-dParseDSCCommentsForDocInfo=true"),
                 std::string("-dParseDSCCommentsForDocInfo=false"));
    arguments.insert(arguments.begin() + 1, "--permit-file-write=" + SlotPath().toStdString());
    if (m_binding && arguments == m_arguments && m_documents < m_documentsEach)
        return {};
    if (!fresh) {
        End();
        fresh = newBinding();
        if (!fresh->IsReady())
            return fresh->Status();
    }
    fresh->ReplaceArguments(arguments);
    const int code = fresh->Run();
    fresh->ClearArguments();
    if (code != 0) {
        qCInfo(lcGs) << "a kept interpreter failed to start:" << code;
        fresh->Exit();
        return Failure::logOnly(QStringLiteral("The interpreter could not be started (%1).").arg(code));
    }
    ++m_starts;
    m_binding = std::move(fresh);
    m_arguments = std::move(arguments);
    return {};
}

Result<void> KeptPdfWrite::Write(const QString &psPath, const QString &pdfPath)
{
    if (!m_binding)
        return Failure::logOnly(QStringLiteral("No interpreter was readied for %1.").arg(pdfPath));
    // The interpreter reaches the PDF through the slot, whatever its name.
    const int fd = ::open(QFile::encodeName(pdfPath).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return Failure::logOnly(QStringLiteral("Cannot open %1: %2.").arg(pdfPath, QString::fromLocal8Bit(std::strerror(errno))));
    const bool placed = ::dup3(fd, m_slot, O_CLOEXEC) >= 0;
    ::close(fd);
    if (!placed)
        return Failure::logOnly(QStringLiteral("Cannot open %1.").arg(pdfPath));
    GhostscriptInstance &gs = *m_binding;
    auto failed = [this](const char *step, int code) -> Result<void> {
        qCInfo(lcGs) << "the kept interpreter failed at" << step << "with" << code;
        End();
        return Failure::logOnly(QStringLiteral("The interpreter ended with %1 and wrote no PDF.").arg(code));
    };
    if (int code = gs.RunString("<< /OutputFile " + PostScriptString(SlotPath()) + " >> setpagedevice"); code != 0)
        return failed("opening the PDF", code);
    if (int code = gs.RunString("/tessal_job save def"); code != 0)
        return failed("save", code);
    if (const std::string title = TitleMark(psPath); !title.empty())
        if (int code = gs.RunString(title); code != 0)
            return failed("the title", code);
    if (int code = gs.RunFileInPieces(psPath); code != 0) {
        // The document ended the interpreter: that ended its PDF too.
        if (code == GhostscriptInstance::QuitCode) {
            End();
            return CheckPdfComplete(pdfPath);
        }
        return failed("the print file", code);
    }
    if (int code = gs.RunString("clear cleardictstack tessal_job restore"); code != 0)
        return failed("restore", code);
    // Going back to the placeholder ends the document's PDF.
    if (int code = gs.RunString("<< /OutputFile " + PostScriptString(PlaceholderPath()) + " >> setpagedevice"); code != 0)
        return failed("ending the PDF", code);
    ClearSlot();
    ++m_documents;
    if (Result<void> complete = CheckPdfComplete(pdfPath); !complete) {
        End();
        return complete;
    }
    return {};
}
