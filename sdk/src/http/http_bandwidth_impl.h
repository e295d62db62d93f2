#pragma once
// HttpBandwidthImpl: the one HttpBandwidth. Time comes from steady_clock
// (wall-clock jumps skewed the rate), through a function tests can replace.

#include "orvane/http/http_bandwidth.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/mutex.hpp>

#include <chrono>

namespace orvane::http {

class HttpBandwidthImpl : public HttpBandwidth, public boost::enable_shared_from_this<HttpBandwidthImpl> {
public:
    using Clock = boost::function<std::chrono::steady_clock::time_point()>;

    static boost::shared_ptr<HttpBandwidthImpl> create(boost::asio::io_context& io, int periodMs, Clock now);
    ~HttpBandwidthImpl() override;

    void start() override;
    void stop() override;
    void notifyReceived(std::uint64_t bytes) override;
    double currentBandwidth() const override;
    void setMaxBandwidth(double bytesPerSecond) override;
    double getMaxBandwidth() const override;
    bool exceedBandwidth() const override;

    // The period the next timer is armed with, in milliseconds.
    int period() const;
    // One period has passed: closes the window (when at least 1 ms long) and
    // arms the next timer. Ends the chain on a cancelled wait.
    void onTimer(const boost::system::error_code& ec);

protected:
    HttpBandwidthImpl(boost::asio::io_context& io, int periodMs, Clock now);

private:
    // The rate over the window so far; unchanged under 1 ms. mutex_ held.
    bool measure(std::chrono::steady_clock::time_point now);
    // mutex_ held.
    void arm();

    mutable boost::mutex mutex_;
    bool running_ = false;   // between start() and stop()
    int period_;
    const int initialPeriod_;
    std::uint64_t received_ = 0;
    std::chrono::steady_clock::time_point windowStart_;
    boost::asio::steady_timer timer_;
    double rate_ = 0;
    double maxBandwidth_;
    Clock now_;
};

} // namespace orvane::http
