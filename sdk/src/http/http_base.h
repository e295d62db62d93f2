#pragma once
// HttpBase: what the plain and the TLS connection have in common: their copy
// of the request option tree, the read buffer (16384 bytes at most, so a
// longer response header fails), the response parser once a header has been
// read, the resolver of the one connect a connection makes, and the mutex
// that every operation and every step of an operation holds.
//
// The operations (open, header exchange, body reads, closes) are chains of
// steps over a small heap record; each step takes the connection mutex, and
// it is released before a handler runs, so a handler may start the next
// operation at once. Handlers run on the thread of the connection's
// io_context; failures found while an operation starts are posted.

#include "http/request_options.h"
#include "orvane/logger.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/smart_ptr/weak_ptr.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/mutex.hpp>

#include <functional>
#include <memory>
#include <string>

namespace orvane::http::detail {

using Lock = boost::unique_lock<boost::mutex>;
using OpenHandler = std::function<void(boost::system::error_code)>;
using ReadHandler = std::function<void(const boost::system::error_code&, std::size_t)>;
using ResponseParser = boost::beast::http::response_parser<boost::beast::http::buffer_body>;

constexpr std::size_t maxHeaderBytes = 16384;
// What one receive of body bytes may take into the read buffer.
constexpr std::size_t bodyReadBytes = 65536;

class HttpBase {
public:
    HttpBase(RequestOptionTree options, const void* tag);
    HttpBase(const HttpBase&) = delete;
    HttpBase& operator=(const HttpBase&) = delete;
    virtual ~HttpBase();

    // The object itself; empty when no shared pointer owns it.
    virtual boost::shared_ptr<HttpBase> trackingPtr() = 0;

    // The response's fields once its whole header is read; else an empty set.
    const boost::beast::http::fields& headers() const;
    // The response status; 501 before a whole header is read.
    unsigned status() const;

    // The connect: directly, to the HTTP proxy that receives the request
    // itself, through a CONNECT tunnel (every TLS connection through an HTTP
    // proxy), SOCKS4 or SOCKS5, as the options say. Unknown proxy kinds end
    // with operation_not_supported. A connection connects once: a second call
    // ends with in_progress. `transport` (what holds the socket) stays alive
    // until the connect ends.
    void asyncConnect(Lock& lock, bool tls, boost::asio::ip::tcp::socket& socket, std::shared_ptr<void> transport,
                      const std::string& host, const std::string& service, OpenHandler handler);

    // Writes the request with `target` and reads the response header.
    template <typename Stream>
    void asyncReadHeaders(Lock& lock, Stream& stream, const std::string& target, OpenHandler handler);

    // Reads body bytes into `buffer` until it is full (need_buffer), the
    // body is complete (eof) or the read fails.
    template <typename Stream>
    void asyncReadSome(Lock& lock, Stream& stream, boost::asio::mutable_buffer buffer, ReadHandler handler);

    // The options as the connection holds them.
    const RequestOptionTree& options() const { return options_; }
    const void* tag() const { return tag_; }

    // Cancels the resolver of a connect in flight and keeps a later resolve
    // result from connecting: a closed connection never opens again.
    void stopConnecting(Lock& lock);

    // State of the operations (they run with `mutex` held).
    RequestOptionTree options_;
    const void* tag_;
    boost::beast::flat_buffer buffer;
    boost::optional<ResponseParser> parser;
    bool transparent = true;
    bool closed = false;
    boost::optional<boost::asio::ip::tcp::resolver> resolver;
    mutable boost::mutex mutex;
};

// The tag of an operation's log records: the connection's tag, or its
// address when it has none.
const void* logTag(const HttpBase* connection);

// Calls `handler` with `ec` from the executor's queue, never in place.
void postCode(const boost::asio::any_io_executor& executor, OpenHandler handler, boost::system::error_code ec);

// The step after an asynchronous wait of an operation that holds its
// connection weakly: the connection with its mutex taken into `lock`, or null
// when it has gone, with `ec` set (bad_descriptor unless already set); then
// nothing of the connection may be touched.
boost::shared_ptr<HttpBase> resumeWith(const boost::weak_ptr<HttpBase>& connection, Lock& lock,
                                       boost::system::error_code& ec);

// Resolves `host` and `service` with the connection's resolver, connects
// `socket` to the first endpoint that accepts and sets TCP_NODELAY; holds the
// connection weakly. Runs its first step under `lock` and releases it.
void directConnect(Lock& lock, HttpBase& connection, const boost::shared_ptr<HttpBase>& owner,
                   boost::asio::ip::tcp::socket& socket, std::shared_ptr<void> transport, std::string host,
                   std::string service, OpenHandler handler);

// "category:value" as records write an error code.
std::string codeText(const boost::system::error_code& ec);

namespace authorization {
// "Basic " + Base64 of "user:password".
std::string createBasicToken(const std::string& user, const std::string& password);
} // namespace authorization

} // namespace orvane::http::detail
