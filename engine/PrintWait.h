#pragma once

#include <QString>

#include <atomic>
#include <chrono>

namespace engine {

// How long WaitForPrintFile waits for the print file before it gives up.
inline constexpr std::chrono::milliseconds kDefaultPrintWait{1000 * 1000};
// Sets the time-out of the waits from now on (tests shorten it); returns the previous one.
std::chrono::milliseconds SetPrintWaitTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds PrintWaitTimeout();

// Waits until the print file at `path` is complete: checks at once, then
// once a second, for at most `timeout`. False on time-out or when `stop`
// becomes true. The calling thread's events are served meanwhile.
bool WaitForPrintFile(const QString &path, std::chrono::milliseconds timeout,
                      const std::atomic<bool> *stop);

} // namespace engine
