#pragma once

#include "options/ConversionOptions.h"
#include "platform/Automation.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class PdfWriteWorker;

// What to do with a file that already stands at a conversion's output.
enum class ReplaceRule {
    // Leave it: the conversion fails rather than overwrite anything, also a
    // file that appears while it runs.
    Keep,
    // Replace it whole with the new PDF; a link there is replaced as a link,
    // its target stays as it is.
    Replace,
};

// The pages to print. A first page below 1, a last page below 1 or a range
// that runs backwards prints every page; a last page past the end stops at
// the end. A first page past the end prints every page too, unless
// `refuseOutside` is set: then the conversion fails (FailureKind::PagesOutside).
struct PageRange {
    int first = 0;
    int last = 100000;
    bool refuseOutside = false;
};

// One conversion: everything it reads, given explicitly, so that any number
// of them can run side by side.
struct ConversionRequest {
    QString source;
    // The PDF to write; PrepareOutputPath fills it from the options when empty.
    QString output;
    PageRange pages;
    ReplaceRule replace = ReplaceRule::Keep;
    // True when a user is there to answer questions (the window); a command
    // line asks nothing.
    bool mayAsk = false;
    // A copy: the record of the process may change while this one runs.
    ConversionOptions options;
    // What the conversion noted for the log besides its result (pictures
    // without alternative text, a PDF left untagged); filled in by the run.
    QStringList notes;
};

// What one worker holds while it converts: its own Publisher server (the
// three automation references), its stop flag and the reason of its last
// failure. Sessions share nothing; a session made with a run's stop flag
// stops together with every other session of that run.
class ConversionSession {
    // First, so that it outlives the references below, whose release still
    // talks to the server (which watches the stop flag).
    std::atomic<bool> m_ownStop{false};

public:
    ConversionSession() : stop(m_ownStop) {}
    explicit ConversionSession(std::atomic<bool> &runStop) : stop(runStop) {}
    ConversionSession(const ConversionSession &) = delete;
    ConversionSession &operator=(const ConversionSession &) = delete;

    // Set (from any thread) to stop the conversion in progress: the
    // Ghostscript run is interrupted and a pending server call abandoned.
    std::atomic<bool> &stop;

    std::shared_ptr<platform::Dispatch> application;
    std::shared_ptr<platform::Dispatch> document;
    std::shared_ptr<platform::Dispatch> pages;

    // Why the last conversion of this session failed, for the log; empty
    // after a success.
    QString failure;
    // What the last conversion noted for the log besides its result.
    QStringList notes;

    // The PDF writer: a fresh interpreter for each document, in a process
    // of its own.
    std::shared_ptr<PdfWriteWorker> pdfWriter;

    // The folder of this session's print files, made on first use; no other
    // session's server or interpreter is handed anything in it.
    QString printFolder;
};

// What a conversion needs installed before it can run.
enum class Prerequisite {
    Ghostscript,    // the interpreter library (the driver package brings one)
    VirtualPrinter, // the printer that makes the PostScript
};
// The first prerequisite that is missing, Ghostscript before the printer;
// nullopt when both are there.
std::optional<Prerequisite> MissingPrerequisite();
// True when an installed printer has exactly this name, letter case ignored.
bool IsPrinterInstalled(const QString &name);
// Starts a Publisher server of the session's own. A failure only needs
// logging, but for a registered server refused because others could
// change it: the user is told which and why.
Result<void> StartServer(ConversionSession &session);
// Quits and releases the session's server; nothing when it has none.
void ShutDownServer(ConversionSession &session);

// `folder` (a separator added when missing) or the source's own folder, then
// the source's base name and `extension`.
QString MakeOutputPath(const QString &source, const QString &folder, const QString &extension);
// The PDF for `source` that `options` ask for: beside it, or in the chosen
// output folder.
QString DefaultOutputPath(const QString &source, const ConversionOptions &options);

// Why `output` must never be written, whatever the user allows: it is the
// document `source` itself (the same file, links followed), or it holds a
// Publisher document (an OLE compound file, as Publisher 2 to 365 write
// them, or Publisher 1's own format), which a PDF would destroy. Empty when
// it may be written. The text names the protected file.
QString ProtectedOutput(const QString &output, const QString &source);

// Prints the document to PostScript through the session's server and turns
// it into the PDF at request.output, which is put in place only complete and
// only as the request's replace rule allows. Fails when a server call, the
// wait, Ghostscript or a write failed; an old output then stays as it was
// and nothing of ours is left. The failure's log text says why in words a
// user can act on (also kept in session.failure); its user text, when there
// is one, must be shown (options that cannot be produced, no Ghostscript).
Result<void> ConvertDocument(const ConversionRequest &request, ConversionSession &session);
