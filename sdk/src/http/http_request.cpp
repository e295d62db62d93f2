// HttpRequest and its Impl: one transfer run to its end on a private
// io_context.

#include "orvane/http/http_request.h"

#include "http/HttpDownloaderImpl.h"
#include "orvane/http/http_utils.h"
#include "orvane/string_output_stream.h"

#include <boost/asio/io_context.hpp>
#include <boost/make_shared.hpp>

#include <string>

namespace orvane::http {

namespace bhttp = boost::beast::http;
using boost::system::error_code;

class HttpRequest::Impl {
public:
    Impl(const boost::shared_ptr<HttpConnectionSettings>& settings_, const HttpHeaders& headers,
         const std::string& url_, bhttp::verb method_, const boost::shared_ptr<HttpSessionEmulator>& session_)
        : requestHeaders(headers), settings(settings_), url(url_), method(method_), session(session_)
    {
    }

    // Records the open's result, and a failure after a good open: a body
    // that stopped early is no success. The body reader already turned a
    // TLS close without close_notify at the end of a close-delimited body
    // into end of file; anywhere else it stays a failure.
    bool eventNotify(HttpDownloaderEvent::Event event, const error_code& ec)
    {
        // Open records its code unconditionally. Finish overwrites it only when no open happened,
        // or when the open succeeded and the end is not normal. Example: an open that fails with
        // connection refused keeps that code whatever Finish reports.
        if (event == HttpDownloaderEvent::Open) {
            opened = true;
            lastError = ec;
        } else if (event == HttpDownloaderEvent::Finish) {
            const bool normalEnd = !ec || ec == boost::asio::error::eof;
            if (!opened || (!lastError && !normalEnd))
                lastError = ec;
        }
        // Returns false for an error only when interruptOnError is set, and true otherwise.
        return ec ? !interruptOnError : true;
    }

    // Reused across calls to Perform, so it is restarted each time after an earlier run stopped
    // it.
    boost::asio::io_context io;
    std::string content;
    HttpHeaders requestHeaders;
    HttpHeaders responseHeaders;
    boost::shared_ptr<HttpConnectionSettings> settings;
    std::string url;
    bhttp::verb method;
    boost::shared_ptr<HttpSessionEmulator> session;
    // Shared with output, which writes the response body into this string.
    boost::shared_ptr<std::string> buffer = boost::make_shared<std::string>();
    boost::shared_ptr<OutputStream> output = boost::make_shared<StringOutputStream>(buffer);
    error_code lastError;
    std::string requestBody;
    RedirectPolicy redirectPolicy;
    bool interruptOnHeaders = false;
    bool interruptOnError = true;
    bool opened = false;
};

HttpRequest::HttpRequest(const boost::shared_ptr<HttpConnectionSettings>& settings, const HttpHeaders& headers,
                         const std::string& url, const boost::shared_ptr<HttpSessionEmulator>& session, bool head)
    : HttpRequest(settings, headers, url, head ? bhttp::verb::head : bhttp::verb::get, session)
{
}

HttpRequest::HttpRequest(const boost::shared_ptr<HttpConnectionSettings>& settings, const HttpHeaders& headers,
                         const std::string& url, bhttp::verb method,
                         const boost::shared_ptr<HttpSessionEmulator>& session)
    : impl_(std::make_unique<Impl>(settings, headers, url, method, session))
{
}

HttpRequest::~HttpRequest() = default;

void HttpRequest::interruptOnHeaders(bool value)
{
    impl_->interruptOnHeaders = value;
}

void HttpRequest::interruptOnError(bool value)
{
    impl_->interruptOnError = value;
}

void HttpRequest::SetContent(const std::string& body)
{
    impl_->requestBody = body;
}

void HttpRequest::setRedirectPolicy(const RedirectPolicy& policy)
{
    impl_->redirectPolicy = policy;
}

error_code HttpRequest::Perform()
{
    Impl& impl = *impl_;
    // restart lets run() work again after an earlier Perform, and opened is cleared so that an
    // earlier open cannot shape this call's result.
    impl.io.restart();
    impl.opened = false;
    auto transfer = boost::make_shared<HttpDownloaderImpl>(
        impl.io, impl.settings, impl.url, impl.output,
        [&impl](HttpDownloaderEvent::Event event, const error_code& ec) { return impl.eventNotify(event, ec); },
        impl.session);
    transfer->method(impl.method);
    transfer->SetHeaders(impl.requestHeaders);
    if (impl.interruptOnHeaders)
        transfer->setOption(option::interruptOnHeaders, "1");
    if (!impl.requestBody.empty())
        transfer->SetContent(impl.requestBody);
    transfer->setRedirectPolicy(impl.redirectPolicy);
    transfer->Start();
    // Blocks until the context has no work left, which makes Perform synchronous.
    impl.io.run();

    impl.responseHeaders = transfer->GetResponseHeaders();
    // Moved, not copied: a body may be up to 64 MiB.
    impl.content = std::move(*impl.buffer);
    // A moved-from string is valid but unspecified, so it is cleared to start the next Perform's
    // body empty.
    impl.buffer->clear();
    // End of file is the normal end of a body, so it is reported as success.
    if (impl.lastError == boost::asio::error::eof)
        impl.lastError = {};
    return impl.lastError;
}

HttpHeaders& HttpRequest::GetHeaders()
{
    return impl_->responseHeaders;
}

const std::string& HttpRequest::GetContent() const&
{
    return impl_->content;
}

// Moves the body out. Any later GetContent on this request sees the moved-from string.
std::string&& HttpRequest::GetContent() &&
{
    return std::move(impl_->content);
}

const std::string& HttpRequest::url() const
{
    return impl_->url;
}

} // namespace orvane::http
