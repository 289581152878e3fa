#pragma once

#include "engine/Conversion.h"
#include "ui/main/MainWindowBase.h"

#include <functional>
#include <memory>

namespace platform {
class Prompts;
}

// The main window as the program runs it: the conversion owner of the
// engine (automation references, log, stop request), the batch worker, the
// options command and the command-line path of its initialisation.
class MainWindow : public MainWindowBase, public ConversionOwner {
    Q_OBJECT
public:
    // The engine operations the batch calls, replaceable for tests of the batch.
    struct BatchEngine {
        std::function<bool(ConversionOwner &)> checkPrerequisites;
        std::function<bool(QString &output, const QString &source)> prepareOutputPath;
        std::function<Result<void>(const QString &source, const QString &output, ConversionOwner &)> convertDocument;
        std::function<void(ConversionOwner &)> shutDownServer;
        // Opens a folder in the desktop's file manager.
        std::function<void(const QString &folder)> openFolder;
    };

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The base initialisation, then the command-line run when the process has arguments.
    bool initialise() override;
    // Converts every entry that is not completed; runs on the worker thread.
    bool RunBatch(WorkerLink &link) override;
    // Opens the options dialog modally.
    void ShowOptions() override;

    // Converts one document for the command line; true on success.
    bool ConvertFromCommandLine(const QString &source, const QString &dest);
    // Parses the command line, converts and ends the process with its exit code.
    void RunCommandLineAndExit();

    // The real engine and desktop.
    static BatchEngine DefaultEngine();
    BatchEngine engine;

protected:
    // Interrupts the conversion in progress (Ghostscript run, server call).
    void OnStopRequested() override;

private:
    std::unique_ptr<platform::Prompts> m_prompts;
    platform::Prompts *m_previousPrompts = nullptr;
};
