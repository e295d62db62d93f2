// HttpDownloaderHelperAsync and its Impl.

#include "orvane/http/http_downloader_helper_async.h"

#include "http/HttpDownloaderImpl.h"
#include "orvane/http/http_context.h"
#include "orvane/http/http_utils.h"
#include "orvane/http/session_emulator.h"
#include "orvane/log2.h"
#include "orvane/string_output_stream.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include <string>

namespace orvane::http {

namespace bhttp = boost::beast::http;
using boost::system::error_code;

class HttpDownloaderHelperAsync::Impl {
public:
    explicit Impl(HttpApplicationContext& context_) : context(context_) {}

    // Runs for every transfer event and returns true for each. An Open event records its code as
    // the HTTP error. Only a Finish event while the transfer is still tracked builds the response
    // and calls the completion.
    bool eventNotify(const boost::shared_ptr<HttpDownloaderHelperAsync>& object, const Completion& completion,
                     HttpDownloaderEvent::Event event, const error_code& ec)
    {
        if (event == HttpDownloaderEvent::Open)
            httpError = ec;
        const boost::shared_ptr<HttpDownloaderImpl> transfer = downloader.lock();
        // Once downloader is reset below, a later Finish from the same transfer returns here and
        // never completes twice.
        if (event != HttpDownloaderEvent::Finish || !transfer)
            return true;
        // A TLS close without close_notify that ends a close-delimited body
        // arrives here as end of file already; anywhere else it is a failure.
        lastError = ec == boost::asio::error::eof ? error_code() : ec;
        headers = transfer->GetResponseHeaders();
        // Moved, not copied: a body may be up to 64 MiB.
        content = std::move(*buffer);
        // A moved-from string is valid but unspecified, so clearing it makes the next download
        // start writing into an empty buffer.
        buffer->clear();
        url = transfer->url();
        try {
            cookies = ParseHttpCookies(headers);
            HttpSessionProcessHeaders(context.session(), url, headers);
        } catch (...) {
            // A response the session refuses (a hostile Set-Cookie) still
            // completes: the request pool's slot and its caller wait for it.
            Log2::write_impl(severity::warning, "HttpDownloaderHelperAsync: the session refused the response: " +
                                                    boost::current_exception_diagnostic_information());
        }
        // Reset before the completion runs: a completion that starts a new DownloadPage stores the
        // new transfer here, and a reset afterwards would erase it.
        downloader.reset();
        // The flag is true when lastError is clear, so a close-delimited body ended by eof counts
        // as success.
        completion(object, !lastError);
        return true;
    }

    HttpApplicationContext& context;
    boost::shared_ptr<std::string> buffer = boost::make_shared<std::string>();
    // The transfer writes the body through this stream into `buffer`; both are created once and
    // reused for every download of this helper.
    boost::shared_ptr<OutputStream> output = boost::make_shared<StringOutputStream>(buffer);
    error_code lastError;
    error_code httpError;
    HttpHeaders headers;
    std::string content;
    HttpCookies cookies;
    std::string url;
    // Weak: the running transfer keeps itself alive and holds this helper in
    // its event handler; a strong reference back would keep both forever when
    // the I/O context drops a transfer that never finished (shutdown).
    boost::weak_ptr<HttpDownloaderImpl> downloader;
};

// The local subclass makes the constructor reachable from make_shared. Owning the helper through a
// shared pointer is required, because DownloadPage calls shared_from_this().
boost::shared_ptr<HttpDownloaderHelperAsync> HttpDownloaderHelperAsync::create(HttpApplicationContext& context)
{
    struct Made : HttpDownloaderHelperAsync {
        explicit Made(HttpApplicationContext& context) : HttpDownloaderHelperAsync(context) {}
    };
    return boost::make_shared<Made>(context);
}

HttpDownloaderHelperAsync::HttpDownloaderHelperAsync(HttpApplicationContext& context)
    : impl_(std::make_unique<Impl>(context))
{
}

HttpDownloaderHelperAsync::~HttpDownloaderHelperAsync() = default;

void HttpDownloaderHelperAsync::DownloadPage(const Completion& completion, const std::string& url, bool head)
{
    DownloadPage(completion, url, HttpCookies(), HttpHeaders(), headOrGet(head), std::string());
}

void HttpDownloaderHelperAsync::DownloadPage(const Completion& completion, const std::string& url,
                                             const HttpCookies& cookies, bool head)
{
    DownloadPage(completion, url, cookies, HttpHeaders(), headOrGet(head), std::string());
}

void HttpDownloaderHelperAsync::DownloadPage(const Completion& completion, const std::string& url,
                                             const HttpCookies& cookies, const HttpHeaders& headers, bool head)
{
    DownloadPage(completion, url, cookies, headers, headOrGet(head), std::string());
}

void HttpDownloaderHelperAsync::DownloadPage(const Completion& completion, const HttpSimpleRequest& request)
{
    Impl& impl = *impl_;
    // The headers are composed once, from the context's current common headers, session, and this
    // request's cookies and headers.
    const HttpHeaders composed = composePageHeaders(impl.context.commonHeaders(), request.cookies,
                                                    impl.context.session(), request.url, request.headers);
    // The event handler captures `self`, keeping the helper and its Impl alive for as long as the
    // transfer holds the handler.
    const boost::shared_ptr<HttpDownloaderHelperAsync> self = shared_from_this();
    auto transfer = boost::make_shared<HttpDownloaderImpl>(
        impl.context.ioContext(), impl.context.connectionSettings(), request.url, impl.output,
        [self, completion](HttpDownloaderEvent::Event event, const error_code& ec) {
            return self->impl_->eventNotify(self, completion, event, ec);
        },
        impl.context.session());
    transfer->method(request.method);
    transfer->SetHeaders(composed);
    if (!request.content.empty())
        transfer->SetContent(request.content);
    transfer->setRedirectPolicy(request.redirectPolicy);
    // Only a weak reference is stored, and it is stored before Start, so every event handled from
    // then on can find the transfer.
    impl.downloader = transfer;
    transfer->Start();
}

void HttpDownloaderHelperAsync::DownloadPage(const HttpSimpleRequest& request, const Completion& completion)
{
    // The same as the completion-first overload, with the arguments in the other order.
    DownloadPage(completion, request);
}

void HttpDownloaderHelperAsync::DownloadPage(const Completion& completion, const std::string& url,
                                             const HttpCookies& cookies, const HttpHeaders& headers,
                                             bhttp::verb method, const std::string& body)
{
    DownloadPage(completion, pageRequest(url, cookies, headers, method, body));
}

HttpSimpleResponse HttpDownloaderHelperAsync::GetResponse() const
{
    // Returns copies of the stored results, so they stay valid after a later download replaces
    // them.
    return HttpSimpleResponse(impl_->lastError, impl_->httpError, impl_->cookies, impl_->headers, impl_->content,
                              impl_->url);
}

error_code HttpDownloaderHelperAsync::GetLastError() const
{
    return impl_->lastError;
}

error_code HttpDownloaderHelperAsync::GetHttpError() const
{
    return impl_->httpError;
}

const HttpCookies& HttpDownloaderHelperAsync::GetCookies() const
{
    return impl_->cookies;
}

const HttpHeaders& HttpDownloaderHelperAsync::GetHeaders() const
{
    return impl_->headers;
}

const std::string& HttpDownloaderHelperAsync::GetContent() const
{
    return impl_->content;
}

const std::string& HttpDownloaderHelperAsync::GetUrl() const
{
    return impl_->url;
}

} // namespace orvane::http
