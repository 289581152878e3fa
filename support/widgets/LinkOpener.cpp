#include "support/widgets/LinkOpener.h"

#include "platform/Registry.h"
#include "platform/SystemPaths.h"
#include "support/ShellHelpers.h"

#include <QApplication>
#include <QProcess>

namespace {

using platform::RegRoot;

// The registry answers a default value read into 260 bytes; longer values
// (129 UTF-16 characters and a terminator) do not fit and count as unreadable.
constexpr int kMaxFileTypeChars = 129;

std::optional<QString> readDefaultText(platform::RegistryStore &store, const QString &key)
{
    const std::optional<platform::RegValue> value = store.read(RegRoot::ClassesRoot, key, QString());
    if (!value || value->type != platform::RegType::Text || value->text.isEmpty())
        return std::nullopt;
    return value->text;
}

// The registered command up to its "%1": a quoted "%1" is cut before its
// opening quote, otherwise a bare "%1"; without either, the whole command.
QString cutAtPlaceholder(const QString &command)
{
    qsizetype cut = command.indexOf(QStringLiteral("\"%1\""));
    if (cut < 0)
        cut = command.indexOf(QStringLiteral("%1"));
    return cut < 0 ? command : command.left(cut);
}

} // namespace

LinkOpener LinkOpener::system()
{
    LinkOpener opener;
    // Waits for the opener's verdict: a failure must lead to the browser
    // fallback and the beep, not to a link shown as visited.
    opener.openWithDesktop = [](const QString &target) { return platform::openWithDesktop(target, true); };
    opener.startProgram = [](const QStringList &arguments) { return StartProgram(arguments); };
    opener.beep = [] { QApplication::beep(); };
    opener.registry = []() -> platform::RegistryStore & { return platform::registry(); };
    return opener;
}

std::optional<BrowserCommand> BrowserCommandFor(const QString &target, platform::RegistryStore &store)
{
    const std::optional<QString> fileType = readDefaultText(store, QStringLiteral(".htm"));
    if (!fileType || fileType->size() > kMaxFileTypeChars)
        return std::nullopt;
    const std::optional<QString> command =
        readDefaultText(store, *fileType + QStringLiteral("\\shell\\open\\command"));
    if (!command)
        return std::nullopt;

    const QString program = cutAtPlaceholder(*command);
    BrowserCommand result;
    result.commandLine = program + QLatin1Char(' ') + target;
    if (result.commandLine.size() > kMaxBrowserCommandLine)
        return std::nullopt;
    result.arguments = QProcess::splitCommand(program);
    if (result.arguments.isEmpty())
        return std::nullopt;
    result.arguments.append(target);
    return result;
}

bool OpenLinkTarget(const QString &target, const LinkOpener &opener)
{
    if (target.isEmpty())
        return true;
    if (opener.openWithDesktop && opener.openWithDesktop(target))
        return true;
    if (!opener.registry || !opener.startProgram)
        return false;
    const std::optional<BrowserCommand> browser = BrowserCommandFor(target, opener.registry());
    return browser && opener.startProgram(browser->arguments) == StartResult::Started;
}
