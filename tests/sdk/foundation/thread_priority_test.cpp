// run_as_background_work: the calling thread, and only it, runs at the
// background priority, however often it asks and whichever thread started it.
#include "orvane/thread_priority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace {

int threadNice()
{
    // On Linux each thread has its own nice value, and PRIO_PROCESS with who 0 reads the calling
    // thread's value.
    return getpriority(PRIO_PROCESS, 0);
}

} // namespace

TEST(BackgroundWork, LowersTheCallingThreadOnceAndItsThreadsInherit)
{
    const int process = threadNice();
    // These are written inside the threads and read after both joins.
    int first = 0, again = 0, started = 0, startedAsked = 0;
    std::thread([&] {
        orvane::run_as_background_work();
        first = threadNice();
        orvane::run_as_background_work();
        again = threadNice();
        // A new thread takes its creator's nice value, so it starts at the background level.
        std::thread([&] {
            started = threadNice();
            orvane::run_as_background_work();
            startedAsked = threadNice();
        }).join();
    }).join();

    // Nice tops out at 19, so the expected value is clamped there.
    const int background = std::min(process + orvane::kBackgroundNice, 19);
    EXPECT_EQ(first, background);
    EXPECT_EQ(again, background) << "asking again lowers nothing further";
    EXPECT_EQ(started, background);
    EXPECT_EQ(startedAsked, background);
    EXPECT_EQ(threadNice(), process) << "the other threads keep their priority";
}
