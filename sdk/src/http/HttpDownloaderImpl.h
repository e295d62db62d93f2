#pragma once
// HttpDownloaderImpl: one transfer. It opens a URL through its download
// stream (redirects included), decodes a compressed body and writes the body
// into the owner's output stream in reads of at most 32768 bytes; it watches
// the open and every read with a time-out, waits while the rate meter says
// the limit is reached, retries the open after one TLS failure, and can be
// paused, resumed and cancelled from any thread.
//
//   auto transfer = boost::make_shared<HttpDownloaderImpl>(io, settings, url, output, onEvent, session);
//   transfer->SetHeaders(headers);
//   transfer->Start();   // events arrive on the thread that runs io
//
// The transfer keeps itself alive while it runs (its pending operations hold
// it); Finish is sent once, before the stream is closed, so the callback may
// still read the response header there. Every redirect is asked of the
// redirect policy first: a refused one ends the open with its 3xx status
// before anything reaches its target.

#include "http/DownloadStream.h"
#include "orvane/http/http_downloader.h"
#include "orvane/http/http_records.h"
#include "orvane/logger.h"
#include "orvane/output_stream.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/http/verb.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::http {

class HttpBandwidth;
class HttpConnectionSettings;
class HttpSessionEmulator;

namespace detail {
class GuardedOutput;
}

class HttpDownloaderImpl : public HttpDownloader, public boost::enable_shared_from_this<HttpDownloaderImpl> {
public:
    using Callback = HttpDownloaderEvent::Callback;

    // `settings` must not be empty. Without a tag the transfer takes the next
    // number of the process-wide tag pool. Starts nothing.
    HttpDownloaderImpl(boost::asio::io_context& io, const boost::shared_ptr<HttpConnectionSettings>& settings,
                       const std::string& url, boost::shared_ptr<OutputStream> output, const Callback& callback,
                       const boost::shared_ptr<HttpSessionEmulator>& session, const void* tag = nullptr);
    ~HttpDownloaderImpl() override;

    // Configuration, before Start.
    void SetContent(const std::string& content);
    // Each header in order; a reserved or dotted name throws std::logic_error.
    void SetHeaders(const HttpHeaders& headers);
    void method(boost::beast::http::verb verb);
    boost::beast::http::verb method() const;
    void setHttpVersion(int version);
    int getHttpVersion() const;
    // A string option of the request (reserved keys throw std::logic_error).
    void setOption(const std::string& key, const std::string& value);
    void setBandwidth(boost::shared_ptr<HttpBandwidth> bandwidth);
    // Replaces the settings' redirect policy for this transfer (a request's
    // own); an empty one keeps it.
    void setRedirectPolicy(const RedirectPolicy& policy);

    // Throws boost::bad_weak_ptr unless a shared_ptr owns the transfer. The
    // open itself starts on the thread that runs io (in place when Start
    // runs there).
    void Start();
    void Pause() override;
    void Resume() override;
    void Cancel() override;
    bool canceled() const;
    bool paused() const;

    // The response's header fields, "Name: value\n" each; "" before a header.
    std::string GetHeaders() const;
    std::vector<std::pair<std::string, std::string>> GetParsedHeaders() const;
    // The same fields as an HttpHeaders list.
    HttpHeaders GetResponseHeaders() const;
    // The address of the current connection object; null before the first open.
    const void* tag() const;
    // The URL given at construction (redirects do not change it).
    const std::string& url() const { return url_; }

    // For tests: `openResult` sees every open's code and may replace it (to
    // inject the retried TLS failure); `retryDelay` replaces 500 ms.
    void setTestHooks(std::function<boost::system::error_code(const boost::system::error_code&)> openResult,
                      std::chrono::milliseconds retryDelay);

    // The TLS failure that is retried: an unexpected record from the peer
    // (OpenSSL library SSL, reason SSL_R_UNEXPECTED_RECORD).
    static bool isRetriedTlsFailure(const boost::system::error_code& ec);

    static constexpr std::size_t readSize = 32768;
    static constexpr int maxTlsRetries = 15;

private:
    using Timer = boost::asio::steady_timer;
    using Self = boost::shared_ptr<HttpDownloaderImpl>;

    void startTimer(Timer& timer, std::function<void(const boost::system::error_code&)> handler,
                    std::chrono::nanoseconds duration);
    void armTimeout(std::int64_t milliseconds);
    void open();
    void handleOpen(const boost::system::error_code& ec);
    void retry(const boost::system::error_code& ec);
    void handleRead(const boost::system::error_code& ec, std::size_t length);
    void readStep(const boost::system::error_code& ec, std::size_t length);
    void handleTimeout(const boost::system::error_code& ec, std::uint64_t generation);
    void handleCancel(const boost::system::error_code& ec);
    void handleResume(const boost::system::error_code& readCode, std::size_t length,
                      const boost::system::error_code& ec);
    bool handleRedirect(const std::string& from, const std::string& to);
    // The redirect policy's answer; a policy that throws refuses.
    bool redirectAllowed(const std::string& from, const std::string& to) const;
    void rebuildRedirectHeaders(const std::string& to);
    void writeBody(std::size_t length);
    bool doEventNotify(HttpDownloaderEvent::Event event, const boost::system::error_code& ec);
    void finish(const boost::system::error_code& ec);
    void close();
    void cancelTimers();
    void postFinish(const boost::system::error_code& ec);

    boost::asio::io_context& io_;
    // The given tag or a number of the pool: the tag of the log records.
    const void* logTag_;
    boost::shared_ptr<DownloadStream> stream_;
    Timer timeoutTimer_;
    Timer resumeTimer_;
    Timer limiterTimer_;
    Timer cancelTimer_;
    Timer retryTimer_;
    boost::shared_ptr<HttpConnectionSettings> settings_;
    std::string url_;
    // The owner's stream; `sink_` is what the body goes into: the owner's
    // stream behind a guard that turns its failures into EIO, and the
    // decoding chain (`decoder_`) before it for a compressed body.
    boost::shared_ptr<OutputStream> output_;
    boost::shared_ptr<detail::GuardedOutput> guard_;
    boost::shared_ptr<OutputStream> sink_;
    boost::shared_ptr<OutputStream> decoder_;
    HttpDownloaderEvent event_;
    mutable boost::recursive_mutex stateLock_;
    boost::mutex eventLock_;
    bool paused_ = false;
    bool canceled_ = false;
    std::array<char, readSize> buffer_;
    int retries_ = 0;
    boost::shared_ptr<HttpBandwidth> bandwidth_;
    long long received_ = 0;
    long long interruptOnFinishRange_ = 0;
    bool interruptOnHeaders_ = false;
    boost::shared_ptr<HttpSessionEmulator> session_;
    // Asked at every redirect before anything else (HttpConnectionSettings).
    RedirectPolicy redirectPolicy_;
    // Redirects: the caller's Cookie text, and whether a hop left the
    // caller's origin (its cookies and credentials then stay behind).
    std::string callerCookies_;
    bool leftOrigin_ = false;
    // A time-out handler only counts for the wait it was armed for.
    std::uint64_t timeoutGeneration_ = 0;
    std::function<boost::system::error_code(const boost::system::error_code&)> openResultHook_;
    std::chrono::milliseconds retryDelay_{500};
    logger_t<false> logger_;
};

// The request header of a page download: the common headers with the
// caller's cookies, the session's for `url`, then the caller's headers over
// them (same-named ones replaced).
HttpHeaders composePageHeaders(const HttpHeaders& common, const HttpCookies& cookies,
                               const boost::shared_ptr<HttpSessionEmulator>& session, const std::string& url,
                               const HttpHeaders& headers);

// The request record of a page download given by its parts.
inline HttpSimpleRequest pageRequest(const std::string& url, const HttpCookies& cookies, const HttpHeaders& headers,
                                     boost::beast::http::verb method, const std::string& body)
{
    HttpSimpleRequest request;
    request.url = url;
    request.cookies = cookies;
    request.headers = headers;
    request.method = method;
    request.content = body;
    return request;
}

// The method of a page download: HEAD when only the headers are wanted.
inline boost::beast::http::verb headOrGet(bool head)
{
    return head ? boost::beast::http::verb::head : boost::beast::http::verb::get;
}

} // namespace orvane::http
