#pragma once
// HttpDownloader: what the owner of a running transfer holds to steer it, and
// HttpDownloaderEvent: the one callback through which a transfer reports to
// its owner. The transfer itself is HttpDownloaderImpl (sdk/src/http).
//
// Events, in the order a transfer sends them:
//   Redirect*  a 3xx with Location is about to be followed (false refuses)
//   Open       the open ended (success, a non-200 status in "orvane.http",
//              or the failure); false ends the transfer with that code
//   Pause / Download   the read loop found the transfer paused / resumed
//   Finish     once, last, with the final code (eof for a whole body)

#include <boost/function.hpp>
#include <boost/system/error_code.hpp>

namespace orvane::http {

class HttpDownloader {
public:
    // Any thread. The transfer notices a pause at its next read and sends
    // Pause; Resume before that leaves no trace.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Any thread; Finish follows once, with ECANCELED.
    virtual void Cancel() = 0;
    virtual ~HttpDownloader() = default;
};

class HttpDownloaderEvent {
public:
    enum Event { Open = 0, Download = 1, Pause = 2, Redirect = 3, Finish = 4 };
    using Callback = boost::function<bool(Event, const boost::system::error_code&)>;

    HttpDownloaderEvent() = default;
    explicit HttpDownloaderEvent(Callback callback) : callback(std::move(callback)) {}

    void clear() { callback.clear(); }

    Callback callback;
};

} // namespace orvane::http
