#include "app/Application.h"
#include "app/CommandLine.h"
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

namespace {

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// True when the arguments name a document to convert.
bool namesSource(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-i") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    // Documents alone open the window with them; any option is a command line.
    const std::optional<QStringList> windowFiles = WindowStartFiles(arguments);
    commandLineMode = !windowFiles;
    // The server starts up while the program does; the conversion takes it
    // over once the checks before it have passed.
    if (namesSource(argc, argv))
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
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = platform::runtimeFolder();
        if (!runtime.isEmpty())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(names::kProgram));
    QApplication::setApplicationDisplayName(QString::fromLatin1(names::kProduct));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/main/tessaline-256.png")));

    // Every window compares link notifications against this one number.
    LinkClickedEvent::registeredType();

    Application app(windowFiles.value_or(QStringList()));
    return app.Run();
}
