// The admission gate over a real one-thread pool.
#include "orvane/instagram2/parse_process_controller.h"

#include "orvane/thread_pool.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using orvane::instagram2::ParseProcessControllerSettings;

namespace {

// What the start functions heard, in order: "a" for admitted process a,
// "a!" for a cancelled one.
class Recorder {
public:
    // Each callback records its name, adds "!" for any error code and a further "?" when that code
    // is not operation_canceled, so a wrong code shows as "a!?"; it captures `this`, so the
    // recorder must outlive every callback the gate may still call.
    ParseProcessControllerSettings::StartFunction start(const std::string& name)
    {
        return [this, name](boost::system::error_code code) {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back(code ? name + "!" : name);
            if (code && code != boost::system::errc::operation_canceled)
                events_.back() += "?";
            changed_.notify_all();
        };
    }
    // Waits until `count` events arrived (generous deadline), then returns them.
    std::vector<std::string> waitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // On timeout the predicate is still false and the shorter list is returned, so a missing
        // event fails the comparison instead of hanging the test.
        changed_.wait_for(lock, std::chrono::seconds(30), [&] { return events_.size() >= count; });
        return events_;
    }
    std::vector<std::string> events()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

using Events = std::vector<std::string>;

// Lets the pool run whatever the gate posted so far (a negative check can
// only wait a little; a wrong admission shows up here or in a later step).
void settle(boost::asio::io_context& io)
{
    std::mutex mutex;
    std::condition_variable done;
    bool ran = false;
    // The marker is posted after the gate's work; on the pool's one thread it runs only after the
    // handlers posted before it.
    boost::asio::post(io, [&] {
        std::lock_guard<std::mutex> lock(mutex);
        ran = true;
        done.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    done.wait_for(lock, std::chrono::seconds(30), [&] { return ran; });
}

class Admission : public ::testing::Test {
protected:
    // One worker thread, which settle relies on to know that earlier handlers have run.
    orvane::thread_pool pool_{1, {}};
};

} // namespace

TEST_F(Admission, CountsBoundTheRunningProcessesInArrivalOrder)
{
    Recorder recorder;
    // Count 2: a and b take the two slots, c waits.
    auto gate = ParseProcessControllerSettings::create(pool_.getIoService(), 2);
    for (const char* name : {"a", "b", "c"})
        gate->waitForProcessStart(recorder.start(name));
    EXPECT_EQ(recorder.waitFor(2), (Events{"a", "b"}));
    settle(pool_.getIoService());
    EXPECT_EQ(recorder.events(), (Events{"a", "b"})) << "the third waits for a slot";
    // A finish names no process; it frees one slot, and c, first in the queue, takes it.
    gate->notifyProcessFinished();
    EXPECT_EQ(recorder.waitFor(3), (Events{"a", "b", "c"}));

    // Lowered to 1 with two running: both go on, the next waits until none runs.
    gate->setProcessCount(1);
    EXPECT_EQ(gate->processCount(), 1);
    gate->waitForProcessStart(recorder.start("d"));
    // After this finish one process still runs, equal to the new count of 1, so d stays queued;
    // only the next finish lets it in.
    gate->notifyProcessFinished();
    settle(pool_.getIoService());
    EXPECT_EQ(recorder.events().size(), 3u);
    gate->notifyProcessFinished();
    EXPECT_EQ(recorder.waitFor(4).back(), "d");
}

TEST_F(Admission, RaisingTheCountAdmitsEveryWaitingProcessAtOnce)
{
    Recorder recorder;
    auto gate = ParseProcessControllerSettings::create(pool_.getIoService(), 1);
    for (const char* name : {"a", "b", "c"})
        gate->waitForProcessStart(recorder.start(name));
    EXPECT_EQ(recorder.waitFor(1), (Events{"a"}));
    // Raising the count from 1 to 3 admits both waiting processes with no finish in between.
    gate->setProcessCount(3);
    EXPECT_EQ(recorder.waitFor(3), (Events{"a", "b", "c"}));
}

TEST_F(Admission, ZeroAndNegativeCountsAdmitNothingUntilRaised)
{
    // Each count gets a fresh gate and recorder on the same pool; neither 0 nor -1 admits a, and
    // raising the count to 1 admits it.
    for (const int count : {0, -1}) {
        Recorder recorder;
        auto gate = ParseProcessControllerSettings::create(pool_.getIoService(), count);
        gate->waitForProcessStart(recorder.start("a"));
        settle(pool_.getIoService());
        EXPECT_TRUE(recorder.events().empty()) << count;
        gate->setProcessCount(1);
        EXPECT_EQ(recorder.waitFor(1), (Events{"a"})) << count;
    }
}

TEST_F(Admission, DestructionAnswersEveryWaitingProcessOnceWithEcanceledInOrder)
{
    Recorder recorder;
    {
        // Count 1: a runs, and when the scope ends b, c and d, still queued, each get one
        // operation_canceled in queue order.
        auto gate = ParseProcessControllerSettings::create(pool_.getIoService(), 1);
        for (const char* name : {"a", "b", "c", "d"})
            gate->waitForProcessStart(recorder.start(name));
        EXPECT_EQ(recorder.waitFor(1), (Events{"a"}));
    }
    EXPECT_EQ(recorder.waitFor(4), (Events{"a", "b!", "c!", "d!"}));
}

TEST_F(Admission, AStartFunctionMayQueueAnotherProcess)
{
    Recorder recorder;
    auto gate = ParseProcessControllerSettings::create(pool_.getIoService(), 1);
    // The start function queues another process and then reports its own finish from inside the
    // gate's callback; with count 1 the inner one can run only after that finish, and both events
    // arriving shows the gate accepts such calls from within a start function.
    gate->waitForProcessStart([&, inner = recorder.start("outer")](boost::system::error_code code) {
        inner(code);
        gate->waitForProcessStart(recorder.start("inner"));
        gate->notifyProcessFinished();
    });
    EXPECT_EQ(recorder.waitFor(2), (Events{"outer", "inner"}));
}

TEST_F(Admission, AnExtraFinishDoesNotOpenASecondSlot)
{
    Recorder recorder;
    auto gate = ParseProcessControllerSettings::create(pool_.getIoService(), 1);
    gate->notifyProcessFinished();   // nothing admitted: ignored
    gate->waitForProcessStart(recorder.start("a"));
    // With count 1 b must wait; had the early finish been counted, b would be admitted beside a.
    gate->waitForProcessStart(recorder.start("b"));
    EXPECT_EQ(recorder.waitFor(1), (Events{"a"}));
    settle(pool_.getIoService());
    EXPECT_EQ(recorder.events(), (Events{"a"}));
    // The gate tells the waiting process on its pool when it goes: the
    // recorder must outlive that call.
    gate.reset();
    EXPECT_EQ(recorder.waitFor(2), (Events{"a", "b!"}));
}

TEST_F(Admission, AThousandQueuedProcessesRunFirstInFirstOut)
{
    Recorder recorder;
    auto gate = ParseProcessControllerSettings::create(pool_.getIoService(), 1);
    Events expected;
    for (int i = 0; i < 1000; ++i) {
        const std::string name = std::to_string(i);
        expected.push_back(name);
        // Each process finishes inside its own start function, so the thousand run as a chain and
        // the recorded order is the queue order, 0 to 999.
        gate->waitForProcessStart([&, inner = recorder.start(name)](boost::system::error_code code) {
            inner(code);
            gate->notifyProcessFinished();
        });
    }
    EXPECT_EQ(recorder.waitFor(1000), expected);
}
