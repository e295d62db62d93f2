// The photo work ahead of its need (the photo and face pools) runs at the
// background priority, below the sound and the interface; the composing
// helpers make a frame due now, at the priority of the thread that asks.
#include "slideshow2/band_workers.h"
#include "slideshow2/worker_pool.h"

#include "orvane/thread_priority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

int currentNice()
{
    return getpriority(PRIO_PROCESS, 0);
}

} // namespace

TEST(PhotoWorkThreads, WorkAheadInTheBackgroundComposingAtTheCallersPriority)
{
    const int background = std::min(currentNice() + orvane::kBackgroundNice, 19);

    orvane::media::slideshow2::worker_pool pool(2);
    std::promise<int> poolNice;
    pool.post([&] { poolNice.set_value(currentNice()); });
    EXPECT_EQ(poolNice.get_future().get(), background) << "photo and face pool";

    // The caller takes bands too; its helper takes some while the caller
    // works on one.
    orvane::media::slideshow2::band_workers helpers(2);
    std::atomic<int> helperNice{-100};
    const int caller = currentNice();
    const std::thread::id callerId = std::this_thread::get_id();
    helpers.run(64, [&](std::size_t) {
        if (std::this_thread::get_id() != callerId)
            helperNice = currentNice();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_EQ(helperNice, caller) << "composing helper";
    EXPECT_EQ(currentNice(), caller) << "the calling thread keeps its priority";
}
