// The exchange on a connection: ReadHeaders (build and write the request,
// read the response header) and ReadBody (body bytes straight into the
// caller's buffer), for the plain socket and the TLS stream.

#include "http/http_base.h"
#include "http/redacted.h"

#include "orvane/http/http_log.h"

#include <boost/asio/post.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/write.hpp>

#include <cstdint>
#include <limits>
#include <memory>

namespace orvane::http::detail {

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using boost::system::error_code;
using tcp = asio::ip::tcp;
using TlsStream = asio::ssl::stream<tcp::socket>;
using Request = bhttp::request<bhttp::span_body<char>>;
using HeaderParser = bhttp::response_parser<bhttp::empty_body>;

namespace {

// The Host field: brackets around an IPv6 literal, the port when it is not
// the scheme's own.
std::string hostField(const RequestOptionTree& options, const std::string& host)
{
    // A host that contains a colon is taken as an IPv6 literal and bracketed, so "::1" becomes
    // "[::1]". A name or IPv4 address passes unchanged.
    std::string field = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    const std::string service = options.get<std::string>(option::service, "");
    const std::string scheme = options.get<std::string>(option::scheme, "");
    // Only an all-digit service is appended, so a named service such as "https" never reaches the
    // field. The scheme is compared without regard to case. With scheme "http", service "8080"
    // gives "host:8080", and service "80" gives just "host".
    const bool numeric = !service.empty() && service.find_first_not_of("0123456789") == std::string::npos;
    const bool schemePort = (boost::iequals(scheme, "http") && service == "80") ||
                            (boost::iequals(scheme, "https") && service == "443");
    if (numeric && !schemePort)
        field += ":" + service;
    return field;
}

// The request for `target` from the options. Throws std::invalid_argument
// for a TRACE request with a body.
void makeRequest(Request& request, const std::string& target, RequestOptionTree& options, bool addProxyAuthorization)
{
    // The method is stored as an int and cast to the verb enum, with GET when it is absent. The
    // version defaults to 11, Beast's encoding of HTTP/1.1.
    const auto method = options.get_optional<int>(option::method);
    request.method(method ? static_cast<bhttp::verb>(*method) : bhttp::verb::get);
    // An empty target becomes "/", because a request line needs a path.
    request.target(target.empty() ? "/" : target);
    request.version(options.get_optional<unsigned>(option::version).value_or(11));
    if (const auto keepAlive = options.get_optional<bool>(option::keep_alive))
        request.keep_alive(*keepAlive);
    if (const auto host = options.get_optional<std::string>(option::host))
        request.set(bhttp::field::host, hostField(options, *host));
    // Each entry is inserted, not set, so a name given twice, or one already set above such as
    // Host, appears twice on the wire.
    if (const auto additional = options.get_child_optional(option::additional))
        for (const auto& field : *additional)
            request.insert(field.first, field.second.data());
    // Proxy-Authorization is added only when the caller asks for it and the proxy subtree has a
    // "user". A missing password counts as empty.
    if (addProxyAuthorization) {
        const auto proxy = options.get_child_optional(option::proxy);
        if (proxy && proxy->get_child_optional("user"))
            request.set(bhttp::field::proxy_authorization,
                        authorization::createBasicToken(proxy->get<std::string>("user"),
                                                        proxy->get<std::string>("password", "")));
    }
    // Accept and Accept-Encoding get defaults only when the additional fields did not supply them,
    // so the caller's values win.
    if (request.find(bhttp::field::accept) == request.end())
        request.set(bhttp::field::accept, "*/*");
    if (request.find(bhttp::field::accept_encoding) == request.end())
        request.set(bhttp::field::accept_encoding, "gzip, deflate");
    // span_body keeps a pointer and a size, not a copy. The string in owner_'s options must
    // therefore stay unchanged until the write completes, and owner_ is held by ReadHeaders
    // meanwhile.
    if (auto content = options.get_child_optional(option::content))
        request.body() = boost::span<char>(content->data().data(), content->data().size());
    // prepare_payload sets the length fields from the span's size. It is also the call that throws
    // for a TRACE request with a body.
    request.prepare_payload();
}

// Applied to every fresh parser, the ones made after interim responses included, so each header
// gets the same bound. The body limit is lifted so that the parser's default limit does not reject
// a long body later.
void setLimits(HeaderParser& parser)
{
    parser.header_limit(maxHeaderBytes);
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
}

// One request/response header exchange. Each async step captures shared_from_this, which keeps the
// object alive until finish hands the code to the handler.
template <typename Stream>
class ReadHeaders : public std::enable_shared_from_this<ReadHeaders<Stream>> {
public:
    ReadHeaders(boost::shared_ptr<HttpBase> owner, Stream& stream, std::string target, OpenHandler handler)
        : owner_(std::move(owner)), stream_(stream), target_(std::move(target)), handler_(std::move(handler)),
          parser_(std::make_unique<HeaderParser>()), log_(log::channel, "ReadHeaders", logTag(owner_.get()))
    {
        log_.write(severity::trace, "starting coro");
    }

    // The caller holds owner_->mutex on entry. On both paths below it is released before start
    // returns: after the failure is posted, or after the write is started.
    void start(Lock& lock)
    {
        setLimits(*parser_);
        if (const error_code failed = buildRequest()) {
            // Nothing goes on the wire; the transfer ends with the code.
            lock.unlock();
            // Posted rather than called inline, so the handler never runs inside the caller's own
            // call to start. The handler then runs with a Lock that owns nothing.
            asio::post(stream_.get_executor(), [self = this->shared_from_this(), failed] {
                Lock none;
                self->finish(none, failed);
            });
            return;
        }
        log_.write(severity::trace, "emitting request:\n", redacted(request_.base()));
        bhttp::async_write(stream_, request_, [self = this->shared_from_this()](error_code ec, std::size_t) {
            self->written(ec);
        });
        lock.unlock();
    }

private:
    // Whatever building throws becomes a code: a TRACE request with a body
    // is EINVAL, a field too long for the header (cookies add up) EMSGSIZE.
    error_code buildRequest()
    {
        using boost::system::errc::make_error_code;
        try {
            // Proxy credentials are added only when the owner is not transparent.
            makeRequest(request_, target_, owner_->options_, !owner_->transparent);
            return {};
        } catch (const std::length_error& e) {
            log_.write(severity::warning, "request not built: ", e.what());
            return make_error_code(boost::system::errc::message_size);
        } catch (const std::bad_alloc&) {
            return make_error_code(boost::system::errc::not_enough_memory);
        } catch (const std::exception& e) {
            log_.write(severity::warning, "request not built: ", e.what());
            return make_error_code(boost::system::errc::invalid_argument);
        }
    }

    void written(error_code ec)
    {
        Lock lock(owner_->mutex);
        if (ec)
            return finish(lock, ec);
        // Whatever the shared buffer still held is dropped, so the parser sees only bytes read
        // after this request went out.
        owner_->buffer.consume(owner_->buffer.size());
        readHeader(lock);
    }

    // Reads and parses what arrives until the header is complete, counting
    // the header's bytes: the fields are parsed as they come, so the count,
    // not the buffer, bounds the header.
    void readHeader(Lock&)
    {
        // With eager off, the parser stops once the header is complete. Body bytes that arrived in
        // the same read stay in owner_->buffer for ReadBody.
        parser_->eager(false);
        bhttp::async_read_some(stream_, owner_->buffer, *parser_,
                               [self = this->shared_from_this()](error_code ec, std::size_t n) { self->read(ec, n); });
    }

    void read(error_code ec, std::size_t parsed)
    {
        Lock lock(owner_->mutex);
        // `parsed` is the number of bytes the parser consumed in this read, so headerBytes_ counts
        // header bytes, not bytes received.
        headerBytes_ += parsed;
        // A TLS peer that closes without close_notify before the header is
        // whole: what a plain peer's close is here, not a short read that
        // could pass for the end of a body.
        if (ec == asio::ssl::error::stream_truncated)
            ec = parser_->got_some() ? bhttp::error::partial_message : bhttp::error::end_of_stream;
        // Three ways to overflow: Beast's own header limit, a count already past the bound, or a
        // count at the bound with the header still unfinished, where any further byte would pass
        // it. A header that is complete at exactly maxHeaderBytes still succeeds.
        if (ec == bhttp::error::header_limit || (!ec && headerBytes_ > maxHeaderBytes) ||
            (!ec && !parser_->is_header_done() && headerBytes_ >= maxHeaderBytes))
            ec = bhttp::error::buffer_overflow;
        if (ec)
            return finish(lock, ec);
        if (!parser_->is_header_done())
            return readHeader(lock);
        const unsigned status = parser_->get().result_int();
        // 101 Switching Protocols is final even though it is 1xx. A fresh parser and a zeroed
        // count give the next header its own full bound.
        if (status / 100 == 1 && status != 101) {
            // An interim response: the final one follows on the same stream.
            log_.write(severity::trace, "skipping interim response ", status);
            parser_ = std::make_unique<HeaderParser>();
            setLimits(*parser_);
            headerBytes_ = 0;
            return readHeader(lock);
        }
        log_.write(severity::trace, "got response:\n", redacted(parser_->get().base()));
        // The owner's parser is replaced, not assigned, and takes over the parsed header through a
        // converting move. The lifted body limit lets ReadBody read a body of any length.
        owner_->parser.reset();
        owner_->parser.emplace(std::move(*parser_));
        owner_->parser->body_limit(std::numeric_limits<std::uint64_t>::max());
        finish(lock, {});
    }

    // The lock is released before the handler runs, since the handler may lock owner_->mutex
    // again. The handler is moved to a local first, so handler_ is empty during the call.
    void finish(Lock& lock, error_code ec)
    {
        if (ec)
            log_.write(severity::warning, "coro finished with ec = ", codeText(ec), ", ", ec.message(),
                       ", target = ", target_);
        if (lock.owns_lock())
            lock.unlock();
        auto handler = std::move(handler_);
        handler(ec);
    }

    boost::shared_ptr<HttpBase> owner_;
    // A reference: the stream must outlive the whole operation.
    Stream& stream_;
    std::string target_;
    OpenHandler handler_;
    std::unique_ptr<HeaderParser> parser_;
    // Reset to zero for each interim response, so it counts only the current header.
    std::size_t headerBytes_ = 0;
    Request request_;
    logger_t<false> log_;
};

// One read of body bytes into the caller's buffer. Each call fills at most buffer_.size() bytes
// and reports how many arrived.
template <typename Stream>
class ReadBody : public std::enable_shared_from_this<ReadBody<Stream>> {
public:
    ReadBody(boost::shared_ptr<HttpBase> owner, Stream& stream, asio::mutable_buffer buffer, ReadHandler handler)
        : owner_(std::move(owner)), stream_(stream), buffer_(buffer), handler_(std::move(handler)),
          log_(log::channel, "ReadCoro", logTag(owner_.get()))
    {
    }

    // Early results are posted with zero bytes: no owner gives bad_descriptor, no parsed header
    // gives not_connected, and a finished body gives eof. Only the path through step releases the
    // lock.
    void start(Lock& lock)
    {
        error_code early;
        if (!owner_)
            early = asio::error::bad_descriptor;
        else if (!owner_->parser)
            early = asio::error::not_connected;
        else if (owner_->parser->is_done())
            early = asio::error::eof;
        if (early) {
            asio::post(stream_.get_executor(), [handler = std::move(handler_), early] { handler(early, 0); });
            return;
        }
        step(lock);
    }

private:
    void step(Lock& lock)
    {
        ResponseParser& parser = *owner_->parser;
        if (parser.is_done())
            return finish(lock, {});
        // The parser writes through data and shrinks size as it fills the buffer. Setting more to
        // true tells it this buffer is not the last.
        parser.get().body().data = buffer_.data();
        parser.get().body().size = buffer_.size();
        parser.get().body().more = true;
        // Eager parsing lets one async_read fill as much of the buffer as the bytes allow, instead
        // of stopping after each piece.
        parser.eager(true);
        // The 16 KiB bound guards the header only. An emptied flat_buffer
        // keeps the capacity of its first receive (512 bytes) and every
        // receive asks for that much; reserved, each takes up to 64 KiB.
        owner_->buffer.max_size(bodyReadBytes);
        owner_->buffer.reserve(bodyReadBytes);
        // The read ends with need_buffer once the caller's buffer is full, or with no error once
        // the message is done.
        bhttp::async_read(stream_, owner_->buffer, parser,
                          [self = this->shared_from_this()](error_code ec, std::size_t) { self->read(ec); });
        lock.unlock();
    }

    void read(error_code ec)
    {
        Lock lock(owner_->mutex);
        if (!owner_->parser)
            return finish(lock, asio::error::not_connected);
        ResponseParser& parser = *owner_->parser;
        // Bytes written are the buffer's size minus the space left. A 4096-byte buffer with 1000
        // left gives 3096 added to transferred_.
        transferred_ += buffer_.size() - parser.get().body().size;
        // Cleared so that the parser keeps no pointer into the caller's buffer after this call
        // returns.
        parser.get().body().data = nullptr;
        parser.get().body().size = 0;
        // need_buffer means the caller's buffer filled up. It is a normal partial result and goes
        // to the handler unchanged.
        if (ec == bhttp::error::need_buffer || !ec)
            return finish(lock, ec);
        if (ec == asio::ssl::error::stream_truncated && parser.need_eof()) {
            // A TLS peer that closes without close_notify ends a body that
            // only the close delimits: the normal end.
            error_code ignored;
            parser.put_eof(ignored);
            return finish(lock, {});
        }
        // Beast HTTP parse errors and cancellation pass as they are. Any other code, asio's end of
        // file or a reset included, becomes partial_message, because the body stopped before its
        // end.
        if (ec.category() != bhttp::make_error_code(bhttp::error::need_buffer).category() && ec != asio::error::operation_aborted)
            ec = bhttp::error::partial_message;
        finish(lock, ec);
    }

    void finish(Lock& lock, error_code ec)
    {
        if (ec && ec != bhttp::error::need_buffer)
            log_.write(severity::warning, "coro finished with ec = ", codeText(ec), ", ", ec.message());
        // A completed body is always reported as eof, so the final bytes and the end arrive
        // together, even when the buffer filled at the same moment.
        if (owner_->parser && owner_->parser->is_done())
            ec = asio::error::eof;
        if (lock.owns_lock())
            lock.unlock();
        auto handler = std::move(handler_);
        // transferred_ can be nonzero together with an error code.
        handler(ec, transferred_);
    }

    boost::shared_ptr<HttpBase> owner_;
    Stream& stream_;
    asio::mutable_buffer buffer_;
    ReadHandler handler_;
    std::size_t transferred_ = 0;
    logger_t<false> log_;
};

} // namespace

template <typename Stream>
void HttpBase::asyncReadHeaders(Lock& lock, Stream& stream, const std::string& target, OpenHandler handler)
{
    // An empty tracking pointer means the owner is gone. The handler gets bad_descriptor on the
    // stream's executor without anything being sent.
    auto owner = trackingPtr();
    if (!owner) {
        logger_t<false>(log::channel, "ReadHeaders", logTag(this))
            .write(severity::warning, "bad owner, target = ", target);
        asio::post(stream.get_executor(), [handler = std::move(handler)] { handler(asio::error::bad_descriptor); });
        return;
    }
    std::make_shared<ReadHeaders<Stream>>(std::move(owner), stream, target, std::move(handler))->start(lock);
}

template <typename Stream>
void HttpBase::asyncReadSome(Lock& lock, Stream& stream, asio::mutable_buffer buffer, ReadHandler handler)
{
    // No owner check here: ReadBody::start turns an empty owner into bad_descriptor.
    std::make_shared<ReadBody<Stream>>(trackingPtr(), stream, buffer, std::move(handler))->start(lock);
}

// The templates are defined in this source file, so only these two stream types, the plain socket
// and the TLS stream, can be used from other files.
template void HttpBase::asyncReadHeaders(Lock&, tcp::socket&, const std::string&, OpenHandler);
template void HttpBase::asyncReadHeaders(Lock&, TlsStream&, const std::string&, OpenHandler);
template void HttpBase::asyncReadSome(Lock&, tcp::socket&, asio::mutable_buffer, ReadHandler);
template void HttpBase::asyncReadSome(Lock&, TlsStream&, asio::mutable_buffer, ReadHandler);

} // namespace orvane::http::detail
