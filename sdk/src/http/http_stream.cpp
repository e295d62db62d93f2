// HttpStream and HttpSStream, with their open (connect, TLS handshake,
// header exchange) and their asynchronous close.

#include "http/http_stream.h"

#include "http/tls_sessions.h"

#include "orvane/http/http_log.h"
#include "orvane/make_shared_helper.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/make_shared.hpp>

namespace orvane::http::detail {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using boost::system::error_code;
using tcp = asio::ip::tcp;

// Each Operation holds this record as a type-erased std::shared_ptr<void>, so the socket stays
// alive while a handler is pending even after the HttpStream itself is released.
struct HttpStream::Transport {
    explicit Transport(asio::io_context& io) : socket(io) {}
    tcp::socket socket;
};

struct HttpSStream::Transport {
    // The context is declared before the stream, so it is built first and the stream is
    // constructed against a context already set up; swapping the two fields would hand the stream
    // an unconstructed context.
    explicit Transport(asio::io_context& io) : context(makeContext()), stream(io, context) {}

    static ssl::context makeContext()
    {
        ssl::context context(ssl::context::tlsv12);
        context.set_options(ssl::context::default_workarounds);
        context.set_verify_mode(ssl::verify_peer);
        context.set_default_verify_paths();
        // With SSL_MODE_AUTO_RETRY, OpenSSL retries internally when a non-application record
        // arrives, instead of returning to the caller asking it to read again.
        SSL_CTX_set_mode(context.native_handle(), SSL_MODE_AUTO_RETRY);
        return context;
    }

    ssl::context context;
    TlsStream stream;
};

namespace {

template <bool SingleThread>
void logFailure(const logger_t<SingleThread>& log, const char* what, const error_code& ec)
{
    // codeText gives the error's category name and number, joined by a colon; the message follows
    // it.
    log.write(severity::debug, what, " finished with ec = ", codeText(ec), ", ", ec.message());
}

// Cancel, shut down both ways, close; only the close's result counts.
template <bool SingleThread>
void closeSocket(tcp::socket& socket, error_code& ec, const logger_t<SingleThread>& log)
{
    error_code step;
    // A socket that is already closed is not cancelled, and bad_descriptor is only logged;
    // shutdown and close still run and log their own failures, and `ec` is left holding the
    // close's result alone.
    if (!socket.is_open())
        step = asio::error::bad_descriptor;
    else
        socket.cancel(step);
    if (step)
        logFailure(log, "socket::cancel", step);
    socket.shutdown(tcp::socket::shutdown_both, step);
    if (step)
        logFailure(log, "socket::shutdown", step);
    socket.close(ec);
    if (ec)
        logFailure(log, "socket::close", ec);
}

// The state both operations below keep: the connection (weakly), its
// socket and TLS stream (alive through `transport`) and the handler.
class Operation {
protected:
    // The owner is held weakly, so a pending operation never keeps the connection alive;
    // `transport` keeps the socket and TLS stream that `socket` and `tls` refer to valid.
    Operation(const boost::shared_ptr<HttpBase>& owner, tcp::socket& socket, TlsStream* tls,
              std::shared_ptr<void> transport, OpenHandler handler, const char* className)
        : owner_(owner), socket_(socket), tls_(tls), transport_(std::move(transport)), handler_(std::move(handler)),
          log_(log::channel, className, logTag(owner.get()))
    {
        log_.write(severity::trace, "starting coro");
    }

    // Each step calls this first, before it touches the connection; the steps below either test
    // the returned pointer or the code before they use it.
    boost::shared_ptr<HttpBase> resume(Lock& lock, error_code& ec) { return resumeWith(owner_, lock, ec); }

    void complete(Lock& lock, error_code ec)
    {
        // The lock is released before the handler runs, so a handler that calls back into the
        // connection, whose methods take the same mutex, does not wait on it. The handler is moved
        // out first, so whatever it captured is released when it returns, while the operation may
        // live on.
        if (lock.owns_lock())
            lock.unlock();
        auto handler = std::move(handler_);
        handler(ec);
    }

    boost::weak_ptr<HttpBase> owner_;
    tcp::socket& socket_;
    TlsStream* tls_;
    std::shared_ptr<void> transport_;
    OpenHandler handler_;
    logger_t<false> log_;
};

// Steps: connect, then a TLS handshake (TLS stream on a transparent connection only), then the
// request and its response header, then finish. Each async callback captures shared_from_this(),
// and that is what keeps the operation alive between steps.
class OpenOperation : public Operation, public std::enable_shared_from_this<OpenOperation> {
public:
    OpenOperation(const boost::shared_ptr<HttpBase>& owner, tcp::socket& socket, TlsStream* tls,
                  std::shared_ptr<void> transport, std::string host, std::string service, std::string target,
                  OpenHandler handler)
        : Operation(owner, socket, tls, std::move(transport), std::move(handler), tls ? "HttpSOpen" : "HttpOpen"),
          host_(std::move(host)), service_(std::move(service)), target_(std::move(target))
    {
    }

    void start(Lock& lock, HttpBase& owner)
    {
        log_.write(severity::trace, tls_ ? "connecting to " : "connection to ", service_, "@", host_);
        // asyncConnect may release the lock itself, so start unlocks only if the lock is still
        // held; either way the caller's lock is released when start returns.
        owner.asyncConnect(lock, tls_ != nullptr, socket_, transport_, host_, service_,
                           [self = shared_from_this()](error_code ec) { self->connected(ec); });
        if (lock.owns_lock())
            lock.unlock();
    }

private:
    void connected(error_code ec)
    {
        Lock lock;
        auto owner = resume(lock, ec);
        if (ec)
            return finish(lock, ec);
        log_.write(severity::trace, owner->transparent ? "transparent" : "opaque", " connection");
        // The handshake is skipped for a plain stream, and also for a TLS stream on a
        // non-transparent connection, which talks plain HTTP over the raw socket; with no
        // original_url option the target is "/".
        if (!tls_ || !owner->transparent) {
            // To an HTTP proxy the request carries the whole URL.
            const std::string url = owner->transparent ? target_
                                                       : owner->options().get<std::string>(option::original_url, "/");
            return readHeaders(lock, *owner, socket_, url);
        }
        // If the verify callback cannot be installed, the open ends with that error before any
        // handshake.
        tls_->set_verify_callback(ssl::host_name_verification(host_), ec);
        if (ec)
            return finish(lock, ec);
        error_code notAnAddress;
        asio::ip::make_address(host_, notAnAddress);
        if (notAnAddress)
            SSL_set_tlsext_host_name(tls_->native_handle(), host_.c_str());
        // Keyed by host_ and service_, and paired with keep after a successful handshake and
        // forget after a failed one.
        tls_sessions::offer(tls_->native_handle(), host_, service_);
        log_.write(severity::trace, "making handshake");
        tls_->async_handshake(ssl::stream_base::client,
                              [self = shared_from_this()](error_code ec) { self->handshaken(ec); });
    }

    void handshaken(error_code ec)
    {
        Lock lock;
        auto owner = resume(lock, ec);
        // A peer that closes (with close_notify or without) in place of its
        // handshake answer: the open ends as on a plain peer's close before
        // the status line, never as an end of file that reads as a body's end.
        if (ec == asio::error::eof || ec == ssl::error::stream_truncated)
            ec = boost::beast::http::error::end_of_stream;
        // A failed handshake drops the host/service entry before the open ends.
        if (ec) {
            tls_sessions::forget(host_, service_);
            return finish(lock, ec);
        }
        // SSL_session_reused reports whether the handshake resumed an earlier session; the result
        // is only logged.
        if (SSL_session_reused(tls_->native_handle()))
            log_.write(severity::trace, "session resumed");
        tls_sessions::keep(tls_->native_handle(), host_, service_);
        // After the handshake the request goes over the TLS stream with target_, never in the
        // proxy's whole-URL form.
        readHeaders(lock, *owner, *tls_, target_);
    }

    template <typename Stream>
    void readHeaders(Lock& lock, HttpBase& owner, Stream& stream, const std::string& url)
    {
        log_.write(severity::trace, "reading headers, url = ", url);
        owner.asyncReadHeaders(lock, stream, url, [self = shared_from_this()](error_code ec) {
            // The read's completion runs without the connection mutex; a default Lock owns
            // nothing, so complete() skips its unlock.
            Lock none;
            self->finish(none, ec);
        });
        if (lock.owns_lock())
            lock.unlock();
    }

    void finish(Lock& lock, error_code ec)
    {
        if (ec)
            log_.write(severity::warning, "coro finished with ec = ", codeText(ec), ", ", ec.message(), ", host = ", host_,
                       ", service = ", service_, ", target = ", target_);
        // The warning names host, service and target; complete then releases the lock and calls
        // the handler once.
        complete(lock, ec);
    }

    std::string host_;
    std::string service_;
    std::string target_;
};

// Steps: stop connecting; if the socket is already closed, report success; on a transparent TLS
// stream, send close_notify; then shut down sending, wait until the socket is readable, discard
// what is waiting, shut down receiving and close.
class CloseOperation : public Operation, public std::enable_shared_from_this<CloseOperation> {
public:
    CloseOperation(const boost::shared_ptr<HttpBase>& owner, tcp::socket& socket, TlsStream* tls,
                   std::shared_ptr<void> transport, OpenHandler handler)
        : Operation(owner, socket, tls, std::move(transport), std::move(handler), tls ? "HttpSClose" : "HttpClose")
    {
    }

    void start(Lock& lock, HttpBase& owner)
    {
        // Stops a connect or resolve that is still running before the socket is touched, under the
        // same lock.
        owner.stopConnecting(lock);
        // A socket that is already closed counts as closed successfully; the code is posted, so
        // the handler never runs inside asyncClose.
        if (!socket_.is_open()) {
            lock.unlock();
            return postCode(socket_.get_executor(), std::move(handler_), {});
        }
        // Only a transparent connection ever did the handshake on this stream, so only it has a
        // TLS session to close.
        if (tls_ && owner.transparent) {
            tls_->async_shutdown([self = shared_from_this()](error_code ec) { self->tlsShutDown(ec); });
            lock.unlock();
            return;
        }
        shutDown(lock);
    }

private:
    void tlsShutDown(error_code ec)
    {
        Lock lock;
        auto owner = resume(lock, ec);
        if (!owner)
            return finish(lock, ec);
        // stream_truncated, a peer that closed without its own close_notify, is neither logged nor
        // an obstacle. connection_reset skips the half-close because the peer is gone; other
        // errors are logged and the TCP shutdown goes on.
        if (ec && ec != ssl::error::stream_truncated) {
            logFailure(log_, "ssl::async_shutdown", ec);
            if (ec == asio::error::connection_reset)
                return closeNow(lock);
        }
        shutDown(lock);
    }

    void shutDown(Lock& lock)
    {
        error_code ec;
        // Half-closing the send side lets the peer see end of stream; the wait then gives it time
        // to answer with its own close or with data before the socket closes.
        socket_.shutdown(tcp::socket::shutdown_send, ec);
        if (ec)
            logFailure(log_, "socket::shutdown.send", ec);
        socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](error_code ec) { self->readable(ec); });
        if (lock.owns_lock())
            lock.unlock();
    }

    void readable(error_code ec)
    {
        Lock lock;
        auto owner = resume(lock, ec);
        if (!owner)
            return finish(lock, ec);
        if (ec) {
            logFailure(log_, "socket::async_wait", ec);
            return closeNow(lock);
        }
        error_code step;
        // available() reports the bytes already received; when there are none, no cancel is
        // needed.
        if (const std::size_t waiting = socket_.available(step); waiting > 0) {
            // Nobody will read them: the answer was already complete.
            log_.write(severity::debug, "socket::read_buffer length = ", waiting);
            socket_.cancel(step);
            if (step)
                logFailure(log_, "socket::cancel", step);
        }
        // Shutting down receiving discards the waiting bytes; a failure here is only logged and
        // the close still runs.
        socket_.shutdown(tcp::socket::shutdown_receive, step);
        if (step)
            logFailure(log_, "socket::shutdown.receive", step);
        closeNow(lock);
    }

    void closeNow(Lock& lock)
    {
        error_code ec;
        // The close's code is the one the handler receives; errors from earlier steps were only
        // logged.
        socket_.close(ec);
        finish(lock, ec);
    }

    void finish(Lock& lock, error_code ec)
    {
        if (ec)
            log_.write(severity::warning, "coro finished with ec = ", codeText(ec), ", ", ec.message());
        complete(lock, ec);
    }
};

// The open's start, shared by both connection kinds.
void startOpen(HttpBase& connection, const boost::shared_ptr<HttpBase>& owner, tcp::socket& socket, TlsStream* tls,
               std::shared_ptr<void> transport, std::string&& host, std::string&& service, std::string&& target,
               OpenHandler handler)
{
    // The lock is taken before the is_open check, so the check and the start of the operation
    // cannot interleave with another call on the same connection.
    Lock lock(connection.mutex);
    // A null owner means the connection was not built by make (self_ empty), which posts
    // bad_descriptor; an open socket means a second open, which posts already_open.
    if (!owner || socket.is_open()) {
        logger_t<false>(log::channel, tls ? "HttpSOpen" : "HttpOpen", logTag(&connection))
            .write(severity::warning, "bad owner or stream was already opened, host = ", host, ", service = ", service,
                   ", target = ", target);
        return postCode(socket.get_executor(), std::move(handler),
                    owner ? error_code(asio::error::already_open) : error_code(asio::error::bad_descriptor));
    }
    // This temporary is dropped when start returns; from then on, the pending callbacks hold the
    // only references.
    std::make_shared<OpenOperation>(owner, socket, tls, std::move(transport), std::move(host), std::move(service),
                                    std::move(target), std::move(handler))
        ->start(lock, connection);
}

void startClose(HttpBase& connection, const boost::shared_ptr<HttpBase>& owner, tcp::socket& socket, TlsStream* tls,
                std::shared_ptr<void> transport, OpenHandler handler)
{
    // A null owner is rejected before locking; unlike an open, a close on an open socket is the
    // normal case.
    if (!owner)
        return postCode(socket.get_executor(), std::move(handler), asio::error::bad_descriptor);
    Lock lock(connection.mutex);
    std::make_shared<CloseOperation>(owner, socket, tls, std::move(transport), std::move(handler))->start(lock, connection);
}

} // namespace

// ---- HttpStream

boost::shared_ptr<HttpStream> HttpStream::make(asio::io_context& io, const RequestOptionTree& options, const void* tag)
{
    auto made = boost::make_shared<MakeSharedHelper<HttpStream>>(io, options, tag);
    // self_ is set only here; a stream constructed directly keeps self_ empty, so trackingPtr()
    // returns null and asyncOpen posts bad_descriptor.
    made->self_ = made;
    return made;
}

HttpStream::HttpStream(asio::io_context& io, const RequestOptionTree& options, const void* tag)
    : HttpBase(options, tag), transport_(std::make_shared<Transport>(io)), log_(log::channel, "HttpStream", tag)
{
    log_.write(severity::trace, "new stream");
}

HttpStream::~HttpStream()
{
    // An open socket is closed at once with the synchronous sequence; the resulting code is only
    // logged.
    Lock lock(mutex);
    const bool open = transport_->socket.is_open();
    log_.write(severity::trace, "destroying ", open ? "active" : "closed", " stream");
    if (open) {
        error_code ec;
        closeSocket(transport_->socket, ec, log_);
    }
}

bool HttpStream::isOpen() const
{
    Lock lock(mutex);
    return transport_->socket.is_open();
}

void HttpStream::close(error_code& ec)
{
    Lock lock(mutex);
    // Same order as the async close: pending connect work is stopped before closeSocket runs, both
    // under the mutex.
    stopConnecting(lock);
    closeSocket(transport_->socket, ec, log_);
}

void HttpStream::asyncClose(OpenHandler handler)
{
    // A null TLS pointer sends both operations down the TCP-only path; transport_ is shared, so
    // the socket outlives this object while the close runs.
    startClose(*this, trackingPtr(), transport_->socket, nullptr, transport_, std::move(handler));
}

void HttpStream::asyncOpen(std::string&& host, std::string&& service, std::string&& target, OpenHandler handler)
{
    startOpen(*this, trackingPtr(), transport_->socket, nullptr, transport_, std::move(host), std::move(service),
              std::move(target), std::move(handler));
}

void HttpStream::asyncReadSome(asio::mutable_buffer buffer, ReadHandler handler)
{
    Lock lock(mutex);
    HttpBase::asyncReadSome(lock, transport_->socket, buffer, std::move(handler));
}

// ---- HttpSStream

boost::shared_ptr<HttpSStream> HttpSStream::make(asio::io_context& io, const RequestOptionTree& options, const void* tag)
{
    auto made = boost::make_shared<MakeSharedHelper<HttpSStream>>(io, options, tag);
    made->self_ = made;
    return made;
}

HttpSStream::HttpSStream(asio::io_context& io, const RequestOptionTree& options, const void* tag)
    : HttpBase(options, tag), transport_(std::make_shared<Transport>(io)), log_(log::channel, "HttpSStream", tag)
{
    log_.write(severity::trace, "new stream");
}

HttpSStream::~HttpSStream()
{
    Lock lock(mutex);
    // The destructor closes the TCP layer directly, with no TLS close_notify.
    tcp::socket& socket = transport_->stream.next_layer();
    const bool open = socket.is_open();
    log_.write(severity::trace, "destroying ", open ? "active" : "closed", " stream");
    if (open) {
        error_code ec;
        closeSocket(socket, ec, log_);
    }
}

bool HttpSStream::isOpen() const
{
    Lock lock(mutex);
    return transport_->stream.next_layer().is_open();
}

void HttpSStream::close(error_code& ec)
{
    Lock lock(mutex);
    stopConnecting(lock);
    // Unlike asyncClose, this never sends close_notify, even on a transparent connection.
    closeSocket(transport_->stream.next_layer(), ec, log_);
}

void HttpSStream::asyncClose(OpenHandler handler)
{
    // Passing the TLS stream is what marks this as a TLS close; whether it is used depends on
    // `transparent`.
    startClose(*this, trackingPtr(), transport_->stream.next_layer(), &transport_->stream, transport_,
               std::move(handler));
}

void HttpSStream::asyncOpen(std::string&& host, std::string&& service, std::string&& target, OpenHandler handler)
{
    startOpen(*this, trackingPtr(), transport_->stream.next_layer(), &transport_->stream, transport_, std::move(host),
              std::move(service), std::move(target), std::move(handler));
}

void HttpSStream::asyncReadSome(asio::mutable_buffer buffer, ReadHandler handler)
{
    Lock lock(mutex);
    // The body is read through the same layer that carried the header: TLS when transparent, the
    // raw socket otherwise.
    if (transparent)
        HttpBase::asyncReadSome(lock, transport_->stream, buffer, std::move(handler));
    else
        HttpBase::asyncReadSome(lock, transport_->stream.next_layer(), buffer, std::move(handler));
}

} // namespace orvane::http::detail
