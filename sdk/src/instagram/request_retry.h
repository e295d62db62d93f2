#pragma once
// AsyncHttpRequestRetry: sends a request through a fresh inner performer and,
// while the answer is a failure, waits a fixed delay on the working pool and
// sends it again, up to a number of retries. Delivered at once: a success,
// a 404, the answer of the last send, an answer the predicate (optional)
// refuses to retry. Intermediate failures are logged ("AuthPerform", 2).
//
// One request in flight per performer: a second one that starts a wait
// cancels the first one's wait, which then ends without a callback. A
// factory that gives no performer, a context that is gone or disposing end
// a request silently.
//
//     auto retry = AsyncHttpRequestRetry::create(context, log, factory, std::chrono::seconds(70), 10, {});
//     retry->perform(request, [](HttpSimpleResponse&& answer) { ... });

#include "orvane/http/http_request_perform.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <chrono>
#include <memory>

namespace boost::asio {
class io_context;
}

namespace orvane {
class AsyncContext;
class Log;
} // namespace orvane

namespace orvane::instagram {

class AsyncHttpRequestRetry : public orvane::http::HttpRequestPerform,
                              public boost::enable_shared_from_this<AsyncHttpRequestRetry> {
public:
    using RequestFactory =
        boost::function<boost::shared_ptr<orvane::http::HttpRequestPerform>(const boost::shared_ptr<AsyncContext>&)>;
    using Predicate = boost::function<bool(const orvane::http::HttpSimpleResponse&)>;

    // Throws std::runtime_error "AsyncContext: deadlock detected" while the
    // context is being disposed.
    static boost::shared_ptr<AsyncHttpRequestRetry> create(const boost::shared_ptr<AsyncContext>& context,
                                                           const boost::shared_ptr<Log>& logger,
                                                           const RequestFactory& requestFactory,
                                                           std::chrono::microseconds delay, int maxRetries,
                                                           const Predicate& predicate);
    ~AsyncHttpRequestRetry() override;

    void perform(const orvane::http::HttpSimpleRequest& request, const Callback& callback) override;

protected:
    AsyncHttpRequestRetry(const boost::shared_ptr<AsyncContext>& context, const boost::shared_ptr<Log>& logger,
                          const RequestFactory& requestFactory, std::chrono::microseconds delay, int maxRetries,
                          const Predicate& predicate);

private:
    class Wait;

    void onAnswer(const orvane::http::HttpSimpleRequest& request, const Callback& callback,
                  orvane::http::HttpSimpleResponse&& response);
    void retryLater(const orvane::http::HttpSimpleRequest& request, const Callback& callback);

    boost::weak_ptr<AsyncContext> context_;
    boost::shared_ptr<Log> logger_;
    RequestFactory requestFactory_;
    // The pending wait, owned by its handler on the working pool, so that it
    // goes with the pool's queue whatever outlives the context.
    std::weak_ptr<Wait> wait_;
    int attempt_ = 0;
    std::chrono::microseconds delay_;
    int maxRetries_;
    Predicate predicate_;
};

} // namespace orvane::instagram
