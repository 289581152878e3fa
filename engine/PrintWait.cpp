#include "engine/PrintWait.h"

#include "platform/FileLocks.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <mutex>
#include <thread>
#include <utility>

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;
// A stop request is noticed within this time.
constexpr std::chrono::milliseconds kSlice{100};

std::mutex waitMutex;
PrintWait currentWait;

// Lets the thread's own events run (the window in command-line mode, the
// worker's messages in a batch) while time passes.
void pause(std::chrono::milliseconds duration)
{
    if (QCoreApplication::instance()) {
        QEventLoop loop;
        QTimer::singleShot(duration, &loop, &QEventLoop::quit);
        loop.exec();
    } else {
        std::this_thread::sleep_for(duration);
    }
}

} // namespace

PrintWait SetPrintWait(const PrintWait &wait)
{
    std::lock_guard lock(waitMutex);
    return std::exchange(currentWait, wait);
}

PrintWait CurrentPrintWait()
{
    std::lock_guard lock(waitMutex);
    return currentWait;
}

bool WaitForPrintFile(const QString &path, const PrintWait &wait, const std::atomic<bool> *stop)
{
    const auto begin = Clock::now();
    auto nextCheck = begin;
    for (;;) {
        if (stop && stop->load()) return false;
        const auto now = Clock::now();
        if (now >= nextCheck) {
            if (platform::FileIsComplete(path)) return true;
            if (now - begin >= wait.timeout) return false;
            nextCheck += wait.period;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextCheck - Clock::now());
        pause(std::clamp(left, std::chrono::milliseconds(1), kSlice));
    }
}

} // namespace engine
