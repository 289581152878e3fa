#include "app/Application.h"

#include "app/CommandLineArgs.h"
#include "base/ProductNames.h"
#include "options/OptionsStore.h"
#include "platform/InstanceGuard.h"
#include "platform/SystemPaths.h"
#include "ui/main/CommandLineRun.h"
#include "ui/main/MainWindow.h"
#include "ui/main/WindowHandOver.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {
// Held for the whole life of the process; the system drops it at exit.
std::unique_ptr<platform::InstanceGuard> instanceGuard;
} // namespace

void SayWindowNeedsDisplay()
{
    // Before the program's catalogs are loaded this is English; after, the user's language.
    const QString text = QCoreApplication::translate("Application",
                                                     "tessal: the window needs a display (DISPLAY or WAYLAND_DISPLAY).\n"
                                                     "To convert without one: tessal -i document.pub -o document.pdf\n");
    std::fputs(text.toLocal8Bit().constData(), stderr);
}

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
        if (instanceGuard->problem().isEmpty()) {
            // A second window start brings the running window to the front
            // with its files; this one shows nothing.
            if (!HandFilesToRunningWindow(WindowSocketPath(), m_windowFiles)) {
                std::fputs(QCoreApplication::translate("Application", "Another Tessaline is running and did not answer.\n")
                               .toLocal8Bit()
                               .constData(),
                           stderr);
                m_exitCode = 1;
            }
            return false;
        }
        // A guard that cannot be set up keeps no one from working, but is told.
        std::fputs(QCoreApplication::translate("Application",
                                               "tessal: %1 The window opens without its single-instance guard.\n")
                       .arg(instanceGuard->problem())
                       .toLocal8Bit()
                       .constData(),
                   stderr);
    }
    // A window on a platform nobody sees would wait for ever for a click.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        SayWindowNeedsDisplay();
        m_exitCode = 1;
        return false;
    }

    LoadOptions();
    m_optionsLoaded = true;
    MainWindow dialog;
    dialog.initialise();
    if (!m_windowFiles.isEmpty())
        dialog.OnDropFiles(m_windowFiles);
    WindowHandOverServer handOver(WindowSocketPath());
    handOver.onFiles = [&dialog](const QStringList &files) { dialog.OnFilesHandedOver(files); };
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
