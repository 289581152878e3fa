#include "platform/SystemPaths.h"

#include "platform/PlatformLog.h"

#include <QFile>

#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char **environ;

namespace platform {

namespace {

// Long enough for xdg-open to find no handler and say so; a browser that
// keeps the opener busy longer has evidently started.
constexpr auto kVerdictWait = std::chrono::seconds(5);

// Collects the opener's exit status in the background so it leaves no zombie.
void reapLater(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
}

} // namespace

bool openWithDesktop(const QString &target, bool waitForVerdict)
{
    if (target.isEmpty())
        return false;
    QByteArray program = "xdg-open";
    // "--" is not understood by xdg-open, so an argument that looks like an
    // option is made into a path it cannot mistake.
    QByteArray argument = QFile::encodeName(target);
    if (argument.startsWith('-'))
        argument.prepend("./");
    char *argv[] = {program.data(), argument.data(), nullptr};
    // The viewer outlives the run: it gets the user's TMPDIR, not ours.
    std::vector<QByteArray> variables;
    for (const QString &variable : environmentForPrograms())
        variables.push_back(QFile::encodeName(variable));
    std::vector<char *> environment;
    for (QByteArray &variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.constData(), nullptr, nullptr, argv, environment.data()) != 0) {
        qCInfo(lcPlatform) << "cannot start xdg-open for" << target;
        return false;
    }
    if (!waitForVerdict) {
        reapLater(pid);
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + kVerdictWait;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            const bool opened = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (!opened)
                qCInfo(lcPlatform) << "xdg-open could not open" << target;
            return opened;
        }
        if (done < 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reapLater(pid);
    return true;
}

} // namespace platform
