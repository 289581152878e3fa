#include "ServerProcess.h"

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace pstest {

std::string serverPath()
{
    const char *bin = std::getenv("TESSALINE_BIN_DIR");
    return std::string(bin ? bin : ".") + "/tessal-pubserver";
}

ServerProcess::ServerProcess(const std::map<std::string, std::string> &env)
{
    std::signal(SIGPIPE, SIG_IGN);
    int toServer[2], fromServer[2];
    if (pipe2(toServer, O_CLOEXEC) != 0 || pipe2(fromServer, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, toServer[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&fa, fromServer[1], STDOUT_FILENO);
    std::vector<std::string> envText;
    for (char **e = environ; *e; ++e)
        envText.emplace_back(*e);
    for (const auto &[k, v] : env)
        envText.push_back(k + "=" + v);
    std::vector<char *> envp;
    for (std::string &e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = serverPath();
    char *argv[] = {exe.data(), nullptr};
    if (posix_spawn(&m_pid, exe.c_str(), &fa, nullptr, argv, envp.data()) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(toServer[0]);
    close(fromServer[1]);
    m_in = toServer[1];
    m_out = fromServer[0];
    std::string hello;
    m_started = m_pid > 0 && wire::readFrame(m_out, hello) && wire::decodeHello(hello);
}

ServerProcess::~ServerProcess()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_in >= 0)
        close(m_in);
    if (m_out >= 0)
        close(m_out);
}

std::optional<wire::Response> ServerProcess::call(uint32_t object, int32_t dispid, wire::Kind kind,
                                                  std::vector<wire::Value> args)
{
    wire::Request r;
    r.op = wire::Op::Invoke;
    r.requestId = m_next++;
    r.objectId = object;
    r.dispatchId = dispid;
    r.kind = kind;
    r.args = std::move(args);
    std::string payload;
    if (!wire::writeFrame(m_in, wire::encodeRequest(r)) || !wire::readFrame(m_out, payload))
        return std::nullopt;
    std::optional<wire::Response> resp = wire::decodeResponse(payload);
    if (resp && resp->requestId != r.requestId)
        return std::nullopt;
    return resp;
}

std::optional<wire::Response> ServerProcess::release(uint32_t object)
{
    wire::Request r;
    r.op = wire::Op::Release;
    r.requestId = m_next++;
    r.objectId = object;
    std::string payload;
    if (!wire::writeFrame(m_in, wire::encodeRequest(r)) || !wire::readFrame(m_out, payload))
        return std::nullopt;
    return wire::decodeResponse(payload);
}

int ServerProcess::wait()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ServerProcess::closeAndWait()
{
    close(m_in);
    m_in = -1;
    return wait();
}

} // namespace pstest
