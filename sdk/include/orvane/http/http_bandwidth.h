#pragma once
// HttpBandwidth: the rate at which response bodies arrive, summed over every
// transfer that reports to one meter, and whether a set maximum is reached
// (the transfer then waits before its next read). Each HTTP context has one,
// measuring in windows of 1000 ms; the maximum starts unlimited.

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace boost::asio {
class io_context;
}

namespace orvane::http {

class HttpBandwidth {
public:
    virtual ~HttpBandwidth() = 0;

    // Begins a window and the chain of period timers; the meter must be owned
    // by a shared_ptr (the pending timer keeps it alive).
    virtual void start() = 0;
    // Ends the timer chain.
    virtual void stop() = 0;
    virtual void notifyReceived(std::uint64_t bytes) = 0;
    // Bytes per second over the part of the current window that has passed.
    virtual double currentBandwidth() const = 0;
    // Below 32768 B/s the window shortens to the time one 32 KiB read takes.
    virtual void setMaxBandwidth(double bytesPerSecond) = 0;
    virtual double getMaxBandwidth() const = 0;
    // Unlimited again, with the window given at creation.
    virtual void resetMaxBandwidth();
    // The rate is at or above the maximum.
    virtual bool exceedBandwidth() const = 0;

    // A meter whose timer runs on `io`, with windows of `periodMs`.
    static boost::shared_ptr<HttpBandwidth> create(boost::asio::io_context& io, int periodMs);
};

} // namespace orvane::http
