#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace agreement {

// Cohorts from this size on are compared on all cores; below it the threads cost more than they
// save.
inline constexpr int kParallelFrom = 20000;

// At most this many threads from here on (0: one per core). The results never depend on it; the
// tests use it to show that.
inline std::atomic<unsigned> &threadLimit()
{
    static std::atomic<unsigned> limit{0};
    return limit;
}

// Runs work(0) .. work(count - 1), each once, on up to hardware_concurrency() threads when
// parallel is true (the calling thread among them), else one after the other. work must not
// throw, and items must not depend on each other.
template<typename Work>
void forEachItem(int count, bool parallel, const Work &work)
{
    const unsigned limit = threadLimit().load();
    const unsigned cores = limit > 0 ? limit : std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = parallel ? std::min(unsigned(std::max(0, count)), cores) : 1u;
    if (threads <= 1) {
        for (int i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::atomic<int> next{0};
    const auto drain = [&] {
        for (int i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(drain);
    drain();
    for (std::thread &thread : pool)
        thread.join();
}

} // namespace agreement
