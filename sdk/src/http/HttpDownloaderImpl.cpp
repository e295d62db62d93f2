// HttpDownloaderImpl: the transfer's steps (open, TLS retry, read loop,
// time-outs, pause and resume, redirects) and its output guard.

#include "http/HttpDownloaderImpl.h"

#include "http/http_decompressor.h"
#include "http/url_parts.h"
#include "orvane/http/address_rules.h"
#include "orvane/http/http_bandwidth.h"
#include "orvane/http/http_context.h"
#include "orvane/http/http_log.h"
#include "orvane/http/http_utils.h"
#include "orvane/http/session_emulator.h"
#include "orvane/logger_tag_pool.h"
#include "orvane/redact.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>
#include <boost/system/system_error.hpp>
#include <boost/throw_exception.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <limits>
#include <stdexcept>

namespace orvane::http {

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using boost::system::error_code;

namespace detail {

// Stands between the body (or its decoder) and the owner's stream and
// remembers how that stream failed: a short write or an exception of the
// owner's stream ends the transfer as an I/O failure, the bound of an
// in-memory sink as body_limit, whatever the decoder makes of the exception
// on its way out. Closing it does not close the owner's stream: the owner
// decides about that.
class GuardedOutput : public OutputStream {
public:
    // How the owner's stream failed, read back by handleRead's catch: none when nothing went wrong
    // in the guard, io for a short write or an ordinary exception, bodyLimit for a system_error
    // carrying beast's body_limit. handleRead turns them into body_limit, io_error and
    // bad_address.
    enum class Failure { none, io, bodyLimit };

    // Shares ownership of the owner's stream; nothing here ever closes it.
    explicit GuardedOutput(boost::shared_ptr<OutputStream> output) : output_(std::move(output)) {}

    // Any count other than `size` is a failure. For example, 10000 of 32768 bytes taken records io
    // and throws "short write: 10000 of 32768", which ends the read loop through handleRead's
    // catch. An exception thrown by the stream itself is recorded in guarded and rethrown before
    // this check.
    size_t write(size_t size, char* data) override
    {
        size_t taken = 0;
        guarded([&] { taken = output_->write(size, data); });
        if (taken != size) {
            failure_ = Failure::io;
            throw std::runtime_error("short write: " + std::to_string(taken) + " of " + std::to_string(size));
        }
        return size;
    }
    // Close only pushes out what is buffered, so a decoder closing its output at the end of a body
    // does not end the owner's stream.
    void close() override { flush(); }
    void flush() override
    {
        guarded([&] { output_->flush(); });
    }

    // Stays none when the exception came from somewhere other than the owner's stream, such as a
    // decoder, and that case ends as bad_address.
    Failure failure() const { return failure_; }

private:
    // Records the cause and rethrows the same exception, so handleRead can still log its full
    // diagnostic information.
    template <typename Call>
    void guarded(Call call)
    {
        try {
            call();
        } catch (const boost::system::system_error& e) {
            // Only a code equal to body_limit counts as the sink's bound; every other system_error
            // is an I/O failure.
            failure_ = e.code() == bhttp::error::body_limit ? Failure::bodyLimit : Failure::io;
            throw;
        } catch (...) {
            failure_ = Failure::io;
            throw;
        }
    }

    boost::shared_ptr<OutputStream> output_;
    // Never reset. A new guard is made on each open that reaches the body.
    Failure failure_ = Failure::none;
};

} // namespace detail

namespace {

// The code every cancel path finishes with.
error_code canceledCode()
{
    return {ECANCELED, boost::system::system_category()};
}

// Accepts any code equivalent to the operation_canceled condition, and also a raw ECANCELED in the
// generic category. Such results end the transfer at once, with no further events.
bool isCancellation(const error_code& ec)
{
    return ec == boost::system::errc::operation_canceled ||
           (ec.value() == ECANCELED && ec.category() == boost::system::generic_category());
}

// Tells a wait ended by cancel() or a new expiry apart from one that ran its full time.
bool isTimerAborted(const error_code& ec)
{
    return ec == boost::system::errc::operation_canceled;
}

// Clamps the expiry so that it never overflows. Zero or negative fires at once, and anything past
// the clock's end becomes time_point::max(). That is how nanoseconds::max() gives a wait that only
// a cancel ends.
std::chrono::steady_clock::time_point saturatedExpiry(std::chrono::nanoseconds duration)
{
    using clock = std::chrono::steady_clock;
    const auto now = clock::now();
    if (duration <= std::chrono::nanoseconds::zero())
        return now;
    // The comparison is done on durations, so now + duration is never computed when it would
    // overflow.
    if (duration >= clock::time_point::max() - now)
        return clock::time_point::max();
    return now + std::chrono::duration_cast<clock::duration>(duration);
}

// Saturating conversion. For example, 5000 ms becomes 5,000,000,000 ns, and any value at or above
// max/1,000,000 becomes the largest nanosecond count rather than wrapping.
std::chrono::nanoseconds milliseconds(std::int64_t ms)
{
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 1000000;
    return std::chrono::nanoseconds(ms >= limit ? std::numeric_limits<std::int64_t>::max() : ms * 1000000);
}

// Scheme, host and port; the port written out when the URL leaves it implied.
boost::optional<std::string> originOf(const std::string& url)
{
    const auto parts = parseUrl(url);
    if (!parts || parts->scheme.empty())
        return boost::none;
    std::string scheme = boost::algorithm::to_lower_copy(parts->scheme);
    std::string port = parts->port;
    if (port.empty())
        port = scheme == "https" ? "443" : scheme == "http" ? "80" : "";
    return scheme + "://" + boost::algorithm::to_lower_copy(parts->host) + ":" + port;
}

// Copies every field in order, and repeated names stay repeated.
HttpHeaders toHttpHeaders(const bhttp::fields& fields)
{
    HttpHeaders headers;
    for (const auto& field : fields)
        headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    return headers;
}

} // namespace

// Without a caller tag the logger takes one from the pool. The download stream is made with that
// tag, and stream_->tag() is separate from it.
HttpDownloaderImpl::HttpDownloaderImpl(asio::io_context& io, const boost::shared_ptr<HttpConnectionSettings>& settings,
                                       const std::string& url, boost::shared_ptr<OutputStream> output,
                                       const Callback& callback, const boost::shared_ptr<HttpSessionEmulator>& session,
                                       const void* tag)
    : io_(io),
      logTag_(tag ? tag : LoggerTagPool::instance().takeTag()),
      stream_(DownloadStream::make(io, logTag_)),
      timeoutTimer_(io),
      resumeTimer_(io),
      limiterTimer_(io),
      cancelTimer_(io),
      retryTimer_(io),
      settings_(settings),
      url_(url),
      output_(std::move(output)),
      event_(callback),
      session_(session),
      logger_(log::channel, "HttpDownloaderImpl", logTag_)
{
    // Checked after the members are built; no connection settings means no transfer object at all.
    if (!settings_)
        boost::throw_exception(std::invalid_argument("HttpDownloaderImpl: no connection settings"));
    stream_->options().writeProxy(*settings_);
    // May be empty, in which case redirectAllowed falls back to keepsHttps.
    redirectPolicy_ = settings_->redirectPolicy;
}

HttpDownloaderImpl::~HttpDownloaderImpl() = default;

// An empty policy is ignored, so this cannot clear one that was already set.
void HttpDownloaderImpl::setRedirectPolicy(const RedirectPolicy& policy)
{
    if (policy)
        redirectPolicy_ = policy;
}

void HttpDownloaderImpl::SetContent(const std::string& content)
{
    stream_->options().setOption(option::content, content);
}

// Each header goes to the request. Non-empty Cookie values are also collected, so "a=1" then "b=2"
// gives "a=1; b=2", which rebuildRedirectHeaders can send again on later hops.
void HttpDownloaderImpl::SetHeaders(const HttpHeaders& headers)
{
    for (const auto& header : headers) {
        stream_->options().addHeader(header.name, header.value);
        if (boost::algorithm::iequals(header.name, "Cookie") && !header.value.empty())
            callerCookies_ += (callerCookies_.empty() ? "" : "; ") + header.value;
    }
}

void HttpDownloaderImpl::method(bhttp::verb verb)
{
    stream_->options().setOption(option::method, verb);
}

// GET when no method was set.
bhttp::verb HttpDownloaderImpl::method() const
{
    return stream_->options().getOption<bhttp::verb>(option::method, bhttp::verb::get);
}

void HttpDownloaderImpl::setHttpVersion(int version)
{
    stream_->options().setOption(option::version, version);
}

// 11 is beast's number for HTTP/1.1 and is used when no version was set.
int HttpDownloaderImpl::getHttpVersion() const
{
    return stream_->options().getOption<int>(option::version, 11);
}

void HttpDownloaderImpl::setOption(const std::string& key, const std::string& value)
{
    stream_->options().setOption(key, value);
}

void HttpDownloaderImpl::setBandwidth(boost::shared_ptr<HttpBandwidth> bandwidth)
{
    bandwidth_ = std::move(bandwidth);
}

// openResult rewrites each open result before handleOpen looks at it; retryDelay is the wait
// before a TLS retry.
void HttpDownloaderImpl::setTestHooks(std::function<error_code(const error_code&)> openResult,
                                      std::chrono::milliseconds retryDelay)
{
    openResultHook_ = std::move(openResult);
    retryDelay_ = retryDelay;
}

// The SSL category carries OpenSSL's packed error. Only the SSL library's unexpected-record reason
// is retried; every other TLS error goes on as the open's result.
bool HttpDownloaderImpl::isRetriedTlsFailure(const error_code& ec)
{
    if (ec.category() != asio::error::get_ssl_category())
        return false;
    const auto code = static_cast<unsigned long>(ec.value());
    return ERR_GET_LIB(code) == ERR_LIB_SSL && ERR_GET_REASON(code) == SSL_R_UNEXPECTED_RECORD;
}

// Held under stateLock_ so that setting the expiry and starting the wait cannot interleave with
// cancelTimers on another thread. Setting a new expiry also aborts a wait still pending on the
// same timer.
void HttpDownloaderImpl::startTimer(Timer& timer, std::function<void(const error_code&)> handler,
                                    std::chrono::nanoseconds duration)
{
    boost::unique_lock<boost::recursive_mutex> lock(stateLock_);
    timer.expires_at(saturatedExpiry(duration));
    timer.async_wait(std::move(handler));
}

// A handler that has already been queued can no longer be cancelled, so each arm takes a new
// generation. For example, the wait armed as 3 finds 4 after readStep bumps it, and returns.
void HttpDownloaderImpl::armTimeout(std::int64_t ms)
{
    boost::unique_lock<boost::recursive_mutex> lock(stateLock_);
    const std::uint64_t generation = ++timeoutGeneration_;
    startTimer(
        timeoutTimer_, [self = shared_from_this(), generation](const error_code& ec) { self->handleTimeout(ec, generation); },
        milliseconds(ms));
}

// Runs finish later on the I/O thread, so the caller never gets Finish from inside Start.
void HttpDownloaderImpl::postFinish(const error_code& ec)
{
    asio::post(io_, [self = shared_from_this(), ec] { self->finish(ec); });
}

// Also runs again for each TLS retry, which reads the interrupt options again and re-checks the
// URL and the cancel flag.
void HttpDownloaderImpl::Start()
{
    logger_.write(severity::info, "Start http downloader ", redact(url_));
    const Self self = shared_from_this();
    const RequestOptions& options = stream_->options();
    interruptOnFinishRange_ = options.getOption<long long>(option::interruptOnFinishRange, 0);
    interruptOnHeaders_ = options.getOption<bool>(option::interruptOnHeaders, false);

    const auto parts = parseUrl(url_);
    if (!parts || parts->scheme.empty())
        return postFinish(boost::system::errc::make_error_code(boost::system::errc::invalid_argument));
    if (canceled())
        return postFinish(canceledCode());

    // The download stream belongs to the I/O thread (a cancel closes it
    // there, a redirect replaces its connection there): the open starts
    // there too, in place when Start runs on it.
    asio::dispatch(io_, [self] { self->open(); });
}

// The hook holds a weak pointer, because the stream it is stored in belongs to this object; once
// the transfer is gone, redirects go on. The cancel wait never expires by itself and ends only
// through cancelTimers.
void HttpDownloaderImpl::open()
{
    const Self self = shared_from_this();
    boost::weak_ptr<HttpDownloaderImpl> weak = self;
    stream_->onRedirect([weak](const std::string& from, const std::string& to) {
        const auto transfer = weak.lock();
        return transfer ? transfer->handleRedirect(from, to) : true;
    });
    armTimeout(settings_->openTimeout);
    startTimer(cancelTimer_, [self](const error_code& ec) { self->handleCancel(ec); },
               std::chrono::nanoseconds::max());
    stream_->asyncOpen(url_, [self](const error_code& ec) { self->handleOpen(ec); });
}

// The open timeout is stopped only after the cancel checks, and it is stopped by bumping the
// generation as well, in case its handler has already been queued.
void HttpDownloaderImpl::handleOpen(const error_code& opened)
{
    const error_code ec = openResultHook_ ? openResultHook_(opened) : opened;
    logger_.write(severity::debug, "handleOpen ", detail::codeText(ec), ", ", ec.message());
    if (isCancellation(ec))
        return finish(ec);
    if (canceled())
        return finish(canceledCode());
    {
        boost::unique_lock<boost::recursive_mutex> lock(stateLock_);
        ++timeoutGeneration_;
        timeoutTimer_.cancel();
    }

    // The failed connection is closed before the retry. retries_ is never reset, so maxTlsRetries
    // bounds the whole transfer; past it, the error goes on to the Open event.
    if (isRetriedTlsFailure(ec)) {
        error_code ignored;
        stream_->close(ignored);
        if (++retries_ <= maxTlsRetries) {
            startTimer(retryTimer_, [self = shared_from_this()](const error_code& ec) { self->retry(ec); },
                       retryDelay_);
            return;
        }
    }

    // The Open event sees the open's result, and a false answer ends the transfer with that
    // result.
    if (!doEventNotify(HttpDownloaderEvent::Open, ec))
        return finish(ec);
    if (interruptOnHeaders_)
        return finish(asio::error::eof);
    // No output to write the body into ends as ENOPROTOOPT.
    if (!output_)
        return finish({ENOPROTOOPT, boost::system::system_category()});

    // Bytes flow from the read buffer into the decoder when there is a Content-Encoding, then into
    // the guard, then into the owner's stream; writeBody writes to sink_. A coding the
    // decompressor does not know ends as ENOPROTOOPT.
    guard_ = boost::make_shared<detail::GuardedOutput>(output_);
    sink_ = guard_;
    const auto& fields = stream_->headers();
    const auto coding = fields.find(bhttp::field::content_encoding);
    if (coding != fields.end()) {
        decoder_ = HttpDecompressor::create(coding->value(), sink_);
        if (!decoder_)
            return finish({ENOPROTOOPT, boost::system::system_category()});
        sink_ = decoder_;
    }
    // An empty result of length 0 enters the loop, so the first read goes through the same cancel,
    // pause and HEAD checks. A HEAD request therefore finishes here with success.
    handleRead({}, 0);
}

// A retry timer cut short means a cancel or a close, so it ends as canceled.
void HttpDownloaderImpl::retry(const error_code& ec)
{
    if (isTimerAborted(ec) || canceled()) {
        logger_.write(severity::warning, "handleOpen: operation_aborted");
        return finish(canceledCode());
    }
    // The old packed code stays in the text: it is what operators search for.
    logger_.write(severity::warning, "handleOpen: SSL 0x140940f5 RETRY");
    // Start posts a new open on the same download stream and its options.
    Start();
}

// Every exception from the read step ends here. The guard's record picks the code, and bad_address
// covers exceptions it never saw.
void HttpDownloaderImpl::handleRead(const error_code& ec, std::size_t length)
{
    logger_.write(severity::trace, "handleRead length=", length, ", ", detail::codeText(ec), ":", ec.message());
    if (isCancellation(ec))
        return finish(ec);
    try {
        readStep(ec, length);
    } catch (...) {
        const auto failure = guard_ ? guard_->failure() : detail::GuardedOutput::Failure::none;
        logger_.write(severity::warning, "handleRead: ", boost::current_exception_diagnostic_information());
        if (failure == detail::GuardedOutput::Failure::bodyLimit)
            finish(bhttp::error::body_limit);
        else if (failure == detail::GuardedOutput::Failure::io)
            finish(boost::system::errc::make_error_code(boost::system::errc::io_error));
        else
            finish(boost::system::errc::make_error_code(boost::system::errc::bad_address));
    }
}

// Stops the read timeout first, so a pause, a bandwidth wait or the body write is never cut short
// by it.
void HttpDownloaderImpl::readStep(const error_code& ec, std::size_t length)
{
    const Self self = shared_from_this();
    {
        boost::unique_lock<boost::recursive_mutex> lock(stateLock_);
        ++timeoutGeneration_;
        timeoutTimer_.cancel();
    }
    if (canceled())
        return finish(canceledCode());
    if (paused()) {
        if (!doEventNotify(HttpDownloaderEvent::Pause, {}))
            return finish({});
        // The lock is kept from starting the wait through checking paused_: Resume, which takes
        // the same lock, runs either before (and is caught by the check) or after (and its cancel
        // ends the wait).
        boost::unique_lock<boost::recursive_mutex> lock(stateLock_);
        startTimer(
            resumeTimer_, [self, ec, length](const error_code& timer) { self->handleResume(ec, length, timer); },
            std::chrono::nanoseconds::max());
        // Resumed while the Pause event ran: the wait ends at once.
        if (!paused_)
            resumeTimer_.cancel();
        return;
    }
    if (interruptOnHeaders_)
        return finish(asio::error::eof);
    // For HEAD, the first empty result ends the transfer; a code that isSslShortRead accepts
    // counts as a clean eof.
    if (method() == bhttp::verb::head && length == 0)
        return finish(isSslShortRead(ec) ? error_code(asio::error::eof) : ec);

    // need_buffer means the buffer was filled and the body goes on; an eof result still carries
    // its last bytes.
    if (ec == bhttp::error::need_buffer) {
        writeBody(length);
    } else if (ec == asio::error::eof) {
        writeBody(length);
        sink_->flush();
        // A cut or corrupt compressed body shows only when its decoder ends.
        if (decoder_)
            decoder_->close();
        return finish(ec);
    } else if (ec) {
        logger_.write(severity::warning, "handleRead: ", detail::codeText(ec), ":", ec.message());
        writeBody(length);   // what arrived before the break counts: a resumed download asks for the rest
        return finish(ec);
    }

    // A wait that runs out re-enters with no error and length 0, so the cancel and pause checks
    // run again before the next read.
    if (bandwidth_) {
        bandwidth_->notifyReceived(length);
        if (bandwidth_->exceedBandwidth()) {
            // A wait cut short by a close or a cancel ends the loop.
            startTimer(limiterTimer_, [self](const error_code& ec) { self->handleRead(ec, 0); },
                       milliseconds(settings_->limiterTimeout));
            return;
        }
    }
    // Checked after the write, so the count may overshoot. For example, with a limit of 1000 and
    // reads of 600, it stops with eof at 1200.
    if (interruptOnFinishRange_ > 0 && received_ >= interruptOnFinishRange_)
        return finish(asio::error::eof);

    // buffer_ is reused by every read, so each piece must be written before this read starts,
    // which the order above keeps.
    armTimeout(settings_->readTimeout);
    stream_->asyncReadSome(asio::buffer(buffer_),
                           [self](const error_code& ec, std::size_t n) { self->handleRead(ec, n); });
}

void HttpDownloaderImpl::writeBody(std::size_t length)
{
    // Counted before the write, so the count includes a piece whose write threw.
    received_ += static_cast<long long>(length);
    if (length > 0)
        sink_->write(length, buffer_.data());
}

// A stale generation means the timeout was re-armed or stopped after this wait expired. Closing
// the stream makes the pending operation return, and the finish that follows from it then finds no
// callback and only logs.
void HttpDownloaderImpl::handleTimeout(const error_code& ec, std::uint64_t generation)
{
    if (isTimerAborted(ec))
        return;
    {
        boost::unique_lock<boost::recursive_mutex> lock(stateLock_);
        // Re-armed or stopped after this wait had already expired.
        if (generation != timeoutGeneration_)
            return;
    }
    logger_.write(severity::debug, "handleTimeout ", detail::codeText(ec), ":", ec.message());
    if (canceled())
        return finish(canceledCode());
    error_code ignored;
    stream_->close(ignored);
    finish({ETIMEDOUT, boost::system::system_category()});
}

// After a normal finish, close() aborts this wait too, and with the flag unset nothing happens.
void HttpDownloaderImpl::handleCancel(const error_code& ec)
{
    logger_.write(severity::debug, "handleCancel ", detail::codeText(ec), ":", ec.message());
    if (canceled())
        finish(canceledCode());
}

// `readCode` and `length` are the read result held back by the pause and replayed here. `ec` is
// the timer's own code and is used only if the stream has been closed meanwhile. A false Download
// answer ends the transfer as success.
void HttpDownloaderImpl::handleResume(const error_code& readCode, std::size_t length, const error_code& ec)
{
    logger_.write(severity::debug, "handleResume ", detail::codeText(ec), ":", ec.message());
    if (canceled())
        return finish(canceledCode());
    if (!stream_->isOpen())
        return finish(ec);
    if (!doEventNotify(HttpDownloaderEvent::Download, {}))
        return finish({});
    handleRead(readCode, length);
}

// Called from the download stream's redirect hook, and false refuses the hop. The policy sees the
// raw target, while the log and the next request use the encoded one.
bool HttpDownloaderImpl::handleRedirect(const std::string& from, const std::string& to)
{
    const std::string encoded = FixUnicodeInUrl(to);
    logger_.write(severity::debug, "handleRedirect ", redact(from), " -> ", redact(encoded));
    if (!redirectAllowed(from, to)) {
        logger_.write(severity::warning, "redirect refused by its policy: ", redact(from), " -> ", redact(encoded));
        return false;
    }
    if (!doEventNotify(HttpDownloaderEvent::Redirect, {}))
        return false;
    // The redirect's own cookies count for the next hop already.
    HttpSessionProcessHeaders(session_, from, toHttpHeaders(stream_->headers()));
    rebuildRedirectHeaders(encoded);
    return true;
}

// A policy that throws refuses the redirect.
bool HttpDownloaderImpl::redirectAllowed(const std::string& from, const std::string& to) const
{
    try {
        return redirectPolicy_ ? redirectPolicy_(from, to) : keepsHttps(from, to);
    } catch (...) {
        logger_.write(severity::warning, "redirect policy failed: ", boost::current_exception_diagnostic_information());
        return false;
    }
}

void HttpDownloaderImpl::rebuildRedirectHeaders(const std::string& to)
{
    RequestOptions& options = stream_->options();
    const auto origin = originOf(url_);
    if (!origin || originOf(to) != origin)
        leftOrigin_ = true;
    if (leftOrigin_) {
        options.removeHeader("Authorization");
        options.removeHeader("X-CSRFtoken");
    }

    // One Cookie field per request: the caller's cookies while the chain
    // stays on the caller's origin, with the session's for the new URL over
    // them.
    HttpCookies cookies = leftOrigin_ ? HttpCookies() : ExtractHttpCookies(callerCookies_);
    options.removeHeader("Cookie");
    // The session's other headers are added as they are; its Cookie values are merged so that only
    // one Cookie field is sent.
    for (const auto& header : HttpSessionUpdateHeaders(session_, to, HttpHeaders())) {
        if (boost::algorithm::iequals(header.name, "Cookie"))
            cookies += ExtractHttpCookies(header.value);
        else
            options.addHeader(header.name, header.value);
    }
    if (!cookies.empty())
        options.addHeader("Cookie", UseHttpCookies(cookies));
}

// A missing callback (after finish) or a throwing one answers true, so the step goes on. The
// callback runs under eventLock_, a non-recursive mutex, so it must not lead back into
// doEventNotify or finish on the same thread.
bool HttpDownloaderImpl::doEventNotify(HttpDownloaderEvent::Event event, const error_code& ec)
{
    boost::unique_lock<boost::mutex> lock(eventLock_);
    if (!event_.callback) {
        logger_.write(severity::warning, "Try to call notification function after finish");
        return true;
    }
    try {
        return event_.callback(event, ec);
    } catch (...) {
        logger_.write(severity::warning, "doEventNotify: ", boost::current_exception_diagnostic_information());
        return true;
    }
}

// The callback is swapped out under the lock, so Finish is delivered at most once; later calls
// only log, then close again.
void HttpDownloaderImpl::finish(const error_code& ec)
{
    {
        boost::unique_lock<boost::mutex> lock(eventLock_);
        Callback callback;
        callback.swap(event_.callback);
        if (!callback) {
            logger_.write(severity::warning, "Try to call notification function after finish");
        } else {
            logger_.write(severity::debug, "finish ", detail::codeText(ec), ":", ec.message());
            try {
                callback(HttpDownloaderEvent::Finish, ec);
            } catch (...) {
                logger_.write(severity::warning, "doEventNotify: ", boost::current_exception_diagnostic_information());
            }
        }
    }
    close();
}

// The aborted timer handlers do nothing: handleTimeout ignores aborts, and handleCancel acts only
// when the cancel flag is set.
void HttpDownloaderImpl::close()
{
    boost::unique_lock<boost::recursive_mutex> lock(stateLock_);
    logger_.write(severity::debug, "close");
    error_code ignored;
    stream_->close(ignored);
    cancelTimers();
}

// Bumping the generation also drops a timeout handler that has already been queued.
void HttpDownloaderImpl::cancelTimers()
{
    boost::unique_lock<boost::recursive_mutex> lock(stateLock_);
    ++timeoutGeneration_;
    timeoutTimer_.cancel();
    resumeTimer_.cancel();
    limiterTimer_.cancel();
    cancelTimer_.cancel();
    retryTimer_.cancel();
}

// Only sets the flag. The read already in flight completes, and readStep parks on the next step.
void HttpDownloaderImpl::Pause()
{
    boost::unique_lock<boost::recursive_mutex> lock(stateLock_);
    logger_.write(severity::info, "pause");
    paused_ = true;
}

// Cancelling the resume wait runs handleResume. A Resume before readStep parks just clears the
// flag, so no wait starts.
void HttpDownloaderImpl::Resume()
{
    boost::unique_lock<boost::recursive_mutex> lock(stateLock_);
    if (!paused_)
        return;
    logger_.write(severity::info, "resume");
    paused_ = false;
    resumeTimer_.cancel();
}

// Cancelling the timers ends the cancel wait, and handleCancel, seeing the flag, finishes with the
// canceled code.
void HttpDownloaderImpl::Cancel()
{
    {
        boost::unique_lock<boost::recursive_mutex> lock(stateLock_);
        logger_.write(severity::info, "cancel");
        canceled_ = true;
        cancelTimers();
    }
    // The stream object belongs to the I/O thread (a redirect replaces it
    // there), so its close goes there too.
    asio::post(io_, [weak = weak_from_this()] {
        // A transfer already destroyed leaves nothing to close.
        if (const auto self = weak.lock()) {
            error_code ignored;
            self->stream_->close(ignored);
        }
    });
}

bool HttpDownloaderImpl::canceled() const
{
    boost::unique_lock<boost::recursive_mutex> lock(stateLock_);
    return canceled_;
}

bool HttpDownloaderImpl::paused() const
{
    boost::unique_lock<boost::recursive_mutex> lock(stateLock_);
    return paused_;
}

// One "name: value\n" line per field, in order, for example "Content-Length: 42\n".
std::string HttpDownloaderImpl::GetHeaders() const
{
    std::string text;
    for (const auto& field : stream_->headers())
        text.append(field.name_string()).append(": ").append(field.value()).append("\n");
    return text;
}

std::vector<std::pair<std::string, std::string>> HttpDownloaderImpl::GetParsedHeaders() const
{
    std::vector<std::pair<std::string, std::string>> headers;
    for (const auto& field : stream_->headers())
        headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    return headers;
}

HttpHeaders HttpDownloaderImpl::GetResponseHeaders() const
{
    return toHttpHeaders(stream_->headers());
}

// Cookies are applied to the common headers first, the session then updates them for `url`, and
// `headers` is applied last.
HttpHeaders composePageHeaders(const HttpHeaders& common, const HttpCookies& cookies,
                               const boost::shared_ptr<HttpSessionEmulator>& session, const std::string& url,
                               const HttpHeaders& headers)
{
    HttpHeaders composed = HttpSessionUpdateHeaders(session, url, ApplyCookies(common, cookies));
    ApplyHeaders(composed, headers);
    return composed;
}

// The download stream's tag, which is not the logger tag and stays null until its first open.
const void* HttpDownloaderImpl::tag() const
{
    return stream_->tag();
}

} // namespace orvane::http
