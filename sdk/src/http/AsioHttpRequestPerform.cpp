/*
 * Sends HTTP requests through an inner HttpRequestPerformImpl and adds session handling around it.
 * Before each request the session's cookies are added, and each response is fed back to the
 * session. The caller's callback is then posted to the AsioContext's default pool, or to the
 * system executor once that context is gone. Objects must be made with create(), since performing
 * a request takes shared_from_this().
 */
#include "orvane/AsioHttpRequestPerform.h"

#include "orvane/http/http_context.h"
#include "orvane/http/session_emulator.h"

#include <boost/asio/system_executor.hpp>

namespace orvane {

namespace {

// Lets std::make_shared reach the protected constructor.
struct MakeSharedAsioPerform : AsioHttpRequestPerform {
    // Forwards every argument to the protected base constructor.
    template <typename... Args>
    explicit MakeSharedAsioPerform(Args&&... args) : AsioHttpRequestPerform(std::forward<Args>(args)...)
    {
    }
};

} // namespace

std::shared_ptr<AsioHttpRequestPerform> AsioHttpRequestPerform::create(const std::shared_ptr<AsioContext>& context,
                                                                       http::HttpApplicationContext& httpContext,
                                                                       bool interruptOnHeaders)
{
    // A null context gives an empty pointer instead of an object.
    if (!context)
        return {};
    return std::make_shared<MakeSharedAsioPerform>(context, httpContext, interruptOnHeaders);
}

// The inner implementation gets an empty redirect filter; only interruptOnHeaders is passed
// through.
AsioHttpRequestPerform::AsioHttpRequestPerform(const std::shared_ptr<AsioContext>& context,
                                               http::HttpApplicationContext& httpContext, bool interruptOnHeaders)
    : context_(context),
      inner_(http::HttpRequestPerformImpl::create(httpContext, {}, interruptOnHeaders)),
      httpContext_(httpContext)
{
}

void AsioHttpRequestPerform::perform(const http::HttpSimpleRequest& request, const Callback& callback)
{
    if (const auto& session = httpContext_.session())
        performRequestWithHandler(applySessionCookiesToRequest(*session, request), callback);
    else
        performRequestWithHandler(request, callback);
}

void AsioHttpRequestPerform::performRequestWithHandler(const http::HttpSimpleRequest& request,
                                                       const Callback& callback)
{
    // The completion keeps this object alive through self, because it runs after perform() has
    // returned.
    auto self = shared_from_this();
    inner_->perform(request, [self, callback](http::HttpSimpleResponse&& response) {
        // The session sees the response before the callback is posted, so the callback runs after
        // its cookies are updated.
        self->applyResponseToSession(response);
        auto deliver = [self, callback, response = std::move(response)]() mutable { callback(std::move(response)); };
        // Once the context is gone, the system executor still delivers the response instead of
        // dropping it.
        if (const std::shared_ptr<AsioContext> context = self->context_.lock())
            boost::asio::post(context->ioContext(AsioContext::DEFAULT_POOL_NAME), std::move(deliver));
        else
            boost::asio::post(boost::asio::system_executor(), std::move(deliver));
    });
}

void AsioHttpRequestPerform::applyResponseToSession(const http::HttpSimpleResponse& response)
{
    if (const auto& session = httpContext_.session())
        session->processResponse(response);
}

http::HttpSimpleRequest applySessionCookiesToRequest(http::HttpSessionEmulator& session,
                                                     http::HttpSimpleRequest request)
{
    // The session's cookies for the URL are put before the request's own cookies.
    request.cookies = session.cookies(request.url) + request.cookies;
    return request;
}

} // namespace orvane
