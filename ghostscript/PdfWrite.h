#pragma once

#include "platform/Result.h"

#include "options/ConversionOptions.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class GhostscriptInstance;

// Runs pdfwrite once over `psPath` into `pdfPath` with the arguments built
// from `options`, and ends the interpreter, which completes the PDF; the
// binding is spent afterwards. Succeeds when a complete PDF was written; a
// failed run's partial file is removed.
Result<void> RunPdfWrite(const QString &psPath, GhostscriptInstance &binding, const QString &pdfPath,
                         const ConversionOptions &options);

// Succeeds when the file at `path` ends the way a finished PDF does: its
// trailer last, and the cross-reference it names inside the file. A PDF
// cut short (a full disk, a stopped writer) fails.
Result<void> CheckPdfComplete(const QString &path);

// A pdfwrite run that starts before its input exists. Starting the
// interpreter (its initialisation files, the device, the settings) takes
// about as long as printing a short document, so the two overlap: Start()
// while the server prints, Finish() once the print file is complete.
class PdfWriteRun {
public:
    // Who removes a PDF that a failed run left behind.
    enum class FailedOutput { Remove, LeaveToCaller };
    // `binding` must have its stop flag set and outlive this run.
    explicit PdfWriteRun(GhostscriptInstance &binding, FailedOutput failed = FailedOutput::Remove)
        : m_binding(binding), m_failedOutput(failed)
    {
    }
    // Abandons a run that was started and not finished, and waits for it.
    ~PdfWriteRun();
    PdfWriteRun(const PdfWriteRun &) = delete;
    PdfWriteRun &operator=(const PdfWriteRun &) = delete;

    // Builds the arguments for `psPath` into `pdfPath` from `options` and
    // starts the interpreter on a thread of its own, where it waits for the
    // input. Fails (nothing then runs) when it could not start, or when the
    // options cannot be produced (the failure then tells the user why).
    Result<void> Start(const QString &psPath, const QString &pdfPath, const ConversionOptions &options);
    // Hands over the complete print file and waits for the run. Succeeds
    // when a complete PDF was written.
    Result<void> Finish();
    // Ends a started run without input (the print failed or was stopped);
    // any partial PDF is removed unless the caller disposes of it.
    void Abandon();

private:
    void DropFailedOutput();

    GhostscriptInstance &m_binding;
    FailedOutput m_failedOutput;
    QString m_psPath;
    QString m_pdfPath;
    std::thread m_thread;
    int m_code = 0;
};

// Fills the binding's switch list with the whole argument vector of such a
// run, without running it. Fails when nothing may be run: an empty path, or
// options that ask for encryption that cannot be produced (the failure tells
// the user why).
Result<void> BuildPdfWriteArguments(const QString &psPath, GhostscriptInstance &binding, const QString &pdfPath,
                                    const ConversionOptions &options);

// The option blocks of the argument vector.
void AddColorImageSwitches(GhostscriptInstance &binding, const ConversionOptions &options);
void AddGrayImageSwitches(GhostscriptInstance &binding, const ConversionOptions &options);
void AddMonoImageSwitches(GhostscriptInstance &binding, const ConversionOptions &options);
// Fails when the options ask for encryption that cannot be produced (the
// failure tells the user why); the run must then not happen.
Result<void> AddSecuritySwitches(GhostscriptInstance &binding, const ConversionOptions &options);
int32_t PermissionValue(const ConversionOptions &options);
// Ghostscript's PDF/A mode with the sRGB output intent, when the options ask
// for PDF/A. Fails (the failure tells the user why) when they also ask for
// what PDF/A forbids, or when no sRGB profile is installed.
Result<void> AddPdfASwitches(GhostscriptInstance &binding, const ConversionOptions &options);
// The installed sRGB profile the PDF/A output intent embeds; empty when none.
QString SrgbProfilePath(const GhostscriptInstance &binding);
// The PDF version and colour model PDF/A-2 makes of the chosen ones: PDF 1.7
// ([ISO 19005-2] rests on ISO 32000-1) and RGB, the output intent's colours.
inline constexpr const char *kPdfAVersion = "1.7";
