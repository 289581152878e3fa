#include "platform/automation/ServerConnection.h"

#include "base/ProductNames.h"
#include "platform/EscapedText.h"
#include "platform/PlatformLog.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

void logEnding(int64_t pid, const ChildProcess::Ending &ending)
{
    if (ending.killed)
        qCInfo(lcAutomation) << "server" << pid << "killed";
    else if (ending.crashed)
        qCInfo(lcAutomation) << "server" << pid << "crashed with signal" << ending.code;
    else
        qCInfo(lcAutomation) << "server" << pid << "left with exit code" << ending.code;
}

} // namespace

DispatchError transportError(const QString &description)
{
    DispatchError e;
    e.hresult = wire::E_CallFailed;
    e.source = QString::fromLatin1(names::kProgram);
    e.description = description;
    return e;
}

ServerConnection::ServerConnection(std::unique_ptr<ChildProcess> process, const ServerLimits &limits)
    : m_process(std::move(process)), m_pid(m_process->pid()), m_limits(limits)
{
}

std::shared_ptr<ServerConnection> ServerConnection::start(const std::string &program,
                                                          const ServerLimits &limits,
                                                          const std::atomic<bool> *stop,
                                                          DispatchError *error)
{
    std::shared_ptr<ServerConnection> c = spawn(program, limits, error);
    if (!c || !c->greet(limits, stop, error))
        return nullptr;
    return c;
}

std::shared_ptr<ServerConnection> ServerConnection::spawn(const std::string &program,
                                                          const ServerLimits &limits,
                                                          DispatchError *error)
{
    // The pid is known only once the process runs; its lines carry it.
    auto pid = std::make_shared<std::atomic<int64_t>>(-1);
    auto started = ChildProcess::start(program, [pid](const QString &line) {
        qCDebug(lcAutomation).noquote() << "server" << pid->load() << "says:" << EscapeControls(line);
    });
    if (!started) {
        const ChildProcess::StartError &failure = started.error();
        qCInfo(lcAutomation) << "cannot start server" << QString::fromLocal8Bit(program.c_str()) << failure.reason;
        if (error) {
            if (failure.noPipes) {
                *error = transportError(QStringLiteral("Cannot create a pipe for the server."));
            } else {
                *error = transportError(QStringLiteral("The Publisher server %1 cannot be started: %2")
                                            .arg(QString::fromLocal8Bit(program.c_str()), failure.reason));
                error->hresult = static_cast<int32_t>(0x80080005u); // CO_E_SERVER_EXEC_FAILURE
            }
        }
        return nullptr;
    }
    pid->store((*started)->pid());
    qCInfo(lcAutomation) << "server" << pid->load() << "started:" << QString::fromLocal8Bit(program.c_str());
    return std::shared_ptr<ServerConnection>(new ServerConnection(std::move(*started), limits));
}

bool ServerConnection::greet(const ServerLimits &limits, const std::atomic<bool> *stop, DispatchError *error)
{
    std::lock_guard lock(m_mutex);
    m_limits = limits;
    m_stop = stop;
    if (m_broken) {
        if (error) *error = transportError(QStringLiteral("The Publisher server has ended."));
        return false;
    }
    std::string hello;
    uint32_t version = 0;
    if (!readFrame(hello, Clock::now() + limits.hello, error))
        return false; // readFrame already ended the process
    if (!wire::decodeHello(hello, &version) || version != wire::kProtocolVersion) {
        breakDown(QStringLiteral("The Publisher server does not speak protocol version %1.")
                      .arg(wire::kProtocolVersion),
                  error);
        return false;
    }
    return true;
}

ServerConnection::~ServerConnection()
{
    std::lock_guard lock(m_mutex);
    finish(!m_broken);
}

void ServerConnection::finish(bool graceful)
{
    if (m_process->pid() <= 0) return;
    // A server leaves by itself when its input closes.
    m_process->closePipes();
    logEnding(m_pid, m_process->finish(graceful ? m_limits.exitGrace : std::chrono::milliseconds(0)));
}

void ServerConnection::breakDown(const QString &description, DispatchError *error, bool closedByServer)
{
    qCInfo(lcAutomation) << "server" << m_pid << "broke down:" << description;
    m_broken = true;
    finish(closedByServer);
    if (error) *error = transportError(description);
}

bool ServerConnection::readExact(char *p, std::size_t n, Deadline deadline, DispatchError *error)
{
    switch (m_process->read(p, n, deadline, m_stop)) {
    case ChildProcess::Io::Done: return true;
    case ChildProcess::Io::Closed:
        breakDown(QStringLiteral("The Publisher server ended unexpectedly."), error, true);
        break;
    case ChildProcess::Io::Failed: breakDown(QStringLiteral("Reading from the Publisher server failed."), error); break;
    case ChildProcess::Io::TimedOut:
        breakDown(QStringLiteral("The Publisher server did not answer in time."), error);
        break;
    case ChildProcess::Io::Stopped: breakDown(QStringLiteral("The call was cancelled."), error); break;
    }
    return false;
}

bool ServerConnection::readFrame(std::string &payload, Deadline deadline, DispatchError *error)
{
    char head[4];
    if (!readExact(head, 4, deadline, error)) return false;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<uint32_t>(static_cast<uint8_t>(head[i])) << (8 * i);
    if (n > wire::kMaxFrame) {
        breakDown(QStringLiteral("The Publisher server sent an oversized message."), error);
        return false;
    }
    payload.resize(n);
    return readExact(payload.data(), n, deadline, error);
}

bool ServerConnection::writeFrame(const std::string &payload, Deadline deadline, DispatchError *error)
{
    std::string frame;
    const auto n = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
    frame += payload;
    switch (m_process->write(frame.data(), frame.size(), deadline)) {
    case ChildProcess::Io::Done: return true;
    case ChildProcess::Io::TimedOut:
        breakDown(QStringLiteral("The Publisher server did not take the call in time."), error);
        break;
    case ChildProcess::Io::Closed:
        breakDown(QStringLiteral("The Publisher server ended unexpectedly."), error, true);
        break;
    default: breakDown(QStringLiteral("The Publisher server ended unexpectedly."), error); break;
    }
    return false;
}

bool ServerConnection::call(wire::Request request, wire::Response &response, DispatchError *error)
{
    std::lock_guard lock(m_mutex);
    if (m_broken) {
        if (error) *error = transportError(QStringLiteral("The Publisher server is no longer running."));
        return false;
    }
    request.requestId = m_nextRequest++;
    const auto deadline = Clock::now() + m_limits.call;
    if (!writeFrame(wire::encodeRequest(request), deadline, error)) return false;
    std::string payload;
    if (!readFrame(payload, deadline, error)) return false;
    auto decoded = wire::decodeResponse(payload);
    if (!decoded || decoded->requestId != request.requestId) {
        breakDown(QStringLiteral("The Publisher server sent a malformed answer."), error);
        return false;
    }
    response = std::move(*decoded);
    return true;
}

void ServerConnection::release(uint32_t objectId)
{
    wire::Request r;
    r.op = wire::Op::Release;
    r.objectId = objectId;
    wire::Response ignored;
    call(r, ignored, nullptr);
}

int64_t ServerConnection::pid() const
{
    std::lock_guard lock(m_mutex);
    return m_process->pid();
}

bool ServerConnection::alive() const
{
    std::lock_guard lock(m_mutex);
    return !m_broken;
}

} // namespace platform
