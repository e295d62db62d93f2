#pragma once
// HttpRequestsPool: the application's request runner. A request runs either
// on the caller's thread (blocking) or asynchronously: queued on the pool's
// one worker thread, which starts it as a page download on the context's
// I/O thread while fewer than `maxInFlight` run; otherwise the worker waits
// for one to end, and every later request waits behind it, in posting order.
//
//   HttpRequestsPool pool(context, 20);
//   pool.performRequest(request, true, [](const HttpSimpleResponse& response) {
//       // on the I/O thread; a 404 page arrives with error success:
//       if (response.error || *response.httpError) ...
//   });
//
// What the callback gets:
//   synchronous:  error = the opening result (a non-200 status as an
//                 "orvane.http" code, or the failure); content empty when the
//                 opening failed; no httpError.
//   asynchronous: error = the transfer's final result (success for a body
//                 read to its end, also of an error status); httpError = the
//                 opening result; content = the whole body. Callers of this
//                 path check both `error` and `httpError`.
//
// Destroying the pool drops the requests still queued (their callbacks never
// run) and does not wait for downloads in flight, whose callbacks still come.

#include "orvane/http/http_records.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>

namespace orvane {
class thread_pool;
}

namespace orvane::http {

class HttpApplicationContext;

class HttpRequestsPool {
public:
    using Callback = boost::function<void(const HttpSimpleResponse&)>;

    // `context` must outlive the pool and its downloads. `maxInFlight` of 0
    // throws std::invalid_argument.
    HttpRequestsPool(HttpApplicationContext& context, std::uint64_t maxInFlight);
    ~HttpRequestsPool();
    HttpRequestsPool(const HttpRequestsPool&) = delete;
    HttpRequestsPool& operator=(const HttpRequestsPool&) = delete;

    // `callback` may be empty. A synchronous request's exceptions (its I/O
    // failing to run) reach the caller.
    void performRequest(const HttpSimpleRequest& request, bool async, const Callback& callback);
    void performRequest(const HttpSimpleRequest& request, bool async);

    // The downloads in flight (shared with the queued tasks and completions,
    // which hold it weakly).
    struct Active;

private:
    HttpApplicationContext& context_;
    std::unique_ptr<thread_pool> pool_;
    boost::shared_ptr<Active> active_;
};

} // namespace orvane::http
