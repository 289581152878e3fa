#include "ui/main/MainWindow.h"

#include "app/CommandLineArgs.h"
#include "engine/ParallelConversions.h"
#include "options/OptionsStore.h"
#include "platform/Prompts.h"
#include "platform/SystemPaths.h"
#include "platform/qt/QtPrompts.h"
#include "ui/main/ConversionDialogue.h"
#include "ui/options/OptionsDialog.h"

MainWindow::MainWindow(QWidget *parent)
    : MainWindowBase(parent), engine(DefaultEngine()), workers(engine::DefaultWorkers())
{
    // The engine's message boxes, from whichever thread, are owned by this window.
    m_prompts = std::make_unique<platform::QtPrompts>(this);
    m_previousPrompts = platform::setPrompts(m_prompts.get());
}

MainWindow::~MainWindow()
{
    platform::setPrompts(m_previousPrompts);
}

MainWindow::BatchEngine MainWindow::DefaultEngine()
{
    BatchEngine e;
    e.checkPrerequisites = [] { return CheckPrerequisites(); };
    e.prepareOutputPath = [](ConversionRequest &request, ReplaceAll &all) { return PrepareOutputPath(request, &all); };
    e.startServer = [](ConversionSession &session) { return StartServer(session); };
    e.convertDocument = [](const ConversionRequest &request, ConversionSession &session) {
        return ConvertDocument(request, session);
    };
    e.shutDownServer = [](ConversionSession &session) { ShutDownServer(session); };
    // The desktop opens the folder by itself; the batch does not wait for it.
    e.openFolder = [](const QString &folder) { platform::openWithDesktop(folder, false); };
    return e;
}

bool MainWindow::initialise()
{
    if (m_initialised)
        return true;
    MainWindowBase::initialise();
    if (commandLineMode)
        RunCommandLineAndExit();
    return true;
}

void MainWindow::ShowOptions()
{
    OptionsDialog dialog(this);
    dialog.exec();
    // Stored as soon as the user confirmed them (one atomic write of the
    // settings file), so that a crash or SIGTERM later loses nothing.
    if (dialog.changed())
        SaveOptions();
}

void MainWindow::OnStopRequested()
{
    m_stopRequested = true;
}
