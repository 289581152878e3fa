#pragma once

#include "engine/Conversion.h"
#include "ui/main/ConversionDialogue.h"
#include "ui/main/MainWindowBase.h"

#include <atomic>
#include <functional>
#include <memory>

namespace platform {
class Prompts;
}

// The main window as the program runs it: the batch (its workers side by
// side, each with its own server), the options command and the
// command-line path of its initialisation.
class MainWindow : public MainWindowBase {
    Q_OBJECT
public:
    // The engine operations the batch calls, replaceable for tests of the batch.
    struct BatchEngine {
        std::function<bool()> checkPrerequisites;
        // The answer "to all" of the batch's replace questions is kept in `all`.
        std::function<Result<void>(ConversionRequest &request, ReplaceAll &all)> prepareOutputPath;
        std::function<Result<void>(ConversionSession &)> startServer;
        std::function<Result<void>(const ConversionRequest &request, ConversionSession &)> convertDocument;
        std::function<void(ConversionSession &)> shutDownServer;
        // Opens a folder in the desktop's file manager.
        std::function<void(const QString &folder)> openFolder;
    };

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The base initialisation, then the command-line run when the process has arguments.
    bool initialise() override;
    // Converts every entry that is not completed, `workers` at a time; runs
    // on the progress window's thread.
    bool RunBatch(WorkerLink &link) override;
    // Opens the options dialog modally.
    void ShowOptions() override;

    // Parses the command line, converts and ends the process with its exit code.
    void RunCommandLineAndExit();

    // The real engine and desktop.
    static BatchEngine DefaultEngine();
    BatchEngine engine;
    // How many documents a batch converts side by side: one per core.
    int workers;

protected:
    // Stops every worker of the batch (Ghostscript runs, server calls).
    void OnStopRequested() override;

private:
    // The batch's stop: every worker's session watches it.
    std::atomic<bool> m_stopRequested{false};
    std::unique_ptr<platform::Prompts> m_prompts;
    platform::Prompts *m_previousPrompts = nullptr;
};
