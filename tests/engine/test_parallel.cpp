// The order in which parallel workers take their documents, on fake engine
// steps: what is measured here is the scheduling, not a conversion.

#include "engine/ParallelConversions.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

namespace {

// Records the items in the order their conversions begin; with `hold` set,
// each conversion waits until that many are in flight at once.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::size_t> begun;
    std::set<std::size_t> firstInFlight;
    int inFlight = 0;
    int hold = 0;

    engine::ParallelConversions::Steps Steps()
    {
        engine::ParallelConversions::Steps steps;
        steps.startServer = [](ConversionSession &) { return Result<void>(); };
        steps.shutDownServer = [](ConversionSession &) {};
        steps.convert = [this](const ConversionRequest &request, ConversionSession &) {
            std::unique_lock lock(mutex);
            const std::size_t index = std::size_t(request.source.toULongLong());
            begun.push_back(index);
            ++inFlight;
            if (hold > 0 && firstInFlight.size() < std::size_t(hold)) {
                firstInFlight.insert(index);
                changed.notify_all();
                changed.wait(lock, [&] { return firstInFlight.size() >= std::size_t(hold); });
            }
            --inFlight;
            return Result<void>();
        };
        return steps;
    }
};

std::vector<std::size_t> RunAll(int workers, const std::vector<std::uint64_t> &costs, Recorder &recorder)
{
    std::atomic<bool> stop{false};
    engine::ParallelConversions run(workers, stop, recorder.Steps());
    engine::ParallelConversions::Hooks hooks;
    hooks.prepare = [](std::size_t index) -> std::optional<ConversionRequest> {
        ConversionRequest request;
        request.source = QString::number(index);
        return request;
    };
    hooks.cost = [&](std::size_t index) { return costs[index]; };
    run.Run(costs.size(), hooks);
    return recorder.begun;
}

} // namespace

TEST(ParallelOrder, SeveralWorkersBeginWithTheCostliestDocuments)
{
    const std::vector<std::uint64_t> costs {1, 5, 3, 9, 2, 7, 3};
    Recorder recorder;
    recorder.hold = 2; // both workers inside a document before either goes on
    const std::vector<std::size_t> begun = RunAll(2, costs, recorder);
    EXPECT_EQ(recorder.firstInFlight, (std::set<std::size_t> {3, 5})) << "the two largest go first";
    EXPECT_EQ(std::set<std::size_t>(begun.begin(), begun.end()).size(), costs.size()) << "each once";
    EXPECT_EQ(begun.size(), costs.size());
}

TEST(ParallelOrder, OneWorkerKeepsTheListsOrder)
{
    Recorder recorder;
    EXPECT_EQ(RunAll(1, {1, 5, 3, 9, 2}, recorder), (std::vector<std::size_t> {0, 1, 2, 3, 4}));
}
