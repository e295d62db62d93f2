// HttpBandwidthImpl.

#include "http/http_bandwidth_impl.h"

#include "orvane/make_shared_helper.h"

#include <boost/make_shared.hpp>

#include <limits>

namespace orvane::http {

namespace {

// Max double stands for no limit. exceedBandwidth compares rate_ >= maxBandwidth_, so no real rate
// reaches it.
constexpr double unlimited = std::numeric_limits<double>::max();
// One body read of the transfer.
constexpr double readSize = 32768.0;

} // namespace

HttpBandwidth::~HttpBandwidth() = default;

void HttpBandwidth::resetMaxBandwidth()
{
    setMaxBandwidth(unlimited);
}

boost::shared_ptr<HttpBandwidth> HttpBandwidth::create(boost::asio::io_context& io, int periodMs)
{
    // The public factory takes time from steady_clock. The Impl factory accepts any clock
    // function.
    return HttpBandwidthImpl::create(io, periodMs, [] { return std::chrono::steady_clock::now(); });
}

boost::shared_ptr<HttpBandwidthImpl> HttpBandwidthImpl::create(boost::asio::io_context& io, int periodMs, Clock now)
{
    return boost::make_shared<MakeSharedHelper<HttpBandwidthImpl>>(io, periodMs, std::move(now));
}

HttpBandwidthImpl::HttpBandwidthImpl(boost::asio::io_context& io, int periodMs, Clock now)
    : period_(periodMs), initialPeriod_(periodMs), timer_(io), maxBandwidth_(unlimited), now_(std::move(now))
{
    // With an unlimited maximum, the period rule leaves period_ at periodMs.
    HttpBandwidthImpl::setMaxBandwidth(unlimited);
}

HttpBandwidthImpl::~HttpBandwidthImpl()
{
    timer_.cancel();
}

void HttpBandwidthImpl::start()
{
    boost::mutex::scoped_lock lock(mutex_);
    running_ = true;
    // received_ is not reset here, so bytes counted before start() fall into the first window.
    windowStart_ = now_();
    arm();
}

void HttpBandwidthImpl::arm()
{
    timer_.expires_after(std::chrono::milliseconds(period_));
    // The handler holds a shared pointer, so the object lives until the wait ends. The object must
    // be owned by a shared_ptr, as create() makes it.
    timer_.async_wait([self = shared_from_this()](const boost::system::error_code& ec) { self->onTimer(ec); });
}

void HttpBandwidthImpl::stop()
{
    // Under the lock: an Asio timer must not be cancelled while another
    // thread arms it.
    boost::mutex::scoped_lock lock(mutex_);
    running_ = false;
    timer_.cancel();
}

void HttpBandwidthImpl::onTimer(const boost::system::error_code& ec)
{
    // A cancelled wait ends the timer chain without re-arming.
    if (ec)
        return;
    boost::mutex::scoped_lock lock(mutex_);
    // A wait that completed before stop() cancelled it comes here without
    // an error: the chain ends all the same.
    if (!running_)
        return;
    const auto now = now_();
    // When a period is at least 1 ms long, the rate covers that window and a new window starts at
    // zero bytes. A shorter period carries its bytes over.
    if (measure(now)) {
        windowStart_ = now;
        received_ = 0;
    }
    arm();
}

bool HttpBandwidthImpl::measure(std::chrono::steady_clock::time_point now)
{
    const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - windowStart_).count();
    if (elapsedMs < 1)
        return false;
    // For example, 65536 bytes over 500 ms give 131072 B/s.
    rate_ = static_cast<double>(received_) * 1000.0 / static_cast<double>(elapsedMs);
    return true;
}

void HttpBandwidthImpl::notifyReceived(std::uint64_t bytes)
{
    boost::mutex::scoped_lock lock(mutex_);
    received_ += bytes;
    // Each notification recomputes the rate over the window so far.
    measure(now_());
}

double HttpBandwidthImpl::currentBandwidth() const
{
    boost::mutex::scoped_lock lock(mutex_);
    return rate_;
}

void HttpBandwidthImpl::setMaxBandwidth(double bytesPerSecond)
{
    boost::mutex::scoped_lock lock(mutex_);
    maxBandwidth_ = bytesPerSecond;
    // Below one read per second at the limit, the period stretches to the time one read takes;
    // 8192 B/s gives 4000 ms. Otherwise the initial period returns. A running timer picks up the
    // change only at its next arm.
    if (bytesPerSecond < readSize) {
        // 16384 B/s gives 2000 ms; a maximum of 0 or less waits as long as
        // a timer can.
        const double period = bytesPerSecond > 0 ? readSize * 1000.0 / bytesPerSecond : unlimited;
        // The value is clamped before the cast, because turning an out-of-range double into int is
        // undefined.
        period_ = period < std::numeric_limits<int>::max() ? static_cast<int>(period) : std::numeric_limits<int>::max();
    } else {
        period_ = initialPeriod_;
    }
}

double HttpBandwidthImpl::getMaxBandwidth() const
{
    boost::mutex::scoped_lock lock(mutex_);
    return maxBandwidth_;
}

bool HttpBandwidthImpl::exceedBandwidth() const
{
    boost::mutex::scoped_lock lock(mutex_);
    // A rate equal to the maximum counts as exceeding it.
    return rate_ >= maxBandwidth_;
}

int HttpBandwidthImpl::period() const
{
    boost::mutex::scoped_lock lock(mutex_);
    return period_;
}

} // namespace orvane::http
