#include "http/http_bandwidth_impl.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include <limits>
#include <thread>

using namespace orvane::http;
using namespace std::chrono_literals;

namespace {

// A meter on a clock the test moves by hand; its io_context never runs, so
// the test fires the period timer itself.
struct MeterOnFakeClock : testing::Test {
    boost::asio::io_context io;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    boost::shared_ptr<HttpBandwidthImpl> meter =
        HttpBandwidthImpl::create(io, 1000, [this] { return now; });
};

} // namespace

TEST_F(MeterOnFakeClock, RateOverTheWindowSoFar)
{
    meter->start();
    now += 500us;
    meter->notifyReceived(100000);
    EXPECT_EQ(meter->currentBandwidth(), 0.0) << "under 1 ms the rate stays";

    now += 2ms;   // 2.5 ms into the window: whole milliseconds count, 2
    meter->notifyReceived(5000);
    EXPECT_DOUBLE_EQ(meter->currentBandwidth(), 105000 * 1000.0 / 2);

    // The timer closes the window: the next report counts from zero.
    now += 998ms;
    meter->onTimer({});
    EXPECT_DOUBLE_EQ(meter->currentBandwidth(), 105000 * 1000.0 / 1000);
    now += 10ms;
    meter->notifyReceived(1000);
    EXPECT_DOUBLE_EQ(meter->currentBandwidth(), 1000 * 1000.0 / 10);

    meter->stop();
}

TEST_F(MeterOnFakeClock, ExactExampleOfTheWindow)
{
    meter->start();
    now += 2500us;
    meter->notifyReceived(5000);
    EXPECT_DOUBLE_EQ(meter->currentBandwidth(), 2500000.0);
    meter->stop();
}

TEST_F(MeterOnFakeClock, MaximumAndPeriod)
{
    meter->start();
    EXPECT_EQ(meter->getMaxBandwidth(), std::numeric_limits<double>::max());
    now += 1ms;
    meter->notifyReceived(std::numeric_limits<std::uint32_t>::max());
    EXPECT_FALSE(meter->exceedBandwidth()) << "unlimited by default";

    meter->setMaxBandwidth(16384);
    EXPECT_EQ(meter->period(), 2000);
    meter->setMaxBandwidth(32768);
    EXPECT_EQ(meter->period(), 1000);
    meter->setMaxBandwidth(1e9);
    EXPECT_EQ(meter->period(), 1000);
    meter->setMaxBandwidth(0);
    EXPECT_GT(meter->period(), 0);

    meter->setMaxBandwidth(meter->currentBandwidth());
    EXPECT_TRUE(meter->exceedBandwidth()) << "equal to the maximum counts as exceeded";

    meter->setMaxBandwidth(1000);
    meter->resetMaxBandwidth();
    EXPECT_EQ(meter->period(), 1000);
    EXPECT_EQ(meter->getMaxBandwidth(), std::numeric_limits<double>::max());
    meter->stop();
}

TEST(HttpBandwidth, TimerChainKeepsMeterAliveUntilStopped)
{
    boost::asio::io_context io;
    auto meter = HttpBandwidth::create(io, 1);
    boost::weak_ptr<HttpBandwidth> weak = meter;
    meter->start();
    meter.reset();
    EXPECT_FALSE(weak.expired()) << "the pending wait owns the meter";
    io.run_one();   // one real period step re-arms
    EXPECT_FALSE(weak.expired());
    weak.lock()->stop();
    io.run();       // the cancelled wait ends the chain
    EXPECT_TRUE(weak.expired());
}

// A stop that comes after the period's wait has completed, but before its
// handler ran, finds no wait to cancel: the chain still ends there.
TEST(HttpBandwidth, StopBetweenACompletedWaitAndItsHandlerEndsTheChain)
{
    boost::asio::io_context io;
    auto meter = HttpBandwidth::create(io, 1);
    boost::weak_ptr<HttpBandwidth> weak = meter;
    meter->start();
    std::this_thread::sleep_for(20ms);   // the wait has expired
    boost::asio::post(io, [meter] { meter->stop(); });
    meter.reset();
    io.run_for(5s);
    EXPECT_TRUE(io.stopped()) << "the chain went on after stop";
    EXPECT_TRUE(weak.expired());
}
