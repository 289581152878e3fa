#pragma once

#include "options/ConversionOptions.h"
#include "platform/Result.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

// What one document's interpreter may take before it is ended.
struct PdfWriteLimits {
    // From the complete print file to the ended PDF.
    std::chrono::seconds wall{300};
    // Address space of the document's process.
    uint64_t memoryBytes = 3ull << 30;
    // The defaults, overridden by TESSAL_GS_SECONDS and TESSAL_GS_MEMORY_MB.
    static PdfWriteLimits fromEnvironment();
};

// A worker's PDF writer: each document's PostScript runs in a fresh
// Ghostscript interpreter in a process of its own (tessal-pdfwrite forks it
// from a process that has the library loaded and runs no document), so
// nothing one document does in the interpreter (global VM, redefined
// operators, device parameters, files) reaches another's PDF, and a document
// that loops, grows or is stopped ends with its process. The interpreter
// starts while the server prints; it reads the print file only through the
// descriptor it is handed and writes only the PDF it is handed.
class PdfWriteWorker {
public:
    // `stop` must outlive this: once set, a document's run ends within a
    // tenth of a second.
    explicit PdfWriteWorker(const std::atomic<bool> *stop, PdfWriteLimits limits = PdfWriteLimits::fromEnvironment());
    // Ends the interpreter of a document in progress, and the process.
    ~PdfWriteWorker();
    PdfWriteWorker(const PdfWriteWorker &) = delete;
    PdfWriteWorker &operator=(const PdfWriteWorker &) = delete;

    // Starts a fresh interpreter with the arguments `options` give, writing
    // to the file open as `pdfFd`; it waits for its input. Fails when the
    // options allow no run (the failure then says why, and OptionsRefused()
    // is true) or no interpreter can be had.
    Result<void> Start(const ConversionOptions &options, int pdfFd);
    bool OptionsRefused() const { return m_optionsRefused; }
    // Hands the started interpreter the complete print file at `psPath` and
    // waits until it has ended the PDF. Fails when it did not run to its
    // end: an error, its limits (the failure says which), the stop flag.
    // The PDF is then not checked here: the caller judges what it holds.
    Result<void> Finish(const QString &psPath);
    // Ends a started interpreter without input.
    void Abandon();

    // How many worker processes it has started; for tests.
    int Starts() const { return m_starts; }

private:
    Result<void> EnsureProcess();
    void EndProcess();
    Result<void> AwaitDone();

    const std::atomic<bool> *m_stop;
    PdfWriteLimits m_limits;
    int m_socket = -1;
    int64_t m_pid = -1;
    bool m_started = false; // a document's interpreter is waiting or running
    bool m_optionsRefused = false;
    int m_starts = 0;
    QString m_libraryPath;
    QString m_resourcePath;
    QString m_tempFolder;
};
