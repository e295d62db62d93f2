#pragma once
// AsyncToken: what a ranged download shares with its output wrapper and the
// event handlers of its transfers, and what outlives the download while a
// transfer still runs: the cancelled flag, the lock that orders events,
// writes and Cancel, a copy of the caller's event callback, and what the
// release of a download waits for (its transfer's last event, its end).
//
// OutputStreamNotifier: the download's view of the caller's output. It
// counts the bytes written, reports each new count, can drop the first bytes
// of a transfer (a 200 answer to a resumed request starts at byte 0), takes
// no more than a transfer's range, and remembers when the output failed to
// take the data.

#include "orvane/http/http_downloader_multi.h"
#include "orvane/output_stream.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <cstdint>
#include <thread>

namespace orvane::http::detail {

struct AsyncToken {
    explicit AsyncToken(DownloadFileEventCallback callback) : eventCallback(std::move(callback)) {}

    // Whether the calling thread holds `mutex` through a Lock: a callback
    // run under it that calls back into the download must not lock again.
    bool heldHere() const { return holder.load() == std::this_thread::get_id(); }

    class Lock {
    public:
        explicit Lock(AsyncToken& token);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        AsyncToken& token_;
        bool locked_;
    };

    // Waits, at most `timeout`, until no transfer runs and the download is
    // gone. Not from a thread that holds `mutex`.
    void waitUntilQuiet(std::chrono::milliseconds timeout);
    // Sets one of the two flags below under `mutex` and wakes the waiter.
    void markTransferRunning(bool running);
    void markOwnerGone();

    bool cancelled = false;
    // A final event went out; nothing is reported after it.
    bool finished = false;
    // A transfer was started and its Finish has not been handled yet.
    bool transferRunning = false;
    bool ownerGone = false;
    boost::mutex mutex;
    boost::condition_variable quiet;
    std::atomic<std::thread::id> holder{};
    DownloadFileEventCallback eventCallback;
};

class OutputStreamNotifier : public OutputStream {
public:
    OutputStreamNotifier(boost::shared_ptr<AsyncToken> token, boost::shared_ptr<OutputStream> output,
                         boost::function<void(std::uint64_t)> progress);

    // Takes every byte or reports the output failed: a short write or an
    // exception of the output marks it failed (the exception goes on).
    // Bytes past the limit are not written: they throw RangeOverrun, which
    // ends the transfer. Returns 0 once the download is cancelled.
    size_t write(size_t size, char* data) override;
    void close() override;
    void flush() override;

    // Bytes written to the output so far (dropped ones not counted).
    std::uint64_t total() const { return total_; }
    // The next `count` bytes are taken but not written.
    void skip(std::uint64_t count) { skip_ = count; }
    // At most `count` more bytes are written (MaxUint64: no limit); clears
    // an earlier overrun.
    void limit(std::uint64_t count)
    {
        remaining_ = count;
        overran_ = false;
    }
    bool failed() const { return failed_; }
    // A write went past the limit.
    bool overran() const { return overran_; }

private:
    boost::shared_ptr<AsyncToken> token_;
    boost::shared_ptr<OutputStream> output_;
    boost::function<void(std::uint64_t)> progress_;
    std::uint64_t total_ = 0;
    std::uint64_t skip_ = 0;
    std::uint64_t remaining_ = MaxUint64;
    bool failed_ = false;
    bool overran_ = false;
};

// What a write past the limit throws.
class RangeOverrun : public std::runtime_error {
public:
    RangeOverrun() : std::runtime_error("body past its range") {}
};

} // namespace orvane::http::detail
