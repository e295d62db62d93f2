/*
 * Tests the job controller. A job's thread marks its work as started and ended on a shared Impl,
 * while the caller waits, cancels, pauses or resumes it through Controller. A helper runs a job on
 * its own thread for a fixed time or until cancelled. The finish signal, one-shot pause and resume
 * requests, and asynchronous cancel callbacks are each checked against the job's running state.
 */
#include "orvane/controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using orvane::Controller;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// A job on its own thread that runs for `duration` (or until cancelled when
// `duration` is zero) and then ends its work.
std::thread runJob(const boost::shared_ptr<Controller::Impl>& impl, std::chrono::milliseconds duration)
{
    // Marking the start on the caller's thread means a wait that follows cannot find the job not
    // yet started.
    impl->start_work();
    return std::thread([impl, duration] {
        const auto end = Clock::now() + duration;
        // A zero duration means running until cancelled; otherwise the job runs until the
        // deadline, polling every millisecond.
        while (duration == 0ms ? !impl->isCancel() : Clock::now() < end)
            std::this_thread::sleep_for(1ms);
        impl->end_work();
    });
}

} // namespace

TEST(Controller, WaitForUsecReportsWhetherTheJobEndedInTime)
{
    // Never started: nothing to wait for.
    Controller idle(Controller::createImpl());
    auto start = Clock::now();
    // An impl that never started returns true at once instead of waiting out the 100 ms.
    EXPECT_TRUE(idle.wait_for_usec(100000));
    EXPECT_LT(Clock::now() - start, 50ms);

    // Ends after 20 ms: returns true once it has.
    auto shortJob = Controller::createImpl();
    std::thread worker = runJob(shortJob, 20ms);
    start = Clock::now();
    EXPECT_TRUE(Controller(shortJob).wait_for_usec(2000000));
    // Returning well under the 2 s limit shows the wait ended when the job did, not at the
    // timeout.
    EXPECT_LT(Clock::now() - start, 1500ms);
    EXPECT_TRUE(shortJob->isStopped());
    worker.join();

    // Does not end: false after the timeout.
    auto endless = Controller::createImpl();
    worker = runJob(endless, 0ms);
    start = Clock::now();
    EXPECT_FALSE(Controller(endless).wait_for_usec(100000));
    EXPECT_GE(Clock::now() - start, 100ms);
    // A timeout past the clock's range waits instead of overflowing.
    std::thread canceller([endless] {
        std::this_thread::sleep_for(20ms);
        endless->cancel();
    });
    // UINT64_MAX microseconds is beyond the clock's range, yet the wait still returns once the
    // canceller ends the job after 20 ms.
    EXPECT_TRUE(Controller(endless).wait_for_usec(UINT64_MAX));
    canceller.join();
    worker.join();
}

TEST(Controller, CancelAndWaitBlocksOnlyWhileTheJobRuns)
{
    auto idle = Controller::createImpl();
    // With no running job, cancel_and_wait sets the cancel flag and returns at once.
    Controller(idle).cancel_and_wait();
    EXPECT_TRUE(idle->isCancel());

    auto impl = Controller::createImpl();
    std::thread worker = runJob(impl, 0ms);
    Controller(impl).cancel_and_wait();
    EXPECT_TRUE(impl->isCancel());
    EXPECT_TRUE(impl->isStopped());
    worker.join();
}

TEST(Controller, PauseAndResumeRequestsAreSeenOnce)
{
    auto impl = Controller::createImpl();
    Controller controller(impl);
    controller.pause();
    controller.pause();
    EXPECT_TRUE(impl->isSetPause());
    // Two pauses leave one pending request; reading it clears it, so the second read is false.
    EXPECT_FALSE(impl->isSetPause());
    EXPECT_FALSE(impl->isSetResume());
    controller.resume();
    EXPECT_TRUE(impl->isSetResume());
    EXPECT_FALSE(impl->isSetResume());
    EXPECT_FALSE(impl->isCancel());
}

TEST(Controller, CheckCancelOfNoControllerIsFalse)
{
    // An empty impl pointer counts as not cancelled.
    EXPECT_FALSE(Controller::CheckCancel({}));
    auto impl = Controller::createImpl();
    EXPECT_FALSE(Controller::CheckCancel(impl));
    impl->cancel();
    EXPECT_TRUE(Controller::CheckCancel(impl));
}

TEST(Controller, FinishSlotRunsOnCancelAndOnEndAndMayCallBack)
{
    auto impl = Controller::createImpl();
    int calls = 0;
    std::vector<bool> stoppedSeen;
    // The slot asks the controller: this must not deadlock.
    impl->subscribeOnFinishSignal([&] {
        ++calls;
        stoppedSeen.push_back(impl->isStopped());
    });
    impl->start_work();
    impl->cancel();
    // cancel fires the finish signal at once, before the job ends; end_work fires it again.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(impl->isCancel());
    impl->end_work();
    EXPECT_EQ(calls, 2);
    // Running is cleared before the signal of end_work.
    EXPECT_EQ(stoppedSeen, (std::vector<bool>{false, true}));
}

TEST(Controller, CancelAsyncCallsBackAfterTheJobEnded)
{
    auto impl = Controller::createImpl();
    std::thread worker = runJob(impl, 0ms);
    std::promise<bool> stoppedWhenCalled;
    auto done = stoppedWhenCalled.get_future();
    // The callback records isStopped at the moment it runs, so true shows it came after end_work.
    Controller(impl).cancel_async([impl, &stoppedWhenCalled] { stoppedWhenCalled.set_value(impl->isStopped()); });
    ASSERT_EQ(done.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(done.get());
    EXPECT_TRUE(impl->isCancel());
    worker.join();
}
