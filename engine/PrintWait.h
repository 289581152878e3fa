#pragma once

#include <QString>

#include <atomic>
#include <chrono>

namespace engine {

// How the pipeline waits for the print file.
struct PrintWait {
    // How long it waits before it gives up.
    std::chrono::milliseconds timeout{1000 * 1000};
    // Time between two looks at the file.
    std::chrono::milliseconds period{1000};
};

// The wait of conversions from now on (tests shorten it); returns the previous one.
PrintWait SetPrintWait(const PrintWait &wait);
PrintWait CurrentPrintWait();

// Waits until the print file at `path` is complete: looks at once, then
// once every `wait.period`, for at most `wait.timeout`. False on time-out or
// when `stop` becomes true. The calling thread's events are served meanwhile.
bool WaitForPrintFile(const QString &path, const PrintWait &wait, const std::atomic<bool> *stop);

} // namespace engine
