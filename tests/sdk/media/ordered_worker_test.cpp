// The encode road's output thread: tasks run in the order posted, a failure
// ends the work and reaches the feeding thread, and leaving early waits for
// the running task.
#include "media/ordered_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

using orvane::media::ordered_worker;

TEST(OrderedWorker, RunsTasksInTheOrderPostedWithAFullQueueMakingThePosterWait)
{
    std::vector<int> done;   // only the worker's thread writes it
    const std::thread::id poster = std::this_thread::get_id();
    std::atomic<bool> elsewhere{true};
    {
        ordered_worker worker(2);
        for (int i = 0; i < 100; ++i)
            worker.post([&, i] {
                elsewhere = elsewhere && std::this_thread::get_id() != poster;
                done.push_back(i);
            });
        worker.finish();
        ASSERT_EQ(done.size(), 100u);
    }
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(done[size_t(i)], i);
    EXPECT_TRUE(elsewhere);
}

TEST(OrderedWorker, AFailureDropsTheLaterTasksAndIsThrownByPostAndFinish)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ran{0};
    ordered_worker worker(8);
    worker.post([&] {
        released.wait();
        throw std::runtime_error("muxer broke");
    });
    worker.post([&] { ++ran; });
    release.set_value();
    EXPECT_THROW(worker.finish(), std::runtime_error);
    EXPECT_THROW(worker.post([&] { ++ran; }), std::runtime_error);
    EXPECT_THROW(worker.finish(), std::runtime_error);
    EXPECT_EQ(ran, 0);
}

// A render left early closes the muxer right after: no task may still run then.
TEST(OrderedWorker, DestructionWaitsForTheRunningTask)
{
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> finished{0};
    std::thread releaser;
    {
        ordered_worker worker(8);
        worker.post([&] {
            started.set_value();
            released.wait();
            ++finished;
        });
        started.get_future().wait();
        releaser = std::thread([&] { release.set_value(); });
    }
    EXPECT_EQ(finished, 1);
    releaser.join();
}
