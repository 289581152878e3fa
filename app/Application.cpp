#include "app/Application.h"

#include "app/CommandLineArgs.h"
#include "base/ProductNames.h"
#include "options/OptionsStore.h"
#include "platform/InstanceGuard.h"
#include "ui/main/CommandLineRun.h"
#include "ui/main/MainWindow.h"
#include "ui/main/WindowHandOver.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {
// Held for the whole life of the process; the system drops it at exit.
std::unique_ptr<platform::InstanceGuard> instanceGuard;
constexpr int kNotConverted = -2;
} // namespace

void SayWindowNeedsDisplay()
{
    std::fputs("tessal: the window needs a display (DISPLAY or WAYLAND_DISPLAY).\n"
               "To convert without one: tessal -i document.pub -o document.pdf\n",
               stderr);
}

int Application::Run()
{
    InitInstance();
    return ExitInstance();
}

bool Application::InitInstance()
{
    instanceGuard = std::make_unique<platform::InstanceGuard>(QString::fromLatin1(names::kInstanceName));
    if (!instanceGuard->acquired()) {
        // A script must not take "nothing converted" for success.
        if (commandLineMode) {
            std::fputs("Another Tessaline is running; nothing was converted.\n", stderr);
            m_exitCode = kNotConverted;
        } else if (!HandFilesToRunningWindow(WindowSocketPath(), m_windowFiles)) {
            // A second window start brings the running window to the front
            // with its files; this one shows nothing.
            std::fputs("Another Tessaline is running and did not answer.\n", stderr);
            m_exitCode = 1;
        }
        return false;
    }
    // A window on a platform nobody sees would wait for ever for a click.
    const QString platform = QGuiApplication::platformName();
    if (!commandLineMode && (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))) {
        SayWindowNeedsDisplay();
        m_exitCode = 1;
        return false;
    }

    LoadOptions();
    m_optionsLoaded = true;

    // In command-line mode the process ends inside the dialog's
    // initialisation, or here where no one could see the dialog.
    if (commandLineMode && NobodyCanClick())
        RunCommandLineWithoutWindowAndExit();
    MainWindow dialog;
    std::unique_ptr<WindowHandOverServer> handOver;
    if (!commandLineMode) {
        dialog.initialise();
        if (!m_windowFiles.isEmpty())
            dialog.OnDropFiles(m_windowFiles);
        handOver = std::make_unique<WindowHandOverServer>(WindowSocketPath());
        handOver->onFiles = [&dialog](const QStringList &files) { dialog.OnFilesHandedOver(files); };
    }
    dialog.exec();
    return false;
}

int Application::ExitInstance()
{
    if (m_optionsLoaded)
        SaveOptions();
    return m_exitCode;
}
