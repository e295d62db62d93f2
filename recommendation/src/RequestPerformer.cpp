// Recommendation::RequestPerformer: the request address and the sending.
#include "Recommendation/RequestPerformer.h"

#include "Base/Logger.h"
#include "Base/Platform.h"
#include "Feedback/EventTransport.h"
#include "Feedback/Links.h"
#include "Recommendation/RecommendationChannel.h"
#include "orvane/http/http_records.h"
#include "orvane/http/http_requests_pool.h"
#include "orvane/http/http_utils.h"

#include <boost/system/errc.hpp>

#include <utility>

namespace Recommendation {
namespace {

constexpr char kTestServerVariable[] = "RECO_TEST_SERVER";

// Built on first use and shared by the free functions in this file and the class below.
const Base::Logger<RecommendationChannel, RequestPerformer>& log()
{
    static const Base::Logger<RecommendationChannel, RequestPerformer> logger;
    return logger;
}

// RECO_TEST_SERVER is for test servers on this machine; anything else there
// would send the client id to whoever set the variable.
QString baseAddress()
{
    // A non-empty test variable is used only when it names a loopback address. Any other value is
    // logged and ignored, and the configured server is used instead.
    const QString testServer = qEnvironmentVariable(kTestServerVariable);
    if (!testServer.isEmpty()) {
        if (Feedback::EventTransport::isLoopbackAddress(testServer))
            return testServer;
        log().write(orvane::severity::warning, kTestServerVariable, " ignored (loopback addresses only): ",
                    testServer);
    }
    // Without a Links instance or a configured URL the result is empty, and create then returns
    // null.
    const Feedback::Links* links = Feedback::Links::instance();
    const QString configured = links ? links->recommendationServerUrl() : QString();
    if (configured.isEmpty())
        return {};
    // A configured address that EventTransport does not allow is logged and gives an empty result,
    // so nothing will be sent.
    if (!Feedback::EventTransport::isAllowedAddress(configured)) {
        log().write(orvane::severity::warning, "recommendation server refused (https or loopback only): ",
                    configured);
        return {};
    }
    return configured;
}

orvane::http::HttpSimpleRequest request(const std::string& address, Parameters&& parameters)
{
    orvane::http::HttpSimpleRequest request;
    // The stored address already holds "/vdr" and the client parameters, and UrlEncode appends
    // this event's parameters to it.
    request.url = orvane::http::UrlEncode(address, std::move(parameters));
    request.method = boost::beast::http::verb::get;
    // Beast encodes the HTTP version as major*10+minor, so 11 means HTTP/1.1.
    request.version = 11;
    // Redirects follow the same policy that EventTransport uses for its own events.
    request.redirectPolicy = Feedback::EventTransport::redirectPolicy();
    return request;
}

} // namespace

RequestPerformer::RequestPerformer(std::string address, const QSharedPointer<orvane::http::HttpRequestsPool>& pool)
    : address_(std::move(address)), pool_(pool)
{
}

std::unique_ptr<RequestPerformer> RequestPerformer::create(const QSharedPointer<orvane::http::HttpRequestsPool>& pool,
                                                           std::string clientId, std::string applicationName,
                                                           std::string applicationVersion)
{
    // Returning null for a missing pool or base address is how RecommendationService learns that
    // nothing can be sent.
    if (!pool)
        return {};
    const QString base = baseAddress();
    if (base.isEmpty())
        return {};
    // The Base::Platform values are read once here, so every request carries the values current at
    // creation.
    Parameters client{{"cid", std::move(clientId)},
                      {"an", std::move(applicationName)},
                      {"av", std::move(applicationVersion)},
                      {"_platform", Base::Platform::platform().toStdString()},
                      {"_os_name", Base::Platform::os().toStdString()},
                      {"_os_version", Base::Platform::version().toStdString()}};
    // A base B becomes B/vdr followed by the encoded client parameters, and this string is reused
    // unchanged for every event.
    std::string address = orvane::http::UrlEncode(base.toStdString() + "/vdr", client);
    // The constructor is private, so std::make_unique cannot reach it and plain new is used
    // instead.
    return std::unique_ptr<RequestPerformer>(new RequestPerformer(std::move(address), pool));
}

orvane::http::HttpSimpleResponse RequestPerformer::perform(Parameters&& parameters) const
{
    orvane::http::HttpSimpleResponse result;
    // The strong reference keeps the pool alive for the call. If the pool is already gone, no
    // request is made and the result carries operation_canceled and the address.
    const QSharedPointer<orvane::http::HttpRequestsPool> pool = pool_.toStrongRef();
    if (!pool) {
        result.error = make_error_code(boost::system::errc::operation_canceled);
        result.url = address_;
        return result;
    }
    // With false the call waits for the answer, so the callback writes into the local result
    // through its reference before result is returned.
    pool->performRequest(request(address_, std::move(parameters)), false,
                         [&result](const orvane::http::HttpSimpleResponse& response) { result = response; });
    return result;
}

void RequestPerformer::performAsync(Parameters&& parameters) const
{
    // If the pool is gone the event is dropped silently; there is no callback and no log.
    if (const QSharedPointer<orvane::http::HttpRequestsPool> pool = pool_.toStrongRef())
        pool->performRequest(request(address_, std::move(parameters)), true);
}

void RequestPerformer::performAsync(Parameters&& parameters, Callback callback) const
{
    // The callback is moved into the wrapper and receives the answer there. If the pool is gone,
    // the callback never runs.
    if (const QSharedPointer<orvane::http::HttpRequestsPool> pool = pool_.toStrongRef())
        pool->performRequest(request(address_, std::move(parameters)), true,
                             [callback = std::move(callback)](const orvane::http::HttpSimpleResponse& response) {
                                 callback(response);
                             });
}

} // namespace Recommendation
