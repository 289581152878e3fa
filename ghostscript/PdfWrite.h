#pragma once

#include "platform/Result.h"

#include <QString>

#include <cstdint>
#include <thread>

class GhostscriptInstance;

// Runs pdfwrite once over `psPath` into `pdfPath` with the arguments built
// from the current options, and ends the interpreter, which completes the
// PDF; the binding is spent afterwards. Succeeds when a non-empty PDF was
// written; a failed run's partial file is removed.
Result<void> RunPdfWrite(const QString &psPath, GhostscriptInstance &binding, const QString &pdfPath);

// A pdfwrite run that starts before its input exists. Starting the
// interpreter (its initialisation files, the device, the settings) takes
// about as long as printing a short document, so the two overlap: Start()
// while the server prints, Finish() once the print file is complete.
class PdfWriteRun {
public:
    // `binding` must have its stop flag set and outlive this run.
    explicit PdfWriteRun(GhostscriptInstance &binding) : m_binding(binding) {}
    // Abandons a run that was started and not finished, and waits for it.
    ~PdfWriteRun();
    PdfWriteRun(const PdfWriteRun &) = delete;
    PdfWriteRun &operator=(const PdfWriteRun &) = delete;

    // Builds the arguments for `psPath` into `pdfPath` and starts the
    // interpreter on a thread of its own, where it waits for the input. Fails
    // (nothing then runs) when it could not start, or when the options cannot
    // be produced (the failure then tells the user why).
    Result<void> Start(const QString &psPath, const QString &pdfPath);
    // Hands over the complete print file and waits for the run. Succeeds
    // when a non-empty PDF was written.
    Result<void> Finish();
    // Ends a started run without input (the print failed or was stopped);
    // any partial PDF is removed.
    void Abandon();

private:
    GhostscriptInstance &m_binding;
    QString m_psPath;
    QString m_pdfPath;
    std::thread m_thread;
    int m_code = 0;
};

// Fills the binding's switch list with the whole argument vector of such a
// run, without running it. Fails when nothing may be run: an empty path, or
// options that ask for encryption that cannot be produced (the failure tells
// the user why).
Result<void> BuildPdfWriteArguments(const QString &psPath, GhostscriptInstance &binding, const QString &pdfPath);

// The option blocks of the argument vector.
void AddColorImageSwitches(GhostscriptInstance &binding);
void AddGrayImageSwitches(GhostscriptInstance &binding);
void AddMonoImageSwitches(GhostscriptInstance &binding);
// Fails when the options ask for encryption that cannot be produced (the
// failure tells the user why); the run must then not happen.
Result<void> AddSecuritySwitches(GhostscriptInstance &binding);
int32_t PermissionValue();
