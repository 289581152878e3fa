#pragma once

#include "platform/Automation.h"
#include "platform/Result.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class LogFile;

// What a conversion run needs of its owner (the main window, or the command
// line): the three automation references, the log and a stop request. The
// engine asks the user nothing and shows nothing: it returns failures, and
// its owner decides what the user is told.
class ConversionOwner {
public:
    virtual ~ConversionOwner() = default;

    // Set (from any thread) to stop the conversion in progress: the
    // Ghostscript run is interrupted and a pending server call abandoned.
    // Declared first so that it outlives the references below, whose
    // release still talks to the server.
    std::atomic<bool> m_stopRequested{false};

    std::shared_ptr<platform::Dispatch> m_application;
    std::shared_ptr<platform::Dispatch> m_document;
    std::shared_ptr<platform::Dispatch> m_pages;

    LogFile *m_logFile = nullptr;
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
// Starts the Publisher server into owner.m_application. A failure only
// needs logging, but for a registered server refused because others could
// change it: the user is told which and why.
Result<void> StartServer(ConversionOwner &owner);
// Quits and releases the server started by StartServer.
void ShutDownServer(ConversionOwner &owner);

// `folder` (a separator added when missing) or the source's own folder, then
// the source's base name and `extension`.
QString MakeOutputPath(const QString &source, const QString &folder, const QString &extension);
// The PDF for `source` that the options ask for: beside it, or in the
// chosen output folder.
QString DefaultOutputPath(const QString &source);

// Prints the document to PostScript through the server and turns it into the
// PDF at `output`, replacing an old file only with a complete new one. Fails
// when a server call, the wait or Ghostscript failed; an old output then stays
// as it was. The failure's log text says why in words a user can act on; its
// user text, when there is one, must be shown (options that cannot be
// produced, no Ghostscript).
Result<void> ConvertDocument(const QString &source, const QString &output, ConversionOwner &owner);
