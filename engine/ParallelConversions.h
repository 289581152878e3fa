#pragma once

#include "engine/Conversion.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace engine {

// How many conversions run side by side unless told otherwise: one per core
// this process may use.
int DefaultWorkers();

// Converts many documents side by side. Each worker is a thread with a
// session of its own (its own Publisher server, started when it takes its
// first document and started afresh after a failed one, so a crashed or hung
// server takes down only its own document); every conversion has its own
// print file and its own Ghostscript instance. Items are taken in order;
// with several workers and a cost for each, the costliest first, so that no
// large document starts last and ends the batch alone.
class ParallelConversions {
public:
    // What the caller decides and hears, called on the worker threads
    // (several at once: they must guard what they share).
    struct Hooks {
        // The request for item `index`, or nullopt to skip it (nothing to do,
        // or the output was refused).
        std::function<std::optional<ConversionRequest>(std::size_t index)> prepare;
        // How much work item `index` is, roughly (its file's size); optional.
        std::function<std::uint64_t(std::size_t index)> cost;
        // The conversion of item `index` begins.
        std::function<void(std::size_t index, const ConversionRequest &request)> started;
        // It ended; `stopped` tells a conversion cut off by Stop() from one
        // that failed on its own.
        std::function<void(std::size_t index, const ConversionRequest &request, const Result<void> &result,
                           bool stopped)>
            finished;
    };
    // The engine steps, replaceable for tests of the callers.
    struct Steps {
        std::function<Result<void>(ConversionSession &)> startServer = StartServer;
        std::function<Result<void>(const ConversionRequest &, ConversionSession &)> convert = ConvertDocument;
        std::function<void(ConversionSession &)> shutDownServer = ShutDownServer;
    };

    // `workers` threads at most (at least one); `stop` is the run's stop
    // flag, shared by every session.
    ParallelConversions(int workers, std::atomic<bool> &stop);
    ParallelConversions(int workers, std::atomic<bool> &stop, Steps steps);

    // Runs items 0 to count - 1 and returns once each is done or the run was
    // stopped; every server started is ended by then.
    void Run(std::size_t count, const Hooks &hooks);

    // Stops every worker with one call, from any thread: the conversions in
    // progress end at once (their partial files removed), no new one starts.
    void Stop() { m_stop = true; }
    bool Stopped() const { return m_stop.load(); }

private:
    void Work(std::size_t count, const Hooks &hooks);

    int m_workers;
    std::atomic<bool> &m_stop;
    Steps m_steps;
    std::vector<std::size_t> m_order; // the items, in the order workers take them
    std::atomic<std::size_t> m_next{0};
};

} // namespace engine
