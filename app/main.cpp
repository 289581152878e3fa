#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/CommandLineArgs.h"
#include "base/ProductNames.h"
#include "platform/Automation.h"
#include "platform/Paths.h"
#include "platform/SystemPaths.h"
#include "support/widgets/LinkClickedEvent.h"
#include "translations/Translations.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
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
    // Arguments are text to us; a name that is not text in the system's
    // encoding (UTF-8) would come back from it as other bytes, naming
    // another file. It is refused, shown as the bytes it is.
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        if (!platform::NameSurvivesAsText(raw)) {
            std::fprintf(stderr,
                         "tessal: the argument \"%s\" is not text in this system's encoding (UTF-8); rename the file. "
                         "Nothing was converted.\n",
                         platform::EscapedBytes(raw).toUtf8().constData());
            return 253;
        }
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        programArguments() << QString::fromLocal8Bit(argv[i]);
    for (int i = 1; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    // On a desktop, documents alone open the window with them (a file
    // manager starts us so); any option, or no display to show a window on,
    // makes a command line, where bare names convert.
    std::optional<QStringList> windowFiles;
    if (arguments.isEmpty())
        windowFiles = QStringList();
    else if (hasDisplay())
        windowFiles = WindowStartFiles(arguments);
    commandLineMode = !windowFiles;
    // Before any thread exists: Ghostscript and the servers keep their
    // temporary files in our private folder, which goes with the run (and
    // which a later run clears when this one is killed).
    RunFolderRemoval runFolderRemoval;
    (void)platform::keepTemporariesInRunFolder();
    // The server starts up while the program does; the conversion takes it
    // over once the checks before it have passed.
    if (commandLineMode && namesSource(argc, argv))
        platform::PrestartObject(QString::fromLatin1(names::kPublisherProgId));
    if (!hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        if (!commandLineMode) {
            SayWindowNeedsDisplay();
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
    QApplication::setApplicationName(QString::fromLatin1(names::kProgram));
    QApplication::setApplicationDisplayName(QString::fromLatin1(names::kProduct));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/main/tessaline-256.png")));
    // The window and the command line speak the user's language where a
    // catalog has it; English otherwise.
    InstallTranslations();

    // Every window compares link notifications against this one number.
    LinkClickedEvent::registeredType();

    Application app(windowFiles.value_or(QStringList()));
    return app.Run();
}
