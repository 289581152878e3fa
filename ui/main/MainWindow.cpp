#include "ui/main/MainWindow.h"

#include "app/CommandLineArgs.h"
#include "platform/Prompts.h"
#include "platform/SystemPaths.h"
#include "platform/qt/QtPrompts.h"
#include "ui/main/ConversionDialogue.h"
#include "ui/options/OptionsDialog.h"

MainWindow::MainWindow(QWidget *parent) : MainWindowBase(parent), engine(DefaultEngine())
{
    m_logFile = &m_log;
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
    e.checkPrerequisites = [](ConversionOwner &owner) { return CheckPrerequisites(owner); };
    e.prepareOutputPath = [](QString &output, const QString &source) { return PrepareOutputPath(output, source); };
    e.convertDocument = [](const QString &source, const QString &output, ConversionOwner &owner) {
        return ConvertDocument(source, output, owner);
    };
    e.shutDownServer = [](ConversionOwner &owner) { ShutDownServer(owner); };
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
}

void MainWindow::OnStopRequested()
{
    m_stopRequested = true;
}
