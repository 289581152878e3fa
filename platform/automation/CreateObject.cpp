// Starting an automation server: the ProgID is looked up in the classes root
// of the registry store, whose key "<ProgID>\LocalServer" holds the server's
// executable path as its default value (a path, never a command line). A
// registered server runs only from a place that no one but root and the
// user can change (TrustedPath). For "Publisher.Application" without a
// registration, the tessal-pubserver beside the running program serves (the
// build tree), else the one in the installed tree's libexec folder.

#include "platform/Automation.h"
#include "platform/EscapedText.h"
#include "platform/PlatformLog.h"
#include "platform/Registry.h"
#include "platform/SystemPaths.h"
#include "platform/TrustedPath.h"
#include "platform/automation/RemoteObject.h"
#include "platform/automation/ServerConnection.h"

#include "base/ProductNames.h"

#include <QFileInfo>

#include <mutex>

namespace platform {

namespace {

std::mutex limitsMutex;
ServerLimits currentLimits;

constexpr int32_t kClassNotRegistered = static_cast<int32_t>(0x80040154u); // REGDB_E_CLASSNOTREG

// The unregistered Publisher server: beside the program, then <prefix>/libexec/tessaline.
QString unregisteredServer()
{
    const QString folder = QFileInfo(executablePath()).absolutePath();
    if (folder.isEmpty()) return {};
    const QString beside = folder + QStringLiteral("/tessal-pubserver");
    const QString installed = folder + QStringLiteral("/../libexec/tessaline/tessal-pubserver");
    if (!QFileInfo(beside).exists() && QFileInfo(installed).isFile())
        return QFileInfo(installed).absoluteFilePath();
    return beside;
}

DispatchError classError(const QString &description)
{
    DispatchError e = transportError(description);
    e.hresult = kClassNotRegistered;
    return e;
}

} // namespace

void setServerLimits(const ServerLimits &limits)
{
    std::lock_guard lock(limitsMutex);
    currentLimits = limits;
}

ServerLimits serverLimits()
{
    std::lock_guard lock(limitsMutex);
    return currentLimits;
}

namespace {

// The executable registered for `progId`, checked to be one we may start;
// empty with `error` filled otherwise. A refused registration is logged
// unless `quiet`.
QString serverProgram(const QString &progId, DispatchError *error, bool quiet = false)
{
    QString program;
    auto registered = registry().read(RegRoot::ClassesRoot, progId + QStringLiteral("\\LocalServer"),
                                      QString());
    const bool isRegistered = registered && registered->type == RegType::Text && !registered->text.isEmpty();
    if (isRegistered)
        program = registered->text;
    else if (progId.compare(QLatin1String(names::kPublisherProgId), Qt::CaseInsensitive) == 0)
        program = unregisteredServer();
    if (program.isEmpty()) {
        if (error) *error = classError(QStringLiteral("%1 is not registered.").arg(progId));
        return {};
    }
    // Only an absolute path is started, so the working folder or PATH cannot
    // change which program runs.
    const QFileInfo info(program);
    if (!info.isAbsolute() || !info.isFile() || !info.isExecutable()) {
        if (error)
            *error = classError(QStringLiteral("The server of %1 is not an executable file: %2")
                                    .arg(progId, EscapeControls(program)));
        return {};
    }
    if (!isRegistered)
        return program;
    // The registration is a setting, but the program it names runs as
    // whoever starts us: root included.
    Result<QString> trusted = TrustedPath(program, QStringLiteral("The registered server"));
    if (!trusted) {
        if (!quiet)
            qCWarning(lcAutomation, "%s", qUtf8Printable(trusted.error().logText));
        if (error) {
            *error = transportError(trusted.error().logText);
            error->hresult = kServerNotTrusted;
        }
        return {};
    }
    return *trusted;
}

// A server started ahead of need, waiting to be taken over.
struct Prestarted {
    QString progId;
    QString program;
    std::shared_ptr<ServerConnection> connection;
};
std::mutex prestartedMutex;
Prestarted prestarted;

} // namespace

void PrestartObject(const QString &progId)
{
    DispatchError ignored;
    // CreateObject tells of a refused registration.
    const QString program = serverProgram(progId, &ignored, true);
    if (program.isEmpty()) return;
    auto connection = ServerConnection::spawn(program.toLocal8Bit().toStdString(), serverLimits(), &ignored);
    if (!connection) return;
    std::lock_guard lock(prestartedMutex);
    prestarted = {progId, program, std::move(connection)};
}

DispatchResult<std::shared_ptr<Dispatch>> CreateObject(const QString &progId, const std::atomic<bool> *stop)
{
    DispatchError error;
    const QString program = serverProgram(progId, &error);
    if (program.isEmpty()) return error;
    // A server started ahead is taken only when it is the one that would be
    // started now; any other is let go.
    std::shared_ptr<ServerConnection> connection;
    Prestarted earlier;
    {
        std::lock_guard lock(prestartedMutex);
        std::swap(earlier, prestarted);
    }
    if (earlier.connection && earlier.progId == progId && earlier.program == program) {
        connection = std::move(earlier.connection);
        if (!connection->greet(serverLimits(), stop, &error)) return error;
    } else {
        earlier = {};
        connection = ServerConnection::start(program.toLocal8Bit().toStdString(), serverLimits(), stop, &error);
        if (!connection) return error;
    }
    return std::shared_ptr<Dispatch>(std::make_shared<RemoteObject>(std::move(connection), wire::kApplicationId));
}

} // namespace platform
