#include "orvane/AsyncContext.h"

#include "support/log_capture.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/shared_mutex.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

using orvane::AsyncContext;
using namespace std::chrono_literals;

namespace {

// Polls `condition` until it holds or 10 s have passed.
template <typename Condition>
bool eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

template <typename Call>
std::string errorOf(Call call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Waits on the working pool's thread until released.
struct Gate {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released{release.get_future().share()};
};

} // namespace

// The getters and runAsync only try the lock: with a writer waiting, a shared
// try-lock fails although only readers hold the lock.
TEST(AsyncContextLock, SharedTryLockFailsWhileAWriterWaits)
{
    boost::shared_mutex mutex;
    boost::shared_lock<boost::shared_mutex> reader(mutex);
    EXPECT_TRUE(mutex.try_lock_shared());
    mutex.unlock_shared();
    std::thread writer([&] { boost::unique_lock<boost::shared_mutex> lock(mutex); });
    EXPECT_TRUE(eventually([&] {
        if (!mutex.try_lock_shared())
            return true;
        mutex.unlock_shared();
        return false;
    }));
    reader.unlock();
    writer.join();
}

TEST(AsyncContext, DisposeWhileWorkRunsRefusesReadersAndDropsQueuedWork)
{
    auto context = boost::make_shared<AsyncContext>(AsyncContext::ErrorHandler());
    EXPECT_FALSE(context->disposed());
    EXPECT_NO_THROW(context->getHttpService());
    EXPECT_NO_THROW(context->getHttpContext());

    boost::asio::io_context& working = context->getWorkingService();
    Gate gate;
    std::string errorInTask;
    bool neverRun = false;
    context->runAsync([&] {
        gate.entered.set_value();
        gate.released.wait();
        // The teardown holds the lock and is about to join this thread.
        errorInTask = errorOf([&] { context->getWorkingService(); });
    });
    context->runAsync([&] { neverRun = true; });
    gate.entered.get_future().wait();

    std::thread disposer([&] { context->dispose(); });
    // Once the teardown has asked for the lock, readers are refused.
    EXPECT_TRUE(eventually([&] { return !errorOf([&] { context->getHttpContext(); }).empty(); }));
    EXPECT_EQ(errorOf([&] { context->getHttpService(); }), "AsyncContext: deadlock detected");
    EXPECT_FALSE(context->disposed());
    context->runAsync([&] { neverRun = true; });
    // The working pool is stopped while its task still runs: the work queued
    // behind the task is dropped.
    EXPECT_TRUE(eventually([&] { return working.stopped(); }));
    gate.release.set_value();
    disposer.join();

    EXPECT_EQ(errorInTask, "AsyncContext: deadlock detected");
    EXPECT_FALSE(neverRun);
    EXPECT_TRUE(context->disposed());
    EXPECT_EQ(errorOf([&] { context->getWorkingService(); }), "AsyncContext: disposed");
    EXPECT_EQ(errorOf([&] { context->getHttpContext(); }), "AsyncContext: disposed");

    // Dropped without a word, and a second dispose finds nothing to do.
    context->runAsync([&] { neverRun = true; });
    AsyncContext::runAsync(boost::weak_ptr<AsyncContext>(context), [&] { neverRun = true; });
    EXPECT_NO_THROW(context->dispose());
    EXPECT_TRUE(context->disposed());
    EXPECT_FALSE(neverRun);
}

TEST(AsyncContext, StaticRunAsyncBindsArgumentsAndDropsForAGoneContext)
{
    struct Job {
        std::promise<std::string> result;
        void step(const std::string& text, int n) { result.set_value(text + std::to_string(n)); }
    };
    auto job = std::make_shared<Job>();
    auto context = boost::make_shared<AsyncContext>(AsyncContext::ErrorHandler());
    const boost::weak_ptr<AsyncContext> weak = context;
    AsyncContext::runAsync(weak, &Job::step, job, std::string("step "), 3);
    auto result = job->result.get_future();
    ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(result.get(), "step 3");

    // A move-only argument reaches the callable moved.
    std::promise<int> moved;
    AsyncContext::runAsync(weak, [&](std::shared_ptr<int> value) { moved.set_value(*value); },
                           std::make_shared<int>(7));
    auto movedResult = moved.get_future();
    ASSERT_EQ(movedResult.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(movedResult.get(), 7);

    context.reset();
    bool ran = false;
    AsyncContext::runAsync(weak, [&] { ran = true; });
    EXPECT_FALSE(ran);
}

TEST(AsyncContext, TheSecondPoolRunsBesideTheWorkingPoolUntilDisposed)
{
    auto context = boost::make_shared<AsyncContext>(AsyncContext::ErrorHandler());
    std::promise<std::thread::id> working, second;
    context->runAsync([&] { working.set_value(std::this_thread::get_id()); });
    EXPECT_TRUE(context->runOnSecondPool([&] { second.set_value(std::this_thread::get_id()); }));
    auto workingThread = working.get_future();
    auto secondThread = second.get_future();
    ASSERT_EQ(secondThread.wait_for(10s), std::future_status::ready);
    ASSERT_EQ(workingThread.wait_for(10s), std::future_status::ready);
    EXPECT_NE(secondThread.get(), workingThread.get());

    context->dispose();
    bool ran = false;
    EXPECT_FALSE(context->runOnSecondPool([&] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(AsyncContext, DisposeFromItsOwnThreadIsRefused)
{
    auto context = boost::make_shared<AsyncContext>(AsyncContext::ErrorHandler());
    std::promise<std::string> working, http;
    context->runAsync([&] { working.set_value(errorOf([&] { context->dispose(); })); });
    boost::asio::post(context->getHttpService(), [&] { http.set_value(errorOf([&] { context->dispose(); })); });
    EXPECT_EQ(working.get_future().get(), "AsyncContext: dispose() called from one of its own threads");
    EXPECT_EQ(http.get_future().get(), "AsyncContext: dispose() called from one of its own threads");
    EXPECT_FALSE(context->disposed());
    context->dispose();
    EXPECT_TRUE(context->disposed());
}

TEST(AsyncContext, ThrowingWorkIsReportedAndTheWorkerGoesOn)
{
    framory::test::StreamCapture err(std::cerr);
    std::atomic<int> handled{0};
    for (const bool withHandler : {false, true}) {
        boost::function<void(boost::exception_ptr)> handler;
        if (withHandler)
            handler = [&](boost::exception_ptr) { ++handled; };
        auto context = boost::make_shared<AsyncContext>(handler);
        std::promise<void> after;
        context->runAsync([] { throw std::runtime_error("posted work failed"); });
        context->runAsync([&] { after.set_value(); });
        ASSERT_EQ(after.get_future().wait_for(10s), std::future_status::ready);
        context->dispose();
    }
    EXPECT_EQ(handled, 1);
    const std::string text = err.text();
    size_t reports = 0;
    for (size_t at = text.find("Unexpected exception in working thread"); at != std::string::npos;
         at = text.find("Unexpected exception in working thread", at + 1))
        ++reports;
    EXPECT_EQ(reports, 2u);
}

// Released on its own working thread, the context is torn down in the
// background instead of joining the thread it runs on.
TEST(AsyncContext, LastReleaseOnItsOwnThread)
{
    // Every member holds a copy of the error handler: the token goes when the
    // last of them has been torn down.
    struct Token {
        std::promise<void> gone;
        ~Token() { gone.set_value(); }
    };
    auto token = std::make_shared<Token>();
    auto gone = token->gone.get_future();
    auto context = boost::make_shared<AsyncContext>([token = std::move(token)](boost::exception_ptr) {});
    std::promise<void> released;
    // The task waits until post() has returned: the pool's io_context goes
    // with the context.
    std::promise<void> posted;
    std::shared_future<void> postedFuture = posted.get_future().share();
    boost::asio::io_context& working = context->getWorkingService();
    boost::asio::post(working, [context = std::move(context), postedFuture, &released]() mutable {
        postedFuture.wait();
        context.reset();
        released.set_value();
    });
    posted.set_value();
    EXPECT_EQ(released.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_EQ(gone.wait_for(10s), std::future_status::ready);
}
