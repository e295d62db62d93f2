#pragma once
// Request performers over the asynchronous SDK context: the transfer runs on
// an HTTP context's I/O thread, the response is delivered on the context's
// working pool.
//   AsyncHttpRequestPerform   optionally asks a filter before each redirect;
//   AsyncHttpRequestSession   lets a session emulator complete each request
//                             (its cookies), decide each redirect and take
//                             each response before the callback sees it.
//
//   auto session = AsyncHttpRequestSession::create(context, HttpSessionEmulator::createExt(cookie_store()));
//   session->perform(request, [](HttpSimpleResponse&& response) {
//       if (response.error || (response.httpError && *response.httpError)) ...
//   });
//
// Callers of the asynchronous paths check both `error` and `httpError`: the
// request pool's asynchronous path reports a 404 page with `error` success
// and the status in `httpError`, while these performers put a non-200 status
// into `error` itself and leave `httpError` empty.
//
// A performer never keeps the context alive. A response that arrives once the
// context is gone, disposing or disposed is dropped: the callback is not
// called. A request started while the context is disposing or disposed
// starts nothing and is dropped the same way. One request at a time per
// performer.

#include "orvane/http/http_request_perform.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <string>

namespace orvane {

class AsyncContext;

namespace http {
class HttpApplicationContext;
class HttpSessionEmulator;
} // namespace http

class AsyncHttpRequestPerform : public http::HttpRequestPerform,
                                public boost::enable_shared_from_this<AsyncHttpRequestPerform> {
public:
    using RedirectFilter = http::HttpRequestPerformImpl::RedirectFilter;

    // On the context's own HTTP context. Throw the context's getter errors
    // while it is disposing or disposed.
    static boost::shared_ptr<AsyncHttpRequestPerform> create(const boost::shared_ptr<AsyncContext>& context);
    static boost::shared_ptr<AsyncHttpRequestPerform> create(const boost::shared_ptr<AsyncContext>& context,
                                                             const RedirectFilter& filter);
    // On `httpContext`, which must outlive the performer; the context only
    // delivers the responses.
    static boost::shared_ptr<AsyncHttpRequestPerform> create(const boost::shared_ptr<AsyncContext>& context,
                                                             http::HttpApplicationContext& httpContext,
                                                             const RedirectFilter& filter);

    // The callback runs on the working pool; an empty one fails there
    // (boost::bad_function_call, reported by the pool).
    void perform(const http::HttpSimpleRequest& request, const Callback& callback) override;

protected:
    AsyncHttpRequestPerform(const boost::shared_ptr<AsyncContext>& context, http::HttpApplicationContext& httpContext,
                            const RedirectFilter& filter);

private:
    boost::weak_ptr<AsyncContext> context_;
    boost::shared_ptr<http::HttpRequestPerform> inner_;
};

class AsyncHttpRequestSession : public http::HttpRequestPerform {
public:
    // `session` may be empty: requests go out unchanged and every redirect is
    // followed.
    using SessionPtr = boost::shared_ptr<http::HttpSessionEmulator>;

    static boost::shared_ptr<AsyncHttpRequestSession> create(const boost::shared_ptr<AsyncContext>& context,
                                                             const SessionPtr& session);
    static boost::shared_ptr<AsyncHttpRequestSession> create(const boost::shared_ptr<AsyncContext>& context,
                                                             const SessionPtr& session,
                                                             http::HttpApplicationContext& httpContext);

    // The session completes the request on the calling thread (its
    // exceptions reach the caller). On the working pool it takes the
    // response, then the callback (may be empty) gets it; a session that
    // throws there is logged and the callback still runs.
    void perform(const http::HttpSimpleRequest& request, const Callback& callback) override;

protected:
    AsyncHttpRequestSession(boost::shared_ptr<AsyncHttpRequestPerform> inner,
                            boost::shared_ptr<http::HttpSessionEmulator> session);

private:
    boost::shared_ptr<AsyncHttpRequestPerform> inner_;
    boost::shared_ptr<http::HttpSessionEmulator> session_;
};

// The first 1000 bytes of `text` (all of a shorter one).
std::string trimSize(const std::string& text);
// Print a record to the standard output, for diagnostics.
void dump(const http::HttpSimpleRequest& request);
void dump(const http::HttpSimpleResponse& response);

} // namespace orvane
