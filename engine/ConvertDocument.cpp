#include "engine/Conversion.h"
#include "engine/EngineLog.h"
#include "engine/PrintWait.h"
#include "engine/PublisherCalls.h"
#include "engine/Trace.h"

#include "engine/PrintFile.h"

#include "base/ProductNames.h"
#include "ghostscript/PdfWrite.h"
#include "ghostscript/PdfWriteWorker.h"
#include "options/OptionLists.h"
#include "pdf/ArchivalCheck.h"
#include "pdf/TaggedPdf.h"
#include "platform/OutputFile.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <future>

namespace {

const QString kPrinter = QString::fromLatin1(names::kPrinter);

// Opens the document, prints the page range into `printFile` through the
// virtual printer, and puts the document back as it was. When a step fails
// after the document was opened, the printer is put back and the document
// closed all the same, so the server does not collect open documents.
Result<void> PrintThroughServer(const ConversionRequest &request, const QString &printFile,
                                ConversionSession &session)
{
    using namespace publisher;
    // The server's description where it gave one, in words a user can act on.
    auto failed = [](const char *step, const platform::DispatchError &error) -> Result<void> {
        qCInfo(lcEngine) << step << "failed:" << error.source << error.description;
        return Failure::logOnly(error.description.isEmpty()
                                    ? QStringLiteral("The Publisher server failed at %1.").arg(QLatin1String(step))
                                    : error.description);
    };
    platform::Dispatch &app = *session.application;

    engine::TraceStage("open");
    // The reference OpenDoc returns is held until the document is done with,
    // whatever the server does when a reference is released.
    auto opened = OpenDoc(app, request.source);
    if (!opened) return failed("OpenDoc", opened.error());
    auto active = ActiveDoc(app);
    if (!active) {
        if (*opened) (void)CloseDoc(**opened);
        return failed("ActiveDoc", active.error());
    }
    session.document = *active;
    platform::Dispatch &doc = *session.document;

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
    // Untagged is what a document prints as; only a tagged PDF asks.
    if (request.options.bTaggedPdf) {
        if (auto tagged = SetDocTagged(doc, true); !tagged)
            return giveUp("DocTagged put", tagged.error());
    }
    auto pages = DocPages(doc);
    if (!pages) return giveUp("DocPages", pages.error());
    session.pages = *pages;
    auto pageCount = PageCount(*session.pages);
    if (!pageCount) return giveUp("PageCount", pageCount.error());

    engine::TraceStage("print");
    const PageRange &range = request.pages;
    if (range.refuseOutside && range.first > *pageCount) {
        if (!savedPrinter->isEmpty()) (void)SetDocPrinter(doc, *savedPrinter);
        (void)CloseDoc(doc);
        return Failure::logOnly(*pageCount == 1
                                    ? QStringLiteral("The document has 1 page: page %1 is beyond its end.").arg(range.first)
                                    : QStringLiteral("The document has %1 pages: page %2 is beyond its end.")
                                          .arg(*pageCount)
                                          .arg(range.first),
                                FailureKind::PagesOutside);
    }
    int32_t first = 1, last = *pageCount;
    if (range.first >= 1 && range.last >= 1 && range.last >= range.first) {
        first = range.first;
        last = std::min(range.last, *pageCount);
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

// A tagged PDF as Ghostscript wrote it is finished after it (see
// pdf/TaggedPdf.h); what the log should hear goes into the session's notes.
Result<void> FinishTaggedPdf(const QString &pdfPath, const ConversionRequest &request, ConversionSession &session)
{
    const ConversionOptions &o = request.options;
    const std::string password = o.bUseSecurity ? o.strUserPassword.toStdString() : std::string();
    pdf::TaggedPdfOutcome outcome;
    std::string error;
    if (!pdf::finishTaggedPdf(QFile::encodeName(pdfPath).toStdString(), password, outcome, error))
        return Failure::logOnly(
            QStringLiteral("The tagged PDF could not be finished: %1.").arg(QString::fromStdString(error)));
    if (!outcome.tagged) {
        session.notes << QStringLiteral("not tagged: the Publisher server gave the print no structure");
        return {};
    }
    QStringList pictures;
    for (const pdf::FigureWithoutAlt &f : outcome.figuresWithoutAlt)
        pictures << (f.title.empty() ? QStringLiteral("page %1").arg(f.page)
                                     : QStringLiteral("page %1 (%2)").arg(f.page).arg(QString::fromStdString(f.title)));
    if (!pictures.isEmpty())
        session.notes << QStringLiteral("pictures without alternative text: %1").arg(pictures.join(QStringLiteral(", ")));
    for (const pdf::Finding &f : outcome.report.findings)
        qCInfo(lcEngine) << "accessibility check" << f.rule.c_str() << f.detail.c_str();
    qCInfo(lcEngine) << "tagged PDF" << (outcome.claimsUniversalAccess ? "claims PDF/UA-1" : "makes no PDF/UA claim");
    return {};
}

// A PDF/A file as Ghostscript (and the tags step) wrote it is finished and
// checked (pdf/ArchivalCheck.h). It is never kept claiming PDF/A while it
// breaks a rule the check knows: the conversion fails and says which.
Result<void> FinishArchivalPdf(const QString &pdfPath, const ConversionRequest &request, ConversionSession &session)
{
    const int32_t choice = PdfAChoice(request.options);
    const QString name = QString::fromLatin1(choice == 2 ? "PDF/A-2a" : "PDF/A-2b");
    pdf::ArchivalOutcome outcome;
    std::string error;
    if (!pdf::finishArchivalPdf(QFile::encodeName(pdfPath).toStdString(),
                                choice == 2 ? pdf::PdfALevel::A : pdf::PdfALevel::B, outcome, error))
        return Failure::logOnly(QStringLiteral("The %1 file could not be finished: %2.").arg(name, QString::fromStdString(error)));
    for (const pdf::Finding &f : outcome.report.findings)
        qCInfo(lcEngine) << "archival check" << f.rule.c_str() << f.detail.c_str();
    if (!outcome.identified) {
        // What the plain PDF holds that PDF/A forbids, where the check can tell.
        QString why;
        for (const pdf::Finding &f : outcome.report.findings)
            if (f.rule != "identification" && f.rule != "metadata" && f.rule != "output-intent") {
                why = QStringLiteral(" (%1: %2)").arg(QString::fromStdString(f.rule), QString::fromStdString(f.detail));
                break;
            }
        return Failure::logOnly(QStringLiteral("Ghostscript could not make the document conform to %1%2 and wrote a "
                                               "plain PDF instead; no PDF was kept.")
                                    .arg(name, why));
    }
    if (!outcome.claims) {
        const pdf::Finding &first = outcome.report.findings.front();
        return Failure::logOnly(QStringLiteral("The PDF breaks a rule of %1 (%2: %3%4); no PDF was kept.")
                                    .arg(name, QString::fromStdString(first.rule), QString::fromStdString(first.detail),
                                         outcome.report.findings.size() > 1
                                             ? QStringLiteral(", and %1 more").arg(outcome.report.findings.size() - 1)
                                             : QString()));
    }
    session.notes << QStringLiteral("%1: passed the archival check").arg(name);
    return {};
}

// What PDF/A changes of the chosen options, for the log.
void NoteArchivalChanges(const ConversionOptions &o, QStringList &notes)
{
    if (PdfAChoice(o) == 0)
        return;
    if (const auto *level = lists::at(lists::compatibilityLevels, o.nCompatiblity))
        notes << QStringLiteral("PDF version raised from %1 to %2 for PDF/A-2")
                     .arg(QLatin1String(*level), QLatin1String(kPdfAVersion));
    if (o.nColorModel != 0)
        notes << QStringLiteral("colours converted to sRGB for PDF/A-2");
}

// `failure` as the pipeline reports it: what the user must be told stays,
// the log hears `logText`.
Failure Retold(Failure failure, const QString &logText)
{
    qCInfo(lcEngine) << failure.logText;
    failure.logText = logText;
    return failure;
}

// The steps from the print to the finished PDF in `pdf`. The document's
// interpreter starts while the server prints, and reads the print file once
// it is complete.
Result<void> PrintAndMakePdf(const ConversionRequest &request, const QString &printFile,
                             platform::ReplacementFile &pdf, PdfWriteWorker &writer, ConversionSession &session)
{
    // Options that allow no run are the user's to mend: told before anything is printed.
    if (Result<void> started = writer.Start(request.options, pdf.Descriptor()); !started)
        return Retold(started.error(), writer.OptionsRefused()
                                           ? QStringLiteral("Ghostscript cannot run with these PDF options.")
                                           : QStringLiteral("Ghostscript could not be started."));
    Result<void> printed = PrintThroughServer(request, printFile, session);
    if (printed) {
        engine::TraceStage("wait");
        if (!engine::WaitForPrintFile(printFile, engine::CurrentPrintWait(), &session.stop))
            printed = Failure::logOnly(QStringLiteral("The printed document did not arrive in time."));
    }
    if (!printed) {
        writer.Abandon();
        return printed;
    }
    engine::TraceStage("ghostscript");
    Result<void> finished = writer.Finish(printFile);
    if (session.stop.load())
        return Failure::logOnly(QStringLiteral("Stopped."));
    if (finished)
        finished = CheckPdfComplete(pdf.WritablePath());
    if (!finished) {
        const QString problem = pdf.WriteProblem();
        if (!problem.isEmpty())
            return Retold(finished.error(), QStringLiteral("Cannot write %1: %2.").arg(pdf.Target(), problem));
        // What the interpreter's limits ended is said as it stands.
        return finished;
    }
    if (request.options.bTaggedPdf) {
        engine::TraceStage("tags");
        if (Result<void> tagged = FinishTaggedPdf(pdf.WritablePath(), request, session); !tagged)
            return tagged;
    }
    if (PdfAChoice(request.options) != 0) {
        engine::TraceStage("archival");
        NoteArchivalChanges(request.options, session.notes);
        return FinishArchivalPdf(pdf.WritablePath(), request, session);
    }
    return {};
}

Result<void> Convert(const ConversionRequest &request, ConversionSession &session)
{
    if (!session.application)
        return Failure::logOnly(QStringLiteral("The Publisher server is not running."));
    if (session.stop.load())
        return Failure::logOnly(QStringLiteral("Stopped."));
    if (request.output.isEmpty())
        return Failure::logOnly(QStringLiteral("No PDF was named for %1.").arg(request.source));
    const Result<QString> printFile = engine::TakePrintFile(session);
    if (!printFile)
        return printFile.error();

    // A file there could pass for this document's; nothing of ours is, as
    // every conversion takes a new name in a folder of this run.
    std::error_code ec;
    const std::string nativePrintFile = QFile::encodeName(*printFile).toStdString();
    std::filesystem::remove(nativePrintFile, ec);
    if (std::filesystem::exists(std::filesystem::symlink_status(nativePrintFile))) {
        qCInfo(lcEngine) << "cannot remove the old print file" << *printFile;
        return Failure::logOnly(QStringLiteral("Cannot remove the old print file %1.").arg(*printFile));
    }

    // The PDF is written into a new file of ours beside the output and put
    // in place only when it is complete.
    auto created = platform::ReplacementFile::Create(request.output);
    if (!created)
        return created.error();
    platform::ReplacementFile &pdf = **created;

    if (!session.pdfWriter)
        session.pdfWriter = std::make_shared<PdfWriteWorker>(&session.stop);
    Result<void> converted = PrintAndMakePdf(request, *printFile, pdf, *session.pdfWriter, session);
    if (session.stop.load())
        converted = Failure::logOnly(QStringLiteral("Stopped."));
    QFile::remove(*printFile);
    if (converted) {
        engine::TraceStage("rename");
        converted = pdf.Commit(request.replace == ReplaceRule::Replace);
    }
    engine::TraceStage("done");
    return converted;
}

} // namespace

Result<void> ConvertDocument(const ConversionRequest &request, ConversionSession &session)
{
    session.notes.clear();
    Result<void> converted = Convert(request, session);
    session.failure = converted ? QString() : converted.error().logText;
    return converted;
}
