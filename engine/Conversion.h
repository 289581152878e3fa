#pragma once

#include "platform/Automation.h"

#include <QString>

#include <atomic>
#include <memory>

class LogFile;

// What a conversion run needs of its owner (the main dialog, or the command
// line): the three automation references, the log, and a stop request.
// Message boxes go through platform::prompts(), which the window points at
// itself.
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

    // Why the last conversion failed, in words a user can act on (the
    // server's description where it gave one); empty after a success.
    QString m_failure;
};

// Checks Ghostscript and the virtual printer, then starts the Publisher
// server into owner.m_application. False when a conversion cannot run.
bool CheckPrerequisites(ConversionOwner &owner);
// True when an installed printer has exactly this name, letter case ignored.
bool IsPrinterInstalled(const QString &name);

// Completes `output` (derived from the options when empty) and clears the
// way for it: asks before replacing, refuses a file in use. An existing file
// is not deleted here: ConvertDocument replaces it only with a complete PDF.
bool PrepareOutputPath(QString &output, const QString &source, ConversionOwner &owner);
// `folder` (a separator added when missing) or the source's own folder, then
// the source's base name and `extension`.
QString MakeOutputPath(const QString &source, const QString &folder, const QString &extension);
// Prints the document to PostScript through the server and turns it into the
// PDF. False when any server call, the wait or Ghostscript failed; an old
// output then stays as it was.
bool ConvertDocument(const QString &source, const QString &output, ConversionOwner &owner);
// Quits and releases the server started by CheckPrerequisites.
void ShutDownServer(ConversionOwner &owner);
