/*
 * Runs HTTP requests in two layers. AsyncHttpRequestPerform passes each request to an inner
 * implementation and hands the response back through AsyncContext::runAsync.
 * AsyncHttpRequestSession wraps one of these, and around it a session emulator amends each
 * request, vets each redirect and absorbs each response before the caller's callback sees it.
 * Objects come only from the create() overloads, because perform() takes shared_from_this().
 */
#include "orvane/AsyncHttpRequestPerform.h"

#include "orvane/AsyncContext.h"
#include "orvane/http/session_emulator.h"
#include "orvane/log2.h"
#include "orvane/make_shared_helper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>

namespace orvane {

namespace {

// Asks the session (held by the filter) before each redirect.
AsyncHttpRequestPerform::RedirectFilter createRedirectHandler(
    const boost::shared_ptr<http::HttpSessionEmulator>& session)
{
    // With no session, every redirect is allowed.
    return [session](const http::HttpHeaders& headers) { return session ? session->processRedirect(headers) : true; };
}

} // namespace

// AsyncHttpRequestPerform

boost::shared_ptr<AsyncHttpRequestPerform> AsyncHttpRequestPerform::create(
    const boost::shared_ptr<AsyncContext>& context)
{
    // The context must be non-null, because its HTTP context is read here.
    return create(context, context->getHttpContext(), {});
}

boost::shared_ptr<AsyncHttpRequestPerform> AsyncHttpRequestPerform::create(
    const boost::shared_ptr<AsyncContext>& context, const RedirectFilter& filter)
{
    return create(context, context->getHttpContext(), filter);
}

boost::shared_ptr<AsyncHttpRequestPerform> AsyncHttpRequestPerform::create(
    const boost::shared_ptr<AsyncContext>& context, http::HttpApplicationContext& httpContext,
    const RedirectFilter& filter)
{
    // MakeSharedHelper lets make_shared reach the constructor.
    return boost::make_shared<MakeSharedHelper<AsyncHttpRequestPerform>>(context, httpContext, filter);
}

AsyncHttpRequestPerform::AsyncHttpRequestPerform(const boost::shared_ptr<AsyncContext>& context,
                                                 http::HttpApplicationContext& httpContext,
                                                 const RedirectFilter& filter)
    : context_(context), inner_(http::HttpRequestPerformImpl::create(httpContext, filter, false))
{
}

void AsyncHttpRequestPerform::perform(const http::HttpSimpleRequest& request, const Callback& callback)
{
    // self keeps the object alive until the completion has run.
    const boost::shared_ptr<AsyncHttpRequestPerform> self = shared_from_this();
    const boost::shared_ptr<AsyncContext> context = context_.lock();
    // Once the context is gone, perform() returns without starting the request, and the callback
    // is never called.
    if (!context)
        return;
    auto completion = [self, callback](http::HttpSimpleResponse&& response) {
        // The response goes to the callback through runAsync with the weakly held context, not on
        // the thread that completed the request.
        AsyncContext::runAsync(self->context_, callback, std::move(response));
    };
    // The HTTP context goes with dispose(): a request is started only while
    // the context is live, and dispose() waits until the start has happened.
    context->runWhileLive([&] { inner_->perform(request, completion); });
}

// AsyncHttpRequestSession

boost::shared_ptr<AsyncHttpRequestSession> AsyncHttpRequestSession::create(
    const boost::shared_ptr<AsyncContext>& context, const boost::shared_ptr<http::HttpSessionEmulator>& session)
{
    // The same session is held both by the redirect filter and by the wrapper.
    return boost::make_shared<MakeSharedHelper<AsyncHttpRequestSession>>(
        AsyncHttpRequestPerform::create(context, createRedirectHandler(session)), session);
}

boost::shared_ptr<AsyncHttpRequestSession> AsyncHttpRequestSession::create(
    const boost::shared_ptr<AsyncContext>& context, const boost::shared_ptr<http::HttpSessionEmulator>& session,
    http::HttpApplicationContext& httpContext)
{
    return boost::make_shared<MakeSharedHelper<AsyncHttpRequestSession>>(
        AsyncHttpRequestPerform::create(context, httpContext, createRedirectHandler(session)), session);
}

AsyncHttpRequestSession::AsyncHttpRequestSession(boost::shared_ptr<AsyncHttpRequestPerform> inner,
                                                 boost::shared_ptr<http::HttpSessionEmulator> session)
    : inner_(std::move(inner)), session_(std::move(session))
{
}

void AsyncHttpRequestSession::perform(const http::HttpSimpleRequest& request, const Callback& callback)
{
    // A local copy lets the completion hold the session for as long as the request is in flight.
    const boost::shared_ptr<http::HttpSessionEmulator> session = session_;
    http::HttpSimpleRequest completed = request;
    // Only the copy is amended; the caller's request stays unchanged.
    if (session)
        session->updateRequest(completed);
    inner_->perform(completed, [session, callback](http::HttpSimpleResponse&& response) {
        if (session) {
            try {
                session->processResponse(response);
            } catch (...) {
                // A hostile Set-Cookie must not cost the caller its answer.
                Log2::write_impl(severity::warning, "AsyncHttpRequestSession: the session refused the response: " +
                                                        boost::current_exception_diagnostic_information());
            }
        }
        // An empty callback is allowed; the session still processes the response.
        if (callback)
            callback(std::move(response));
    });
}

} // namespace orvane
