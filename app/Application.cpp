#include "app/Application.h"

#include "app/CommandLineArgs.h"
#include "base/ProductNames.h"
#include "options/OptionsStore.h"
#include "platform/InstanceGuard.h"
#include "platform/SystemPaths.h"
#include "ui/main/CommandLineRun.h"
#include "ui/main/MainWindow.h"

#include <cstdio>
#include <memory>

namespace {
// Held for the whole life of the process; the system drops it at exit.
std::unique_ptr<platform::InstanceGuard> instanceGuard;
} // namespace

int Application::Run()
{
    InitInstance();
    return ExitInstance();
}

bool Application::InitInstance()
{
    if (commandLineMode) {
        // Any number of command-line runs go side by side, next to a window
        // too: they take no guard, and they read the settings without ever
        // writing them.
        ReadOptions(Options());
        // The process ends inside the dialog's initialisation, or here
        // where no one could see the dialog.
        if (NobodyCanClick())
            RunCommandLineWithoutWindowAndExit();
        MainWindow dialog;
        dialog.exec();
        return false;
    }

    instanceGuard = std::make_unique<platform::InstanceGuard>(QString::fromLatin1(names::kInstanceName));
    if (!instanceGuard->acquired()) {
        // A second window start stays silent; a guard that cannot be set up
        // keeps no one from working, but is told.
        if (instanceGuard->problem().isEmpty())
            return false;
        std::fprintf(stderr, "tessal: %s The window opens without its single-instance guard.\n",
                     instanceGuard->problem().toLocal8Bit().constData());
    }

    LoadOptions();
    m_optionsLoaded = true;
    MainWindow dialog;
    dialog.exec();
    return false;
}

int Application::ExitInstance()
{
    if (m_optionsLoaded)
        SaveOptions();
    platform::removeRunFolder();
    return m_exitCode;
}
