#pragma once
// AsioHttpRequestPerform: a request performer that runs each request on an
// HTTP context, lets that context's session emulator add its cookies to the
// request and take the response's, and delivers the response on the Asio
// context's default pool (on a thread of boost::asio::system_executor once
// the Asio context is gone). It also offers the request as an asynchronous
// operation, so a stackful coroutine can wait for it:
//
//   boost::asio::spawn(io, [performer](boost::asio::yield_context yield) {
//       HttpSimpleResponse response = performer->performAsync(request, yield);
//   });
//
// The operation's error code is always success: transfer failures are in
// the response record. One request at a time per performer.

#include "orvane/AsioContext.h"
#include "orvane/http/http_request_perform.h"

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/system/error_code.hpp>

#include <memory>
#include <optional>
#include <utility>

namespace orvane {

namespace http {
class HttpApplicationContext;
class HttpSessionEmulator;
} // namespace http

class AsioHttpRequestPerform : public http::HttpRequestPerform,
                               public std::enable_shared_from_this<AsioHttpRequestPerform> {
public:
    // Empty when `context` is. `httpContext` must outlive the performer.
    static std::shared_ptr<AsioHttpRequestPerform> create(const std::shared_ptr<AsioContext>& context,
                                                          http::HttpApplicationContext& httpContext,
                                                          bool interruptOnHeaders);

    // With the session's cookies for the request's URL under the request's
    // own (a cookie the request carries wins). `callback` must not be empty.
    void perform(const http::HttpSimpleRequest& request, const Callback& callback) override;
    // The same without the session's cookies.
    void performRequestWithHandler(const http::HttpSimpleRequest& request, const Callback& callback);
    // Hands the response to the HTTP context's session emulator, if any.
    void applyResponseToSession(const http::HttpSimpleResponse& response);

    // Completion signature void(boost::system::error_code, HttpSimpleResponse).
    template <typename CompletionToken>
    auto performAsync(const http::HttpSimpleRequest& request, CompletionToken&& token)
    {
        return boost::asio::async_initiate<CompletionToken, void(boost::system::error_code, http::HttpSimpleResponse)>(
            [this](auto handler, const http::HttpSimpleRequest& request) {
                using Handler = decltype(handler);
                // The handler is move-only and boost::function copies: it is
                // shared, and its executor kept busy until it runs.
                struct Pending {
                    Handler handler;
                    boost::asio::executor_work_guard<boost::asio::associated_executor_t<Handler>> work;
                };
                auto executor = boost::asio::get_associated_executor(handler);
                auto pending =
                    std::make_shared<Pending>(Pending{std::move(handler), boost::asio::make_work_guard(executor)});
                perform(request, [pending](http::HttpSimpleResponse&& response) {
                    auto executor = pending->work.get_executor();
                    boost::asio::post(executor, [pending, response = std::move(response)]() mutable {
                        pending->work.reset();
                        std::move(pending->handler)(boost::system::error_code(), std::move(response));
                    });
                });
            },
            token, request);
    }

    // A GET of `url` with these cookies and headers.
    template <typename CompletionToken>
    auto performAsync(const std::string& url, const http::HttpCookies& cookies, const http::HttpHeaders& headers,
                      CompletionToken&& token)
    {
        http::HttpSimpleRequest request;
        request.url = url;
        request.cookies = cookies;
        request.headers = headers;
        return performAsync(request, std::forward<CompletionToken>(token));
    }

protected:
    AsioHttpRequestPerform(const std::shared_ptr<AsioContext>& context, http::HttpApplicationContext& httpContext,
                           bool interruptOnHeaders);

private:
    std::weak_ptr<AsioContext> context_;
    boost::shared_ptr<http::HttpRequestPerformImpl> inner_;
    http::HttpApplicationContext& httpContext_;
};

// `request` with the session's cookies for its URL, under its own cookies.
http::HttpSimpleRequest applySessionCookiesToRequest(http::HttpSessionEmulator& session,
                                                     http::HttpSimpleRequest request);

} // namespace orvane
