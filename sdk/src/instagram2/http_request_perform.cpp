/*
 * Sends an HTTP request through an asynchronous session, retries failures that isRetry accepts
 * with growing backoff, and holds requests back while the core's shared error gate is closed.
 * Every performer of one NimbraCore shares that gate (HttpErrorModerator). A retried failure
 * closes it with a timestamp, and any other outcome opens it. performImpl waits out the rest of
 * the moderate window when it finds the gate closed. Waits run as timer slices of at most
 * kCancelCheck, so a cancelled controller ends them with a cancellation response. If the core is
 * gone, the chain stops and the callback is not called.
 */
#include "orvane/instagram2/http_request_perform.h"

#include "orvane/AsyncHttpRequestPerform.h"
#include "orvane/instagram2/fetch_helpers.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/log.h"
#include "orvane/redact.h"

#include <boost/asio/error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>

namespace orvane::instagram2 {

namespace {

using Microseconds = std::chrono::microseconds;
using SystemClock = std::chrono::system_clock;
using SteadyClock = std::chrono::steady_clock;

// What the settings call a second; tests shorten it.
std::atomic<std::int64_t> durationUnitUs{1000000};
// The longest a wait goes without looking at the controller.
constexpr Microseconds kCancelCheck = std::chrono::milliseconds(200);

// Turns a settings count into time: a negative count becomes zero, and each unit is durationUnitUs
// microseconds, which is one second unless a test changed it. Example: 3 → 3,000,000 µs; -2 → 0.
Microseconds settingDuration(std::int64_t units)
{
    return Microseconds(std::max<std::int64_t>(units, 0) * durationUnitUs.load());
}

} // namespace

// One wait of the performer. Its timer belongs to the wait, not to the
// performer, so that no timer outlives the core's io_context.
struct HttpRequestPerform::Waiting {
    Waiting(boost::asio::io_context& service, const orvane::http::HttpSimpleRequest& request_,
            const Callback& callback_, SteadyClock::time_point end_)
        : timer(service), request(request_), callback(callback_), end(end_)
    {
    }
    boost::asio::steady_timer timer;
    orvane::http::HttpSimpleRequest request;
    Callback callback;
    // The deadline is on the steady clock, so a change to the system clock neither stretches nor
    // cuts the wait; waitSlice compares against it on every wake.
    SteadyClock::time_point end;
};

boost::shared_ptr<HttpRequestPerform> HttpRequestPerform::create(const boost::shared_ptr<NimbraCore>& core,
                                                                 const boost::shared_ptr<Controller::Impl>& controller)
{
    return create(core, Settings{MaxRetryCount, ModerateDuration}, controller);
}

boost::shared_ptr<HttpRequestPerform> HttpRequestPerform::create(const boost::shared_ptr<NimbraCore>& core,
                                                                 const Settings& settings,
                                                                 const boost::shared_ptr<Controller::Impl>& controller)
{
    // A local subclass lets boost::make_shared reach the constructor. The object must be owned by
    // a shared pointer because performImpl and waitSlice call shared_from_this.
    struct MakeSharedHelper : HttpRequestPerform {
        MakeSharedHelper(const boost::shared_ptr<NimbraCore>& core, const Settings& settings,
                         const boost::shared_ptr<Controller::Impl>& controller)
            : HttpRequestPerform(core, settings, controller)
        {
        }
    };
    return boost::make_shared<MakeSharedHelper>(core, settings, controller);
}

// The core is held weakly and locked before each use; the session is this performer's own, opened
// on the core's HTTP session.
HttpRequestPerform::HttpRequestPerform(const boost::shared_ptr<NimbraCore>& core, const Settings& settings,
                                       const boost::shared_ptr<Controller::Impl>& controller)
    : core_(core),
      session_(AsyncHttpRequestSession::create(core, core->httpSession())),
      controller_(controller),
      settings_(settings)
{
}

HttpRequestPerform::~HttpRequestPerform() = default;

// Doubles with each retry after the first and stops at 32. Retries 0 and 1 give 1, 2 gives 2, 3
// gives 4, and 6 or more give 32, because the shift is at most 5.
std::int64_t HttpRequestPerform::backoffFactor(int retryCount)
{
    return retryCount < 1 ? 1 : std::int64_t(1) << std::min(retryCount - 1, 5);
}

// Example: a moderateDuration of 3 at retry 2 gives 3 × 2 = 6 units, which is six seconds at the
// default unit.
Microseconds HttpRequestPerform::backoffDelay(const Settings& settings, int retryCount)
{
    return settingDuration(std::int64_t(settings.moderateDuration) * backoffFactor(retryCount));
}

void HttpRequestPerform::setDurationUnitForTesting(Microseconds unit)
{
    durationUnitUs = unit.count();
}

// retryCount_ and waitedGate_ are members, so they carry one request's state. perform clears both,
// while performImpl, called again after each wait, keeps them.
void HttpRequestPerform::perform(const orvane::http::HttpSimpleRequest& request, const Callback& callback)
{
    retryCount_ = 0;
    waitedGate_ = {};
    performImpl(request, callback);
}

void HttpRequestPerform::performImpl(const orvane::http::HttpSimpleRequest& request, const Callback& callback)
{
    const boost::shared_ptr<HttpRequestPerform> self = shared_from_this();
    const boost::shared_ptr<NimbraCore> core = core_.lock();
    if (!core)
        return;
    const boost::shared_ptr<HttpErrorModerator> gate = core->httpErrorModerator();
    bool closed = false;
    SystemClock::time_point closedAt;
    {
        boost::lock_guard<boost::mutex> lock(gate->mutex);
        closed = gate->error;
        closedAt = gate->time;
    }
    // Example: with a 10 s window and a gate closed 3 s ago, the request waits 7 s. If the system
    // clock went back, since is negative, and the clamp caps the wait at the whole window.
    const Microseconds window = settingDuration(settings_.moderateDuration);
    const auto since = std::chrono::duration_cast<Microseconds>(SystemClock::now() - closedAt);
    // A gate this request has already waited out lets it through, so that
    // a clock step back cannot hold it a second time.
    if (closed && closedAt != waitedGate_ && since < window) {
        waitedGate_ = closedAt;
        wait(std::clamp(window - since, Microseconds(0), window), request, callback);
        return;
    }
    session_->perform(request, [self, request, callback](orvane::http::HttpSimpleResponse&& answer) {
        self->handleResponse(request, callback, std::move(answer));
    });
}

void HttpRequestPerform::handleResponse(const orvane::http::HttpSimpleRequest& request, const Callback& callback,
                                        orvane::http::HttpSimpleResponse&& answer)
{
    const boost::shared_ptr<NimbraCore> core = core_.lock();
    if (!core)
        return;
    // A cancel seen when the answer arrives wins over the answer and over any retry. This callback
    // runs here directly, not through runAsync.
    if (cancelled()) {
        deliverCancelled(callback);
        return;
    }
    if (answer.error) {
        if (Log* log = core->log())
            log->write(LogLevel::Notice, "HttpRequestPerform",
                       boost::format("[%1%]: %2% (%3%)") % redact(request.url) % answer.error.value() %
                           answer.error.message());
    }
    const boost::shared_ptr<HttpErrorModerator> gate = core->httpErrorModerator();
    // Closing the gate holds back the core's other requests. Storing the same time in waitedGate_
    // lets this request pass its own closure once the backoff ends.
    if (isRetry(answer.error) && retryCount_ < settings_.maxRetryCount) {
        ++retryCount_;
        {
            boost::lock_guard<boost::mutex> lock(gate->mutex);
            gate->error = true;
            gate->time = SystemClock::now();
            waitedGate_ = gate->time;
        }
        wait(backoffDelay(settings_, retryCount_), request, callback);
        return;
    }
    {
        // Any other outcome, whether success or a final failure, reopens the gate for every
        // request.
        boost::lock_guard<boost::mutex> lock(gate->mutex);
        gate->error = false;
        gate->time = SystemClock::now();
    }
    // The posted task captures only a pointer to the answer; the callback runs through the core's
    // runAsync.
    auto delivered = boost::make_shared<orvane::http::HttpSimpleResponse>(std::move(answer));
    core->runAsync([callback, delivered] { callback(std::move(*delivered)); });
}

void HttpRequestPerform::wait(Microseconds length, const orvane::http::HttpSimpleRequest& request,
                              const Callback& callback)
{
    const boost::shared_ptr<NimbraCore> core = core_.lock();
    if (!core)
        return;
    std::shared_ptr<Waiting> waiting;
    try {
        waiting = std::make_shared<Waiting>(core->getWorkingService(), request, callback, SteadyClock::now() + length);
    } catch (const std::runtime_error&) {
        return;   // the core is being torn down: nothing more is sent or told
    }
    waitSlice(waiting);
}

void HttpRequestPerform::waitSlice(const std::shared_ptr<Waiting>& waiting)
{
    // Each slice is the time left, capped at kCancelCheck and floored at zero. A 500 ms wait runs
    // as slices of about 200, 200 and 100 ms, and the controller is checked at each wake.
    const auto left = std::chrono::duration_cast<Microseconds>(waiting->end - SteadyClock::now());
    waiting->timer.expires_after(std::clamp(left, Microseconds(0), kCancelCheck));
    waiting->timer.async_wait([self = shared_from_this(), waiting](const boost::system::error_code& error) {
        // An aborted timer ends the chain without calling the callback.
        if (error == boost::asio::error::operation_aborted)
            return;
        if (self->cancelled())
            self->deliverCancelled(waiting->callback);
        else if (SteadyClock::now() >= waiting->end)
            self->performImpl(waiting->request, waiting->callback);
        else
            self->waitSlice(waiting);
    });
}

// Without a controller, a request is never cancelled.
bool HttpRequestPerform::cancelled() const
{
    return controller_ && controller_->isCancel();
}

void HttpRequestPerform::deliverCancelled(const Callback& callback) const
{
    // The error is value 1 of the general category, whose message() reads "Operation cancelled";
    // the other fields are empty.
    callback(orvane::http::HttpSimpleResponse(boost::system::error_code(1, getGeneralErrorCategory()), {}, {}, {}, {}));
}

} // namespace orvane::instagram2
