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

    std::shared_ptr<platform::Dispatch> m_application;
    std::shared_ptr<platform::Dispatch> m_document;
    std::shared_ptr<platform::Dispatch> m_pages;

    LogFile *m_logFile = nullptr;

    // Set (from any thread) to stop the conversion in progress: the
    // Ghostscript run is interrupted and a pending server call abandoned.
    std::atomic<bool> m_stopRequested{false};
};

// Checks Ghostscript and the virtual printer, then starts the Publisher
// server into owner.m_application. False when a conversion cannot run.
bool CheckPrerequisites(ConversionOwner &owner);
// True when an installed printer has exactly this name, letter case ignored.
bool IsPrinterInstalled(const QString &name);

// Completes `output` (derived from the options when empty) and clears the
// way for it: asks before replacing, refuses a file in use.
bool PrepareOutputPath(QString &output, const QString &source, ConversionOwner &owner);
QString MakeOutputPath(const QString &source, const QString &folder, const QString &extension);
// Prints the document to PostScript through the server and turns it into the PDF.
bool ConvertDocument(const QString &source, const QString &output, ConversionOwner &owner);
// True when the print file at `path` is complete.
bool WaitForPrintFile(const QString &path);
// Quits and releases the server started by CheckPrerequisites.
void QuitServer(ConversionOwner &owner);
