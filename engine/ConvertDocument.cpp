#include "engine/Conversion.h"
#include "engine/EngineLog.h"
#include "engine/PrintWait.h"
#include "engine/PublisherCalls.h"
#include "engine/Trace.h"

#include "app/CommandLineArgs.h"
#include "base/ProductNames.h"
#include "ghostscript/GhostscriptInstance.h"
#include "ghostscript/PdfWrite.h"
#include "support/ShellHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <filesystem>

namespace {

const QString kPrinter = QString::fromLatin1(names::kPrinter);

// Opens the document, prints the page range into `printFile` through the
// virtual printer, and puts the document back as it was. When a step fails
// after the document was opened, the printer is put back and the document
// closed all the same, so the server does not collect open documents.
Result<void> PrintThroughServer(const QString &source, const QString &printFile, ConversionOwner &owner)
{
    using namespace publisher;
    // The server's description where it gave one, in words a user can act on.
    auto failed = [](const char *step, const platform::DispatchError &error) -> Result<void> {
        qCInfo(lcEngine) << step << "failed:" << error.source << error.description;
        return Failure::logOnly(error.description.isEmpty()
                                    ? QStringLiteral("The Publisher server failed at %1.").arg(QLatin1String(step))
                                    : error.description);
    };
    platform::Dispatch &app = *owner.m_application;

    engine::TraceStage("open");
    // The reference OpenDoc returns is held until the document is done with,
    // whatever the server does when a reference is released.
    auto opened = OpenDoc(app, source);
    if (!opened) return failed("OpenDoc", opened.error());
    auto active = ActiveDoc(app);
    if (!active) {
        if (*opened) (void)CloseDoc(**opened);
        return failed("ActiveDoc", active.error());
    }
    owner.m_document = *active;
    platform::Dispatch &doc = *owner.m_document;

    auto savedPrinter = GetDocPrinter(doc);
    if (!savedPrinter) {
        (void)CloseDoc(doc);
        return failed("DocPrinter get", savedPrinter.error());
    }
    // Puts the document back as it was after a failed step.
    auto giveUp = [&](const char *step, const platform::DispatchError &error) {
        if (!savedPrinter->isEmpty()) (void)SetDocPrinter(doc, *savedPrinter);
        (void)CloseDoc(doc);
        return failed(step, error);
    };
    if (auto put = SetDocPrinter(doc, kPrinter); !put) {
        (void)CloseDoc(doc);
        return failed("DocPrinter put", put.error());
    }
    auto pages = DocPages(doc);
    if (!pages) return giveUp("DocPages", pages.error());
    owner.m_pages = *pages;
    auto pageCount = PageCount(*owner.m_pages);
    if (!pageCount) return giveUp("PageCount", pageCount.error());

    engine::TraceStage("print");
    const CommandLineArgs &args = commandLineArgs();
    int32_t first = 1, last = *pageCount;
    if (args.firstPage >= 1 && args.lastPage >= 1 && args.lastPage >= args.firstPage) {
        first = args.firstPage;
        last = std::min(args.lastPage, *pageCount);
    }
    if (auto printed = PrintRange(doc, first, last, printFile); !printed)
        return giveUp("PrintRange", printed.error());
    // A document that named no printer has none to get back; the server
    // would refuse an empty name.
    if (!savedPrinter->isEmpty()) {
        if (auto back = SetDocPrinter(doc, *savedPrinter); !back) {
            (void)CloseDoc(doc);
            return failed("DocPrinter put back", back.error());
        }
    }
    if (auto closed = CloseDoc(doc); !closed) return failed("CloseDoc", closed.error());
    return {};
}

// An empty file of ours beside `target` for the new PDF; empty on failure.
QString CreateTemporaryOutput(const QString &target)
{
    const QString folder = QFileInfo(target).absolutePath() + QLatin1Char('/');
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = folder + QStringLiteral(".tessal-%1.pdf")
                                          .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        QFile f(name);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return name;
        if (f.exists()) continue;
        break; // the folder does not take new files
    }
    return {};
}

// Where the PDF really goes: an output that is a link is replaced where it
// points, as writing through it would.
QString OutputTarget(const QString &output)
{
    const QFileInfo info(output);
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : output;
}

// Puts the complete temporary PDF in place of `target`, so an old PDF
// survives a failed conversion.
Result<void> ReplaceOutput(const QString &temporary, const QString &target)
{
    engine::TraceStage("rename");
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temporary).toStdString(),
                            QFile::encodeName(target).toStdString(), ec);
    if (ec) {
        qCInfo(lcEngine) << "cannot replace" << target << QString::fromStdString(ec.message());
        QFile::remove(temporary);
        return Failure::logOnly(QStringLiteral("Cannot replace %1: %2").arg(target, QString::fromStdString(ec.message())));
    }
    return {};
}

// `failure` as the pipeline reports it: what the user must be told stays,
// the log hears `logText`.
Failure Retold(Failure failure, const QString &logText)
{
    qCInfo(lcEngine) << failure.logText;
    failure.logText = logText;
    return failure;
}

// The steps from the started interpreter to the finished PDF at `temporary`.
Result<void> PrintAndMakePdf(const QString &source, const QString &printFile, const QString &temporary,
                             GhostscriptInstance &gs, PdfWriteRun &pdfWrite, ConversionOwner &owner)
{
    if (!gs.IsReady())
        return Retold(gs.Status().error(), QStringLiteral("Ghostscript could not be started."));
    if (Result<void> started = pdfWrite.Start(printFile, temporary); !started)
        return Retold(started.error(), QStringLiteral("Ghostscript cannot run with these PDF options."));
    if (Result<void> printed = PrintThroughServer(source, printFile, owner); !printed)
        return printed;
    engine::TraceStage("wait");
    if (!engine::WaitForPrintFile(printFile, engine::CurrentPrintWait(), &owner.m_stopRequested))
        return Failure::logOnly(QStringLiteral("The printed document did not arrive in time."));
    engine::TraceStage("ghostscript");
    Result<void> finished = pdfWrite.Finish();
    if (!finished || owner.m_stopRequested.load())
        return Retold(finished ? Failure() : finished.error(), QStringLiteral("Ghostscript could not make the PDF."));
    return {};
}

} // namespace

Result<void> ConvertDocument(const QString &source, const QString &output, ConversionOwner &owner)
{
    if (!owner.m_application)
        return Failure::logOnly(QStringLiteral("The Publisher server is not running."));
    if (owner.m_stopRequested.load())
        return Failure::logOnly(QStringLiteral("Stopped."));
    const QString tempFolder = TempFolder();
    if (tempFolder.isEmpty())
        return Failure::logOnly(QStringLiteral("There is no private temporary folder."));
    const QString printFile = tempFolder + QStringLiteral("temp0001.ps");

    // A file left by an earlier run could pass for this document's.
    std::error_code ec;
    const std::string nativePrintFile = QFile::encodeName(printFile).toStdString();
    std::filesystem::remove(nativePrintFile, ec);
    if (std::filesystem::exists(std::filesystem::symlink_status(nativePrintFile))) {
        qCInfo(lcEngine) << "cannot remove the old print file" << printFile;
        return Failure::logOnly(QStringLiteral("Cannot remove the old print file %1.").arg(printFile));
    }

    const QString target = OutputTarget(output);
    const QString temporary = CreateTemporaryOutput(target);
    if (temporary.isEmpty()) {
        qCInfo(lcEngine) << "cannot create a file beside" << target;
        return Failure::logOnly(QStringLiteral("Cannot create a file in the folder of %1.").arg(target));
    }

    // Ghostscript starts up while the server prints, and reads the print
    // file once it is complete.
    GhostscriptInstance gs;
    gs.SetStopFlag(&owner.m_stopRequested);
    PdfWriteRun pdfWrite(gs);
    Result<void> converted = PrintAndMakePdf(source, printFile, temporary, gs, pdfWrite, owner);
    if (owner.m_stopRequested.load())
        converted = Failure::logOnly(QStringLiteral("Stopped."));
    pdfWrite.Abandon();
    if (converted)
        converted = ReplaceOutput(temporary, target);
    else
        QFile::remove(temporary);
    QFile::remove(printFile);
    engine::TraceStage("done");
    return converted;
}
