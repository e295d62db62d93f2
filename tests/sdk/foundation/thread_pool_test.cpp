#include "orvane/thread_pool.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <future>
#include <stdexcept>
#include <thread>

using orvane::thread_pool;
using namespace std::chrono_literals;

namespace {

// Counts tasks running at the same time. Each task waits (up to `window`) for
// `expected` tasks to be running together, so a pool with that many free
// workers runs them all at once and a smaller one cannot.
// Held by shared pointer: a task that outlives a failed test still finds it.
class Overlap : public std::enable_shared_from_this<Overlap> {
public:
    explicit Overlap(int expected) : expected_(expected) {}

    std::function<void()> task(std::chrono::milliseconds window)
    {
        return [this, self = shared_from_this(), window] {
            std::unique_lock<std::mutex> lock(mutex_);
            ++active_;
            peak_ = std::max(peak_, active_);
            changed_.notify_all();
            changed_.wait_for(lock, window, [this] { return active_ >= expected_; });
            // Hold on until every task has seen the peak, so none of them
            // takes a second task while the others still wait.
            ++finished_;
            changed_.notify_all();
            changed_.wait_for(lock, window, [this] { return finished_ >= expected_; });
            --active_;
            ++done_;
            changed_.notify_all();
        };
    }

    // Waits until `count` tasks have ended; returns the peak overlap.
    int peakAfter(int count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        EXPECT_TRUE(changed_.wait_for(lock, 10s, [&] { return done_ >= count; }));
        return peak_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const int expected_;
    int active_ = 0, peak_ = 0, finished_ = 0, done_ = 0;
};

// Long enough for busy machines when the overlap is expected (the wait ends as
// soon as it is reached); short where it must not come, as every task then
// waits it out.
constexpr std::chrono::milliseconds expected = 5s;
constexpr std::chrono::milliseconds refused = 150ms;

// How many of `tasks` posted tasks the pool runs at the same time.
int parallelism(thread_pool& pool, int tasks, std::chrono::milliseconds window)
{
    auto overlap = std::make_shared<Overlap>(tasks);
    for (int i = 0; i < tasks; ++i)
        pool.post(overlap->task(window));
    return overlap->peakAfter(tasks);
}

// Runs a task on the pool and waits until it has run.
bool runsTask(thread_pool& pool)
{
    auto ran = std::make_shared<std::promise<void>>();
    pool.post([ran] { ran->set_value(); });
    return ran->get_future().wait_for(5s) == std::future_status::ready;
}

struct ThrowingTask {
    const char* name;
    std::function<void()> task;
    const char* expectedText;
};

void PrintTo(const ThrowingTask& task, std::ostream* os)
{
    *os << task.name;
}

class FailingTask : public testing::TestWithParam<ThrowingTask> {};

} // namespace

TEST_P(FailingTask, IsReportedOnceAndTheWorkerGoesOn)
{
    std::atomic<int> handled{0};
    std::promise<void> reported;
    thread_pool pool(2, [&](boost::exception_ptr error) {
        EXPECT_TRUE(error);
        if (++handled == 1)
            reported.set_value();
    });
    testing::internal::CaptureStderr();
    pool.post(GetParam().task);
    ASSERT_EQ(reported.get_future().wait_for(5s), std::future_status::ready);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.rfind("Unexpected exception in working thread: ", 0), 0u) << errors;
    EXPECT_NE(errors.find(GetParam().expectedText), std::string::npos) << errors;
    EXPECT_EQ(errors.back(), '\n');
    EXPECT_TRUE(runsTask(pool));
    EXPECT_EQ(parallelism(pool, 2, expected), 2);
    EXPECT_EQ(handled, 1);
}

INSTANTIATE_TEST_SUITE_P(ThreadPool, FailingTask, testing::Values(
    ThrowingTask{"StdException", [] { throw std::runtime_error("task broke"); }, "task broke"},
    ThrowingTask{"EmptyFunction", boost::function<void()>(), "bad_function_call"},
    ThrowingTask{"NotAnException", [] { throw 42; }, "Dynamic exception type: int"}),
    [](const testing::TestParamInfo<ThrowingTask>& info) { return info.param.name; });

TEST(ThreadPool, ShrinkingRetiresTheMarkedWorkersAfterTheirNextTask)
{
    thread_pool pool(4, {});
    pool.set_threads_count(1);
    // Four tasks that only run all at once: each worker ends one, and the
    // three marked ones leave.
    EXPECT_EQ(parallelism(pool, 4, expected), 4);
    EXPECT_EQ(parallelism(pool, 3, refused), 1);
}

TEST(ThreadPool, AWorkerMarkedForRemovalLeavesEvenWhenItsTaskThrows)
{
    std::atomic<int> handled{0};
    thread_pool pool(2, [&](boost::exception_ptr) { ++handled; });
    pool.set_threads_count(1);
    auto overlap = std::make_shared<Overlap>(2);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i) {
        pool.post([task = overlap->task(expected)] {
            task();
            throw std::runtime_error("failed after work");
        });
    }
    overlap->peakAfter(2);
    // Both failures are reported, and the marked worker still left.
    EXPECT_EQ(parallelism(pool, 2, refused), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(handled, 2);
}

TEST(ThreadPool, GrowsWhileRunningButNotOnceDisposed)
{
    thread_pool pool(1, {});
    EXPECT_EQ(parallelism(pool, 3, refused), 1);
    pool.set_threads_count(3);
    EXPECT_EQ(parallelism(pool, 3, expected), 3);
    pool.add_threads(1);
    EXPECT_EQ(parallelism(pool, 4, expected), 4);

    pool.dispose();
    pool.dispose();
    pool.set_threads_count(5);
    pool.add_threads(2);
    std::atomic<bool> ran{false};
    pool.post([&] { ran = true; });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(ran);
}

TEST(ThreadPool, DisposeDropsTasksThatHaveNotStarted)
{
    thread_pool pool(1, {});
    std::promise<void> release;
    std::promise<void> started;
    auto releaseFuture = release.get_future().share();
    pool.post([&started, releaseFuture] {
        started.set_value();
        releaseFuture.wait();
    });
    std::atomic<bool> queuedRan{false};
    pool.post([&] { queuedRan = true; });
    started.get_future().wait();

    std::thread disposer([&] { pool.dispose(); });
    while (!pool.getIoService().stopped())
        std::this_thread::sleep_for(1ms);
    release.set_value();
    disposer.join();
    EXPECT_FALSE(queuedRan);
}

TEST(ThreadPool, HandWrittenTasksUseTheBookkeepingToo)
{
    // Work posted to the context by hand brackets itself; a worker marked for
    // removal leaves at its onEndTask.
    thread_pool pool(2, {});
    pool.set_threads_count(1);
    auto overlap = std::make_shared<Overlap>(2);
    for (int i = 0; i < 2; ++i) {
        boost::asio::post(pool.getIoService(), [&pool, task = overlap->task(expected)] {
            pool.onStartTask();
            task();
            pool.onEndTask();
        });
    }
    overlap->peakAfter(2);
    EXPECT_EQ(parallelism(pool, 2, refused), 1);
}
