#pragma once

#include "support/ShellHelpers.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace platform {
class RegistryStore;
}

// The services a hyperlink uses to open its target. Each member can be
// replaced, so that tests and other front ends decide what "opening" means.
struct LinkOpener {
    // Asks the desktop to open a web address, file or folder; true when it did.
    std::function<bool(const QString &target)> openWithDesktop;
    // Starts a program from an argument vector.
    std::function<StartResult(const QStringList &arguments)> startProgram;
    // Sounds the warning beep.
    std::function<void()> beep;
    // The registry store holding the browser registration (classes root).
    std::function<platform::RegistryStore &()> registry;

    // The desktop, StartProgram, the application's beep and the process-wide registry.
    static LinkOpener system();
};

// The browser that handles web pages, as registered in the classes root
// (".htm" names a file type whose "shell\open\command" is a command line).
struct BrowserCommand {
    // The registered command cut before its "%1", then a blank and the target.
    QString commandLine;
    // The same as an argument vector: the registered part split on blanks
    // (double quotes group), then the target as one argument of its own, so
    // nothing in the target can add arguments or reach a shell.
    QStringList arguments;
};

// Longest browser command line accepted, in characters.
inline constexpr int kMaxBrowserCommandLine = 519;

// The browser command for `target`; nullopt when a key or value is missing,
// unreadable or empty, or when the command line would be too long.
std::optional<BrowserCommand> BrowserCommandFor(const QString &target, platform::RegistryStore &store);

// Opens `target`: an empty target counts as opened; otherwise the desktop,
// then the registered browser. True when something was opened or started.
bool OpenLinkTarget(const QString &target, const LinkOpener &opener);
