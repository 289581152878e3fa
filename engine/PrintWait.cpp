#include "engine/PrintWait.h"
#include "engine/Conversion.h"

#include "platform/automation/FileLocks.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <thread>

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kPeriod{1000};
// A stop request is noticed within this time.
constexpr std::chrono::milliseconds kSlice{100};

std::atomic<std::chrono::milliseconds::rep> waitTimeout{kDefaultPrintWait.count()};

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

std::chrono::milliseconds SetPrintWaitTimeout(std::chrono::milliseconds timeout)
{
    return std::chrono::milliseconds(waitTimeout.exchange(timeout.count()));
}

std::chrono::milliseconds PrintWaitTimeout()
{
    return std::chrono::milliseconds(waitTimeout.load());
}

bool WaitForPrintFile(const QString &path, std::chrono::milliseconds timeout,
                      const std::atomic<bool> *stop)
{
    const auto begin = Clock::now();
    auto nextCheck = begin;
    for (;;) {
        if (stop && stop->load()) return false;
        const auto now = Clock::now();
        if (now >= nextCheck) {
            if (platform::FileIsComplete(path)) return true;
            if (now - begin >= timeout) return false;
            nextCheck += kPeriod;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextCheck - Clock::now());
        pause(std::clamp(left, std::chrono::milliseconds(1), kSlice));
    }
}

} // namespace engine

bool WaitForPrintFile(const QString &path)
{
    return engine::WaitForPrintFile(path, engine::PrintWaitTimeout(), nullptr);
}
