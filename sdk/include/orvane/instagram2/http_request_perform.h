#pragma once
// HttpRequestPerform: the one way the photo library talks to the service.
// It sends through the core's session, holds every request of a core behind
// one error gate after a throttled answer (HTTP 429), re-sends throttled
// requests with exponential back-off, and delivers the final answer on the
// core's working pool. A cancelled controller ends any wait within a second
// with the answer "Operation cancelled" (value 1 of the core's general
// category); a core that is gone ends the request without a callback.
//
//     auto performer = HttpRequestPerform::create(core, controller);
//     performer->perform(request, [](orvane::http::HttpSimpleResponse&& answer) { ... });
//
// One request at a time per performer.

#include "orvane/controller.h"
#include "orvane/http/http_request_perform.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <memory>

namespace orvane::instagram2 {

class NimbraCore;

class HttpRequestPerform : public orvane::http::HttpRequestPerform,
                           public boost::enable_shared_from_this<HttpRequestPerform> {
public:
    struct Settings {
        // Re-sends of one request after throttled answers; 0 or less: none.
        int maxRetryCount;
        // The gate's window and the back-off's unit, in seconds.
        int moderateDuration;
    };

    static constexpr int MaxRetryCount = 20;
    static constexpr int ModerateDuration = 70;

    static boost::shared_ptr<HttpRequestPerform> create(const boost::shared_ptr<NimbraCore>& core,
                                                        const boost::shared_ptr<Controller::Impl>& controller);
    static boost::shared_ptr<HttpRequestPerform> create(const boost::shared_ptr<NimbraCore>& core,
                                                        const Settings& settings,
                                                        const boost::shared_ptr<Controller::Impl>& controller);
    ~HttpRequestPerform() override;

    void perform(const orvane::http::HttpSimpleRequest& request, const Callback& callback) override;

    // The back-off before the re-send number `retryCount` (1, 2, ...), in
    // units of moderateDuration: 1, 2, 4, 8, 16, 32, 32, ...; 1 below 1.
    static std::int64_t backoffFactor(int retryCount);
    // The back-off before that re-send: moderateDuration x factor seconds.
    static std::chrono::microseconds backoffDelay(const Settings& settings, int retryCount);

    // Tests only, before any performer exists: the length of what the
    // settings call a second.
    static void setDurationUnitForTesting(std::chrono::microseconds unit);

protected:
    HttpRequestPerform(const boost::shared_ptr<NimbraCore>& core, const Settings& settings,
                       const boost::shared_ptr<Controller::Impl>& controller);

private:
    struct Waiting;

    void performImpl(const orvane::http::HttpSimpleRequest& request, const Callback& callback);
    void handleResponse(const orvane::http::HttpSimpleRequest& request, const Callback& callback,
                        orvane::http::HttpSimpleResponse&& answer);
    // Waits `length` on the steady clock, a slice at a time so that a cancel
    // is seen within a second, then runs the send step again.
    void wait(std::chrono::microseconds length, const orvane::http::HttpSimpleRequest& request,
              const Callback& callback);
    void waitSlice(const std::shared_ptr<Waiting>& waiting);
    bool cancelled() const;
    void deliverCancelled(const Callback& callback) const;

    boost::weak_ptr<NimbraCore> core_;
    boost::shared_ptr<orvane::http::HttpRequestPerform> session_;
    boost::shared_ptr<Controller::Impl> controller_;
    int retryCount_ = 0;
    const Settings settings_;
    // A gate time this performer's current request has already waited for.
    std::chrono::system_clock::time_point waitedGate_{};
};

} // namespace orvane::instagram2
