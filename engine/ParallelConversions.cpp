#include "engine/ParallelConversions.h"

#include "engine/EngineLog.h"

#include <algorithm>
#include <numeric>
#include <sched.h>
#include <thread>
#include <vector>

namespace engine {

int DefaultWorkers()
{
    // The cores this process may run on, which a container or taskset may
    // limit below what the machine has.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return std::max(1u, std::thread::hardware_concurrency());
}

ParallelConversions::ParallelConversions(int workers, std::atomic<bool> &stop)
    : ParallelConversions(workers, stop, Steps{})
{
}

ParallelConversions::ParallelConversions(int workers, std::atomic<bool> &stop, Steps steps)
    : m_workers(std::max(1, workers)), m_stop(stop), m_steps(std::move(steps))
{
}

void ParallelConversions::Run(std::size_t count, const Hooks &hooks)
{
    m_next = 0;
    const int threads = static_cast<int>(std::min<std::size_t>(std::size_t(m_workers), std::max<std::size_t>(count, 1)));
    m_order.resize(count);
    std::iota(m_order.begin(), m_order.end(), std::size_t{0});
    if (threads > 1 && hooks.cost) {
        std::vector<std::uint64_t> costs(count);
        for (std::size_t i = 0; i < count; ++i)
            costs[i] = hooks.cost(i);
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&](std::size_t a, std::size_t b) { return costs[a] > costs[b]; });
    }
    qCInfo(lcEngine) << count << "documents on" << threads << "workers";
    std::vector<std::thread> others;
    others.reserve(std::size_t(threads - 1));
    for (int i = 1; i < threads; ++i)
        others.emplace_back([this, count, &hooks] { Work(count, hooks); });
    // The calling thread is a worker too.
    Work(count, hooks);
    for (std::thread &t : others)
        t.join();
}

void ParallelConversions::Work(std::size_t count, const Hooks &hooks)
{
    ConversionSession session(m_stop);
    for (;;) {
        if (m_stop.load())
            break;
        const std::size_t taken = m_next++;
        if (taken >= count)
            break;
        const std::size_t index = m_order[taken];
        std::optional<ConversionRequest> request = hooks.prepare ? hooks.prepare(index) : std::nullopt;
        if (!request)
            continue;
        if (m_stop.load())
            break;
        if (hooks.started)
            hooks.started(index, *request);
        Result<void> result;
        if (!session.application) {
            if (Result<void> started = m_steps.startServer(session); !started) {
                // The user's text stays: a server refused for where it lies is theirs to mend.
                Failure failure = started.error();
                failure.logText = QStringLiteral("The Publisher server could not be started: %1").arg(failure.logText);
                result = failure;
            }
        }
        if (result)
            result = m_steps.convert(*request, session);
        const bool stopped = m_stop.load();
        if (!result) {
            session.failure = result.error().logText;
            // A broken or hung server, a document left open: the next
            // document gets a fresh server.
            m_steps.shutDownServer(session);
        }
        request->notes = session.notes;
        if (hooks.finished)
            hooks.finished(index, *request, result, stopped && !result);
    }
    m_steps.shutDownServer(session);
}

} // namespace engine
