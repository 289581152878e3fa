#include "ghostscript/GhostscriptInstance.h"

#include "ghostscript/GhostscriptLog.h"
#include "ghostscript/NarrowText.h"

#include <QFile>

#include <chrono>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The instances of this process, and a signal when one ends, for bindings
// waiting their turn.
std::mutex instancesMutex;
std::condition_variable instanceEnded;
int liveInstances = 0;

} // namespace

int LiveInterpreters()
{
    std::lock_guard lock(instancesMutex);
    return liveInstances;
}

GhostscriptInstance::GhostscriptInstance(const std::atomic<bool> *stop)
{
    m_status = Bind(stop, nullptr);
}

GhostscriptInstance::GhostscriptInstance(const GhostscriptLocation &where)
{
    m_status = Bind(nullptr, &where);
}

GhostscriptInstance::GhostscriptInstance(ArgumentsOnly)
    : m_status(Failure::logOnly(QStringLiteral("An instance for arguments only never runs.")))
{
}

Result<void> GhostscriptInstance::Bind(const std::atomic<bool> *stop, const GhostscriptLocation *where)
{
    if (Result<void> loaded = where ? m_library.loadFrom(*where) : m_library.load(); !loaded)
        return loaded;
    // Resolved in this order; the first missing one leaves the binding not ready.
    struct Entry {
        const char *name;
        void **slot;
    };
    const Entry entries[] = {
        {"gsapi_new_instance", reinterpret_cast<void **>(&m_newInstance)},
        {"gsapi_delete_instance", reinterpret_cast<void **>(&m_deleteInstance)},
        {"gsapi_set_stdio", reinterpret_cast<void **>(&m_setStdio)},
        {"gsapi_set_poll", reinterpret_cast<void **>(&m_setPoll)},
        {"gsapi_set_display_callback", reinterpret_cast<void **>(&m_setDisplayCallback)},
        {"gsapi_init_with_args", reinterpret_cast<void **>(&m_initWithArgs)},
        {"gsapi_run_string_begin", reinterpret_cast<void **>(&m_runStringBegin)},
        {"gsapi_run_string_continue", reinterpret_cast<void **>(&m_runStringContinue)},
        {"gsapi_run_string_end", reinterpret_cast<void **>(&m_runStringEnd)},
        {"gsapi_run_string_with_length", reinterpret_cast<void **>(&m_runStringWithLength)},
        {"gsapi_run_string", reinterpret_cast<void **>(&m_runString)},
        {"gsapi_run_file", reinterpret_cast<void **>(&m_runFile)},
        {"gsapi_exit", reinterpret_cast<void **>(&m_exit)},
    };
    for (const Entry &e : entries) {
        *e.slot = m_library.symbol(e.name);
        if (!*e.slot) {
            qCWarning(lcGs) << "entry point missing:" << e.name;
            return Failure::logOnly(QStringLiteral("The interpreter library lacks %1.").arg(QLatin1String(e.name)));
        }
    }
    // The binding is the caller handle, so the callbacks find their stream
    // and stop flag. A library older than 9.50 refuses a second instance: the
    // binding then waits until another one of ours has ended.
    for (;;) {
        std::unique_lock lock(instancesMutex);
        m_instance = nullptr;
        if (m_newInstance(&m_instance, this) >= 0 && m_instance) {
            ++liveInstances;
            m_counted = true;
            break;
        }
        m_instance = nullptr;
        if (liveInstances == 0)
            return Failure::logOnly(QStringLiteral("The interpreter refused a new instance."));
        qCDebug(lcGs) << "the interpreter is busy; waiting for its turn";
        instanceEnded.wait_for(lock, std::chrono::milliseconds(100));
        if (stop && stop->load())
            return Failure::logOnly(QStringLiteral("Stopped while waiting for the interpreter."));
    }
    m_stdioResult = m_setStdio(m_instance, &StdinCallback, &StdoutCallback, &StdoutCallback);
    m_ready = m_stdioResult == 0;
    if (!m_ready)
        return Failure::logOnly(QStringLiteral("The interpreter refused its console streams."));
    return {};
}

GhostscriptInstance::~GhostscriptInstance()
{
    Exit();
    if (m_deleteInstance && m_instance)
        m_deleteInstance(m_instance);
    if (m_counted) {
        {
            std::lock_guard lock(instancesMutex);
            --liveInstances;
        }
        instanceEnded.notify_all();
    }
    if (m_input)
        std::fclose(m_input);
}

int GhostscriptInstance::Exit()
{
    if (!m_ready || !m_exit || m_exited)
        return 0;
    m_exited = true;
    return m_exit(m_instance);
}

void GhostscriptInstance::AddArgument(const QString &text)
{
    if (!text.isEmpty())
        m_switches.push_back(ToLocaleNarrow(text, &m_lostCharacters));
}

void GhostscriptInstance::AddPostScript(const QString &text)
{
    if (!text.isEmpty())
        m_postScript.push_back(ToLocaleNarrow(text, &m_lostCharacters));
}

QString GhostscriptInstance::BoolText(int32_t flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

void GhostscriptInstance::MovePostScriptToArguments()
{
    for (std::string &s : m_postScript)
        m_switches.push_back(std::move(s));
    m_postScript.clear();
}

void GhostscriptInstance::ClearArguments()
{
    m_switches.clear();
    m_postScript.clear();
    m_lostCharacters = false;
}

void GhostscriptInstance::SetStopFlag(const std::atomic<bool> *flag)
{
    m_stopFlag = flag;
    // Builds that check for interrupts call the poll callback while they run;
    // the input stream below covers builds that never do.
    if (m_ready)
        m_setPoll(m_instance, flag ? &PollCallback : nullptr);
}

bool GhostscriptInstance::StopRequested() const
{
    return m_stopFlag && m_stopFlag->load();
}

bool GhostscriptInstance::StreamInputFrom(const QString &path)
{
    std::lock_guard lock(m_inputMutex);
    if (m_input)
        std::fclose(m_input);
    m_input = std::fopen(QFile::encodeName(path).constData(), "rb");
    return m_input != nullptr;
}

void GhostscriptInstance::AwaitInput()
{
    std::lock_guard lock(m_inputMutex);
    m_awaitingInput = true;
    m_inputAbandoned = false;
}

bool GhostscriptInstance::ProvideInput(const QString &path)
{
    return ProvideInput(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
}

bool GhostscriptInstance::ProvideInput(int fd)
{
    std::FILE *input = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (fd >= 0 && !input)
        ::close(fd);
    {
        std::lock_guard lock(m_inputMutex);
        if (m_input)
            std::fclose(m_input);
        m_input = input;
        m_inputAbandoned = input == nullptr;
    }
    m_inputChanged.notify_all();
    return input != nullptr;
}

void GhostscriptInstance::AbandonInput()
{
    {
        std::lock_guard lock(m_inputMutex);
        m_inputAbandoned = true;
    }
    m_inputChanged.notify_all();
}

int GhostscriptInstance::Run()
{
    if (!m_ready)
        return NotReadyCode;
    std::vector<char *> argv;
    argv.reserve(m_switches.size());
    for (std::string &s : m_switches)
        argv.push_back(s.data());
    int code = m_initWithArgs(m_instance, static_cast<int>(argv.size()), argv.data());
    qCDebug(lcGs) << "gsapi_init_with_args returned" << code;
    return code;
}

int GhostscriptInstance::RunString(const std::string &code)
{
    if (!m_ready || m_exited)
        return NotReadyCode;
    int exitCode = 0;
    return m_runString(m_instance, code.c_str(), 0, &exitCode);
}

int GhostscriptInstance::RunFileInPieces(const QString &path)
{
    if (!m_ready || m_exited)
        return NotReadyCode;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The interpreter's "needs more input", which every piece but the last answers.
    constexpr int kNeedInput = -106;
    int exitCode = 0;
    int code = m_runStringBegin(m_instance, 0, &exitCode);
    std::vector<char> piece(64 * 1024);
    while (code == 0 || code == kNeedInput) {
        if (StopRequested()) {
            code = -1;
            break;
        }
        const qint64 got = file.read(piece.data(), qint64(piece.size()));
        if (got < 0) {
            code = -1;
            break;
        }
        if (got == 0)
            return m_runStringEnd(m_instance, 0, &exitCode);
        code = m_runStringContinue(m_instance, piece.data(), static_cast<unsigned>(got), 0, &exitCode);
    }
    // A run that ended with an error, or was stopped, still ends its string.
    m_runStringEnd(m_instance, 0, &exitCode);
    return code;
}

int GhostscriptInstance::StdinCallback(void *caller, char *buffer, int length)
{
    auto *self = static_cast<GhostscriptInstance *>(caller);
    if (!self)
        return 0;
    std::FILE *input = nullptr;
    {
        std::unique_lock lock(self->m_inputMutex);
        // The stop flag is set without notice, so the wait looks at it now and then.
        while (self->m_awaitingInput && !self->m_input && !self->m_inputAbandoned && !self->StopRequested())
            self->m_inputChanged.wait_for(lock, std::chrono::milliseconds(20));
        // A negative result is an I/O error for the interpreter, which ends the run.
        if (self->m_inputAbandoned)
            return -1;
        input = self->m_input;
    }
    if (self->StopRequested())
        return -1;
    if (!input)
        return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(length), input));
}

int GhostscriptInstance::StdoutCallback(void *, const char *, int length)
{
    return length;
}

int GhostscriptInstance::PollCallback(void *caller)
{
    auto *self = static_cast<GhostscriptInstance *>(caller);
    return self && self->StopRequested() ? -1 : 0;
}
