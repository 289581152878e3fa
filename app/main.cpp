#include "app/Application.h"
#include "app/CommandLineArgs.h"
#include "base/ProductNames.h"
#include "platform/Automation.h"
#include "platform/SystemPaths.h"
#include "support/widgets/LinkClickedEvent.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void sayWindowNeedsDisplay()
{
    std::fputs("tessal: the window needs a display (DISPLAY or WAYLAND_DISPLAY).\n"
               "To convert without one: tessal -i document.pub -o document.pdf\n",
               stderr);
}

// True when the arguments may name a document to convert: anything but a
// request for the usage or the version.
bool namesSource(int argc, char **argv)
{
    if (argc < 2)
        return false;
    for (int i = 1; i < argc; ++i) {
        for (const char *quick : {"-h", "-?", "--help", "--version"})
            if (std::strcmp(argv[i], quick) == 0)
                return false;
    }
    return true;
}

// Every way out of main removes the run folder; the command line's own
// exits remove it themselves.
struct RunFolderRemoval {
    ~RunFolderRemoval() { platform::removeRunFolder(); }
};

} // namespace

int main(int argc, char **argv)
{
    commandLineMode = argc >= 2;
    for (int i = 0; i < argc; ++i)
        programArguments() << QString::fromLocal8Bit(argv[i]);
    // Before any thread exists: Ghostscript and the servers keep their
    // temporary files in our private folder, which goes with the run (and
    // which a later run clears when this one is killed).
    RunFolderRemoval runFolderRemoval;
    (void)platform::keepTemporariesInRunFolder();
    // The server starts up while the program does; the conversion takes it
    // over once the checks before it have passed.
    if (namesSource(argc, argv))
        platform::PrestartObject(QString::fromLatin1(names::kPublisherProgId));
    if (!hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        if (!commandLineMode) {
            sayWindowNeedsDisplay();
            return 1;
        }
        // A command line converts on a machine without an X server.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    // Without a session (a script, a container, su) Qt warns on every start
    // that it makes up a runtime folder; ours is private too and the
    // instance guard uses it anyway.
    platform::giveQtARuntimeFolder();

    // Qt takes options of its own from the arguments it is given (-platform,
    // -platformpluginpath, -style, ...), some of which load code: a document
    // named like one would change what runs. Qt gets the program's name
    // alone; the platform comes from the environment (QT_QPA_PLATFORM).
    static std::string fallbackName = names::kProgram;
    static int qtArgc = 1;
    static char *qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName.data(), nullptr};
    QApplication application(qtArgc, qtArgv);
    // A window on a platform nobody sees would wait for ever for a click.
    const QString platform = QGuiApplication::platformName();
    if (!commandLineMode && (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))) {
        sayWindowNeedsDisplay();
        return 1;
    }
    QApplication::setApplicationName(QString::fromLatin1(names::kProgram));
    QApplication::setApplicationDisplayName(QString::fromLatin1(names::kProduct));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/main/tessaline-256.png")));

    // Every window compares link notifications against this one number.
    LinkClickedEvent::registeredType();

    Application app;
    return app.Run();
}
