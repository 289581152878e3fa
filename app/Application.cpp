#include "app/Application.h"

#include "app/CommandLineArgs.h"
#include "base/ProductNames.h"
#include "options/OptionsStore.h"
#include "platform/InstanceGuard.h"
#include "ui/main/CommandLineRun.h"
#include "ui/main/MainWindow.h"

#include <cstdio>
#include <memory>

namespace {
// Held for the whole life of the process; the system drops it at exit.
std::unique_ptr<platform::InstanceGuard> instanceGuard;
constexpr int kNotConverted = -2;
} // namespace

int Application::Run()
{
    InitInstance();
    return ExitInstance();
}

bool Application::InitInstance()
{
    instanceGuard = std::make_unique<platform::InstanceGuard>(QString::fromLatin1(names::kInstanceName));
    if (!instanceGuard->acquired()) {
        // A script must not take "nothing converted" for success; a second
        // window start stays silent.
        if (commandLineMode) {
            std::fputs("Another Tessaline is running; nothing was converted.\n", stderr);
            m_exitCode = kNotConverted;
        }
        return false;
    }

    LoadOptions();
    m_optionsLoaded = true;

    // In command-line mode the process ends inside the dialog's
    // initialisation, or here where no one could see the dialog.
    if (commandLineMode && NobodyCanClick())
        RunCommandLineWithoutWindowAndExit();
    MainWindow dialog;
    dialog.exec();
    return false;
}

int Application::ExitInstance()
{
    if (m_optionsLoaded)
        SaveOptions();
    return m_exitCode;
}
