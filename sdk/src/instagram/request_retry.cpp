/*
 * Implements the retry loop behind AsyncHttpRequestRetry. perform asks the factory for a new inner
 * performer on every send and routes its answer to onAnswer. onAnswer either delivers and resets
 * attempt_, or logs, counts the attempt and calls retryLater. retryLater arms a steady_timer on
 * the context's working service whose handler calls perform again. attempt_ and wait_ are shared
 * by every request on the object, and each handler holds shared_from_this, so the object lives
 * until the chain ends.
 */
#include "instagram/request_retry.h"

#include "instagram/answer_excerpt.h"
#include "orvane/AsyncContext.h"
#include "orvane/instagram/error_classifiers.h"
#include "orvane/log.h"
#include "orvane/make_shared_helper.h"
#include "orvane/redact.h"

#include <boost/asio/error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

namespace orvane::instagram {

namespace {

// now + delay, held within the clock's range.
std::chrono::steady_clock::time_point expiryAfter(std::chrono::microseconds delay)
{
    using clock = std::chrono::steady_clock;
    const clock::time_point now = clock::now();
    const auto wait = std::chrono::duration_cast<clock::duration>(delay);
    // Clamps instead of overflowing: a wait longer than the time left before the clock's maximum
    // gives that maximum, and a negative wait below the minimum gives the minimum.
    if (wait > clock::duration::zero() && wait > clock::time_point::max() - now)
        return clock::time_point::max();
    if (wait < clock::duration::zero() && wait < clock::time_point::min() - now)
        return clock::time_point::min();
    return now + wait;
}

} // namespace

// Wraps the timer so it can be owned through shared_ptr and kept declared only by name in the
// header.
class AsyncHttpRequestRetry::Wait {
public:
    explicit Wait(boost::asio::io_context& io) : timer(io) {}
    boost::asio::steady_timer timer;
};

boost::shared_ptr<AsyncHttpRequestRetry> AsyncHttpRequestRetry::create(const boost::shared_ptr<AsyncContext>& context,
                                                                       const boost::shared_ptr<Log>& logger,
                                                                       const RequestFactory& requestFactory,
                                                                       std::chrono::microseconds delay,
                                                                       int maxRetries, const Predicate& predicate)
{
    // The constructor is protected, so objects come only from here, owned by a shared_ptr, which
    // shared_from_this in perform and retryLater requires.
    return boost::make_shared<MakeSharedHelper<AsyncHttpRequestRetry>>(context, logger, requestFactory, delay,
                                                                       maxRetries, predicate);
}

AsyncHttpRequestRetry::AsyncHttpRequestRetry(const boost::shared_ptr<AsyncContext>& context,
                                             const boost::shared_ptr<Log>& logger,
                                             const RequestFactory& requestFactory, std::chrono::microseconds delay,
                                             int maxRetries, const Predicate& predicate)
    : context_(context),
      logger_(logger),
      requestFactory_(requestFactory),
      delay_(delay),
      maxRetries_(maxRetries),
      predicate_(predicate)
{
    // Refuses a context that is being disposed, as binding a timer to it would.
    context->getWorkingService();
}

AsyncHttpRequestRetry::~AsyncHttpRequestRetry() = default;

void AsyncHttpRequestRetry::perform(const http::HttpSimpleRequest& request, const Callback& callback)
{
    if (!requestFactory_)
        return;
    const boost::shared_ptr<AsyncContext> context = context_.lock();
    if (!context)
        return;
    const boost::shared_ptr<http::HttpRequestPerform> inner = requestFactory_(context);
    if (!inner)
        return;
    // self keeps the object alive until the inner answer arrives; request is copied into the
    // handler because the caller's reference may not outlive the send.
    auto self = shared_from_this();
    inner->perform(request, [self, request, callback](http::HttpSimpleResponse&& response) {
        self->onAnswer(request, callback, std::move(response));
    });
}

void AsyncHttpRequestRetry::onAnswer(const http::HttpSimpleRequest& request, const Callback& callback,
                                     http::HttpSimpleResponse&& response)
{
    // With maxRetries_ 10, failures raise attempt_ from 0 to 10 over ten retries, so the eleventh
    // answer is delivered whatever it is. A predicate returning false also delivers.
    const bool deliver = !response.error || isHttpNotFound(response.error) || attempt_ >= maxRetries_ ||
                         (predicate_ && !predicate_(response));
    if (deliver) {
        // Reset before the callback, so a request started from within the callback counts its
        // attempts from zero.
        attempt_ = 0;
        if (callback)
            callback(std::move(response));
        return;
    }
    if (logger_) {
        logger_->write(LogLevel::Error, "AuthPerform",
                       boost::format("request '%1%' error: %2% (%3%), response: %4%") % redact(request.url) %
                           response.error.value() % response.error.message() % answerExcerpt(response));
    }
    // Counted after logging and before the wait, so the log reports the failed send rather than
    // the next one.
    ++attempt_;
    retryLater(request, callback);
}

void AsyncHttpRequestRetry::retryLater(const http::HttpSimpleRequest& request, const Callback& callback)
{
    const boost::shared_ptr<AsyncContext> context = context_.lock();
    if (!context)
        return;
    std::shared_ptr<Wait> wait;
    try {
        // getWorkingService throws std::runtime_error while the context is being disposed.
        wait = std::make_shared<Wait>(context->getWorkingService());
    } catch (const std::runtime_error&) {
        // The context is being disposed: the request ends here.
        return;
    }
    // One wait at a time: a new one ends the one pending.
    if (const auto pending = wait_.lock())
        pending->timer.cancel();
    wait_ = wait;
    wait->timer.expires_at(expiryAfter(delay_));
    auto self = shared_from_this();
    // The handler owns the Wait, so the timer lives until the handler runs; wait_ only observes it
    // so a later retry can cancel it.
    wait->timer.async_wait([self, wait, request, callback](const boost::system::error_code& error) {
        // A cancelled wait returns without calling back, which ends that request with no answer.
        if (error == boost::asio::error::operation_aborted)
            return;
        self->perform(request, callback);
    });
}

} // namespace orvane::instagram
