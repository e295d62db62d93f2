#include "orvane/logger_tag_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

// Checks that LoggerTagPool hands out distinct tags to concurrent callers: eight threads take ten
// thousand each, and after sorting no two are equal. As nothing else takes tags here, they form
// the unbroken run from before+1 to before+80000.
TEST(LoggerTagPool, HandsOutEveryTagOnceAcrossThreads)
{
    constexpr int threads = 8;
    constexpr int perThread = 10000;
    auto& pool = orvane::LoggerTagPool::instance();
    // Taking one tag first marks where the threads' run must begin.
    const std::uint64_t before = pool.take();

    std::vector<std::vector<std::uint64_t>> taken(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                taken[t].push_back(pool.take());
        });
    for (auto& worker : workers)
        worker.join();

    std::vector<std::uint64_t> all;
    for (const auto& tags : taken)
        all.insert(all.end(), tags.begin(), tags.end());
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), static_cast<size_t>(threads * perThread));
    // The list is sorted, so any duplicate would sit next to its twin.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a tag was handed out twice";
    // Nothing else takes tags here: the numbers are the run right after `before`.
    EXPECT_EQ(all.front(), before + 1);
    EXPECT_EQ(all.back(), before + threads * perThread);
    EXPECT_GE(before, 1u);
}
