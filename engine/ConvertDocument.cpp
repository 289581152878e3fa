#include "engine/Conversion.h"
#include "engine/EngineLog.h"
#include "engine/PrintWait.h"
#include "engine/PublisherCalls.h"
#include "engine/Trace.h"

#include "app/CommandLineArgs.h"
#include "ghostscript/GhostscriptInstance.h"
#include "ghostscript/PdfWrite.h"
#include "support/ShellHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <filesystem>

namespace {

const QString kPrinter = QStringLiteral("Inkwell");

// Opens the document, prints the page range into `printFile` through the
// virtual printer, and puts the document back as it was. When a step fails
// after the document was opened, the printer is put back and the document
// closed all the same, so the server does not collect open documents.
bool PrintThroughServer(const QString &source, const QString &printFile, ConversionOwner &owner)
{
    using namespace publisher;
    platform::DispatchError error;
    auto failed = [&](const char *step) {
        qCInfo(lcEngine) << step << "failed:" << error.source << error.description;
        if (owner.m_failure.isEmpty())
            owner.m_failure = error.description.isEmpty()
                                  ? QStringLiteral("The Publisher server failed at %1.").arg(QLatin1String(step))
                                  : error.description;
        return false;
    };
    platform::Dispatch &app = *owner.m_application;

    engine::TraceStage("open");
    // The reference OpenDoc returns is held until the document is done with,
    // whatever the server does when a reference is released.
    std::shared_ptr<platform::Dispatch> opened;
    if (!OpenDoc(app, source, opened, &error)) return failed("OpenDoc");
    if (!ActiveDoc(app, owner.m_document, &error)) {
        failed("ActiveDoc");
        platform::DispatchError ignored;
        if (opened) CloseDoc(*opened, &ignored);
        return false;
    }
    platform::Dispatch &doc = *owner.m_document;

    QString savedPrinter;
    bool printerChanged = false;
    auto cleanUp = [&] {
        platform::DispatchError ignored;
        if (printerChanged && !savedPrinter.isEmpty()) SetDocPrinter(doc, savedPrinter, &ignored);
        CloseDoc(doc, &ignored);
    };
    int32_t pageCount = 0;
    bool ok = GetDocPrinter(doc, savedPrinter, &error) || failed("DocPrinter get");
    ok = ok && (SetDocPrinter(doc, kPrinter, &error) || failed("DocPrinter put"));
    printerChanged = ok;
    ok = ok && (DocPages(doc, owner.m_pages, &error) || failed("DocPages"));
    ok = ok && (PageCount(*owner.m_pages, pageCount, &error) || failed("PageCount"));
    if (ok) {
        engine::TraceStage("print");
        const CommandLineArgs &args = commandLineArgs();
        int32_t first = 1, last = pageCount;
        if (args.firstPage >= 1 && args.lastPage >= 1 && args.lastPage >= args.firstPage) {
            first = args.firstPage;
            last = std::min(args.lastPage, pageCount);
        }
        ok = PrintRange(doc, first, last, printFile, &error) || failed("PrintRange");
    }
    if (!ok) {
        cleanUp();
        return false;
    }
    printerChanged = false;
    // A document that named no printer has none to get back; the server
    // would refuse an empty name.
    if (!savedPrinter.isEmpty() && !SetDocPrinter(doc, savedPrinter, &error)) {
        failed("DocPrinter put back");
        cleanUp();
        return false;
    }
    return CloseDoc(doc, &error) || failed("CloseDoc");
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
bool ReplaceOutput(const QString &temporary, const QString &target, QString &failure)
{
    engine::TraceStage("rename");
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temporary).toStdString(),
                            QFile::encodeName(target).toStdString(), ec);
    if (ec) {
        qCInfo(lcEngine) << "cannot replace" << target << QString::fromStdString(ec.message());
        failure = QStringLiteral("Cannot replace %1: %2").arg(target, QString::fromStdString(ec.message()));
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace

bool ConvertDocument(const QString &source, const QString &output, ConversionOwner &owner)
{
    owner.m_failure.clear();
    if (!owner.m_application || owner.m_stopRequested.load()) return false;
    const QString tempFolder = TempFolder();
    if (tempFolder.isEmpty()) return false;
    const QString printFile = tempFolder + QStringLiteral("temp0001.ps");

    // A file left by an earlier run could pass for this document's.
    std::error_code ec;
    const std::string nativePrintFile = QFile::encodeName(printFile).toStdString();
    std::filesystem::remove(nativePrintFile, ec);
    if (std::filesystem::exists(std::filesystem::symlink_status(nativePrintFile))) {
        qCInfo(lcEngine) << "cannot remove the old print file" << printFile;
        owner.m_failure = QStringLiteral("Cannot remove the old print file %1.").arg(printFile);
        return false;
    }

    const QString target = OutputTarget(output);
    const QString temporary = CreateTemporaryOutput(target);
    if (temporary.isEmpty()) {
        qCInfo(lcEngine) << "cannot create a file beside" << target;
        owner.m_failure = QStringLiteral("Cannot create a file in the folder of %1.").arg(target);
        return false;
    }

    // Ghostscript starts up while the server prints, and reads the print
    // file once it is complete.
    GhostscriptInstance binding;
    binding.SetStopFlag(&owner.m_stopRequested);
    PdfWriteRun pdfWrite(binding);
    auto fail = [&](const QString &why) {
        if (owner.m_failure.isEmpty()) owner.m_failure = why;
        return false;
    };
    bool converted = binding.IsReady() ? pdfWrite.Start(printFile, temporary) ||
                                             fail(QStringLiteral("Ghostscript cannot run with these PDF options."))
                                       : fail(QStringLiteral("Ghostscript could not be started."));
    converted = converted && PrintThroughServer(source, printFile, owner);
    if (converted) {
        engine::TraceStage("wait");
        converted = engine::WaitForPrintFile(printFile, engine::CurrentPrintWait(), &owner.m_stopRequested) ||
                    fail(QStringLiteral("The printed document did not arrive in time."));
    }
    if (converted) {
        engine::TraceStage("ghostscript");
        converted = (pdfWrite.Finish() && !owner.m_stopRequested.load()) ||
                    fail(QStringLiteral("Ghostscript could not make the PDF."));
    }
    if (owner.m_stopRequested.load()) owner.m_failure = QStringLiteral("Stopped.");
    pdfWrite.Abandon();
    if (converted)
        converted = ReplaceOutput(temporary, target, owner.m_failure);
    else
        QFile::remove(temporary);
    QFile::remove(printFile);
    engine::TraceStage("done");
    return converted;
}
