#pragma once
// HttpRequestPerform: the interface through which the asynchronous request
// layers send one request record and get its response record back.
// HttpRequestPerformImpl is the basic one: it runs the request as one
// transfer on an HTTP context, asks an optional filter before each redirect
// that the redirect policy (the request's, else the context's) lets through,
// can stop once the response header is in, and hands the response to the
// callback on the context's I/O thread.
//
//   auto performer = HttpRequestPerformImpl::create(context, {}, false);
//   performer->perform(request, [](HttpSimpleResponse&& response) { ... });
//
// The response's `error` is the transfer's failure, or else the opening
// result: a status other than 200 arrives as an "orvane.http" error code and
// the body of that status is in `content`. `url` is the last URL asked for
// (after the redirects followed, or the target the filter refused).

#include "orvane/http/http_records.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <mutex>

namespace orvane::http {

class HttpApplicationContext;
class HttpDownloaderImpl;

class HttpRequestPerform {
public:
    using Callback = boost::function<void(HttpSimpleResponse&&)>;

    virtual ~HttpRequestPerform() = default;
    virtual void perform(const HttpSimpleRequest& request, const Callback& callback) = 0;
};

class HttpRequestPerformImpl : public HttpRequestPerform,
                               public boost::enable_shared_from_this<HttpRequestPerformImpl> {
public:
    using RedirectFilter = boost::function<bool(const HttpHeaders&)>;

    // `context` must outlive the performer. An empty filter follows every
    // redirect up to the context's limit.
    static boost::shared_ptr<HttpRequestPerformImpl> create(HttpApplicationContext& context,
                                                            const RedirectFilter& redirectFilter,
                                                            bool interruptOnHeaders);

    // Starts the request and returns. The callback runs once, on the
    // context's I/O thread (an empty one fails there, logged by the
    // transfer). One request at a time: a second perform while one runs is
    // logged, and both requests still deliver their own responses.
    // Throws boost::bad_weak_ptr unless a shared_ptr owns the performer.
    void perform(const HttpSimpleRequest& request, const Callback& callback) override;

protected:
    HttpRequestPerformImpl(HttpApplicationContext& context, const RedirectFilter& redirectFilter,
                           bool interruptOnHeaders);

private:
    struct Request;

    bool onEvent(const boost::shared_ptr<Request>& request, int event, const boost::system::error_code& ec);
    void finish(const boost::shared_ptr<Request>& request, const HttpDownloaderImpl& transfer,
                boost::system::error_code ec);

    HttpApplicationContext& context_;
    const RedirectFilter redirectFilter_;
    const bool interruptOnHeaders_;
    // The latest request, for the warning about overlapping ones; weak, since
    // the request's completion may hold this performer's owner. Guarded by
    // `mutex_` with the request's finished flag: perform() and the Finish
    // handler run on different threads.
    boost::weak_ptr<Request> current_;
    std::mutex mutex_;
};

} // namespace orvane::http
