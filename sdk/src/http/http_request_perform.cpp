#include "orvane/http/http_request_perform.h"

#include "http/HttpDownloaderImpl.h"
#include "http/url_parts.h"
#include "orvane/http/http_context.h"
#include "orvane/http/http_log.h"
#include "orvane/http/http_utils.h"
#include "orvane/logger.h"
#include "orvane/make_shared_helper.h"
#include "orvane/redact.h"
#include "orvane/string_output_stream.h"

#include <boost/asio/error.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include <string>

namespace orvane::http {

namespace {

HttpHeaders toHeaders(const std::vector<std::pair<std::string, std::string>>& parsed)
{
    HttpHeaders headers;
    headers.reserve(parsed.size());
    for (const auto& [name, value] : parsed)
        headers.emplace_back(name, value);
    return headers;
}

} // namespace

// One request's own state: a second perform() while this one runs gets its
// own, so bodies and opening results never mix.
struct HttpRequestPerformImpl::Request {
    explicit Request(HttpRequestPerform::Callback callback_)
        : buffer(boost::make_shared<std::string>()),
          output(boost::make_shared<StringOutputStream>(buffer)),
          callback(std::move(callback_))
    {
    }

    // The body, moved into the response at the end.
    boost::shared_ptr<std::string> buffer;
    boost::shared_ptr<OutputStream> output;
    // Set from perform() until Finish. Weak: the transfer holds this state
    // through its event handler, and keeps itself alive while it runs; a
    // transfer dropped unfinished (its I/O context destroyed) then frees both.
    boost::weak_ptr<HttpDownloaderImpl> transfer;
    bool finished = false;
    std::unique_ptr<logger_t<false>> logger;
    HttpRequestPerform::Callback callback;
    // The Open event's code.
    boost::system::error_code openResult;
    std::string url;
    std::uint64_t redirectCount = 0;
};

boost::shared_ptr<HttpRequestPerformImpl> HttpRequestPerformImpl::create(HttpApplicationContext& context,
                                                                         const RedirectFilter& redirectFilter,
                                                                         bool interruptOnHeaders)
{
    return boost::make_shared<MakeSharedHelper<HttpRequestPerformImpl>>(context, redirectFilter, interruptOnHeaders);
}

HttpRequestPerformImpl::HttpRequestPerformImpl(HttpApplicationContext& context, const RedirectFilter& redirectFilter,
                                               bool interruptOnHeaders)
    : context_(context), redirectFilter_(redirectFilter), interruptOnHeaders_(interruptOnHeaders)
{
}

void HttpRequestPerformImpl::perform(const HttpSimpleRequest& request, const Callback& callback)
{
    const boost::shared_ptr<HttpRequestPerformImpl> self = shared_from_this();
    auto state = boost::make_shared<Request>(callback);
    state->url = request.url;

    HttpHeaders headers = context_.commonHeaders().ApplyCookies(request.cookies);
    ApplyHeaders(headers, request.headers);

    auto transfer = boost::make_shared<HttpDownloaderImpl>(
        context_.ioContext(), context_.connectionSettings(), request.url, state->output,
        [self, state](HttpDownloaderEvent::Event event, const boost::system::error_code& ec) {
            return self->onEvent(state, event, ec);
        },
        context_.session());
    state->transfer = transfer;
    state->logger = std::make_unique<logger_t<false>>(log::channel, "RequestPerform", transfer->tag());

    {
        std::lock_guard<std::mutex> lock(mutex_);
        const boost::shared_ptr<Request> previous = current_.lock();
        if (previous && !previous->finished && previous->logger)
            previous->logger->write(severity::warning, "Performing new request when previous is not ended");
        current_ = state;
    }

    transfer->setHttpVersion(request.version);
    transfer->setRedirectPolicy(request.redirectPolicy);
    transfer->method(request.method);
    transfer->SetHeaders(headers);
    if (!request.content.empty())
        transfer->SetContent(request.content);
    if (interruptOnHeaders_)
        transfer->setOption("interruptOnHeaders", "1");
    transfer->Start();
}

bool HttpRequestPerformImpl::onEvent(const boost::shared_ptr<Request>& request, int event,
                                     const boost::system::error_code& ec)
{
    const boost::shared_ptr<HttpDownloaderImpl> transfer = request->transfer.lock();
    if (request->finished || !transfer)
        return true;
    request->logger->write(severity::trace,
                           orvane::aux::format("calling notify: event = %1%, ec = %2%, %3%", event, ec, ec.message()));
    switch (event) {
    case HttpDownloaderEvent::Open:
        request->openResult = ec;
        if (ec) {
            request->logger->write(severity::warning,
                                   orvane::aux::format("open event failed: ec = %1%, %2%, url = %3%", ec, ec.message(),
                                                       redact(request->url)));
        }
        return true;
    case HttpDownloaderEvent::Redirect: {
        ++request->redirectCount;
        const HttpHeaders headers = toHeaders(transfer->GetParsedHeaders());
        const std::string location = redirectLocation(headers);
        // A relative Location names its target against the URL it came from;
        // the response reports the absolute form.
        std::string target = resolveUrl(request->url, location).value_or(location);
        request->logger->write(severity::debug, orvane::aux::format("making redirect from { %1% } to { %2% }",
                                                                    redact(request->url), redact(target)));
        request->url = std::move(target);
        return redirectFilter_ ? redirectFilter_(headers) : true;
    }
    case HttpDownloaderEvent::Finish:
        finish(request, *transfer, ec);
        return true;
    default:
        return true;
    }
}

void HttpRequestPerformImpl::finish(const boost::shared_ptr<Request>& request, const HttpDownloaderImpl& transfer,
                                    boost::system::error_code ec)
{
    // A TLS close without close_notify that ends a close-delimited body
    // arrives here as end of file already; anywhere else it is a failure.
    if (ec == boost::asio::error::eof)
        ec = {};
    if (ec) {
        request->logger->write(severity::warning,
                               orvane::aux::format("finished with ec = %1%, %2%, url = %3%, redirected %4% times", ec,
                                                   ec.message(), redact(request->url), request->redirectCount));
    }
    HttpSimpleResponse response;
    response.error = ec ? ec : request->openResult;
    response.url = request->url;
    try {
        response.headers = toHeaders(transfer.GetParsedHeaders());
        response.content = std::move(*request->buffer);
        response.cookies = ParseHttpCookies(response.headers);
    } catch (...) {
        // The callback still comes, so that no caller waits forever.
        request->logger->write(severity::warning,
                               "building the response failed: ", boost::current_exception_diagnostic_information());
        response.error = make_error_code(boost::system::errc::bad_message);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        request->finished = true;
    }
    request->transfer.reset();
    // Moved out first: the callback may start the next request on this
    // performer, and its state goes with this call.
    const Callback callback = std::move(request->callback);
    callback(std::move(response));
}

} // namespace orvane::http
