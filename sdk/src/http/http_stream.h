#pragma once
// HttpStream (plain TCP) and HttpSStream (TLS 1.2 over TCP): one connection
// for one request and its response. `make` them, `asyncOpen` (connect, TLS
// handshake, request written, response header read), `asyncReadSome` the
// body, then `close` or `asyncClose`. A connection opens once.
//
// TLS always verifies the server: its chain against the default trust store
// (SSL_CERT_FILE / SSL_CERT_DIR point elsewhere) and its name against the
// host; the server-name indication carries the host when it is a name.
//
// The socket (and the TLS stream) live in a record of their own that
// pending operations keep alive, so the connection may be released while an
// operation waits: the operation then ends with an error and never touches
// the released connection.

#include "http/http_base.h"

#include <boost/asio/io_context.hpp>
#include <boost/smart_ptr/weak_ptr.hpp>

#include <memory>

namespace boost::asio::ssl {
class context;
template <typename Stream>
class stream;
} // namespace boost::asio::ssl

namespace orvane::http::detail {

using TlsStream = boost::asio::ssl::stream<boost::asio::ip::tcp::socket>;

class HttpStream : public HttpBase {
public:
    static boost::shared_ptr<HttpStream> make(boost::asio::io_context& io, const RequestOptionTree& options,
                                              const void* tag);
    HttpStream(boost::asio::io_context& io, const RequestOptionTree& options, const void* tag);
    ~HttpStream() override;

    bool isOpen() const;
    // Cancels what is pending (a resolve too), shuts the socket down and
    // closes it; `ec` is the close's result.
    void close(boost::system::error_code& ec);
    // Shuts the sending side down, waits until the peer's side is readable,
    // then closes. The handler is never called inside asyncClose.
    void asyncClose(OpenHandler handler);
    void asyncOpen(std::string&& host, std::string&& service, std::string&& target, OpenHandler handler);
    void asyncReadSome(boost::asio::mutable_buffer buffer, ReadHandler handler);

    boost::shared_ptr<HttpStream> shared_from_this() { return self_.lock(); }
    boost::shared_ptr<HttpBase> trackingPtr() override { return self_.lock(); }

    struct Transport;

private:
    std::shared_ptr<Transport> transport_;
    logger_t<true> log_;
    boost::weak_ptr<HttpStream> self_;
};

class HttpSStream : public HttpBase {
public:
    static boost::shared_ptr<HttpSStream> make(boost::asio::io_context& io, const RequestOptionTree& options,
                                               const void* tag);
    HttpSStream(boost::asio::io_context& io, const RequestOptionTree& options, const void* tag);
    ~HttpSStream() override;

    bool isOpen() const;
    void close(boost::system::error_code& ec);
    // Sends the TLS close notification first (transparent connections).
    void asyncClose(OpenHandler handler);
    void asyncOpen(std::string&& host, std::string&& service, std::string&& target, OpenHandler handler);
    void asyncReadSome(boost::asio::mutable_buffer buffer, ReadHandler handler);

    boost::shared_ptr<HttpSStream> shared_from_this() { return self_.lock(); }
    boost::shared_ptr<HttpBase> trackingPtr() override { return self_.lock(); }

    struct Transport;

private:
    std::shared_ptr<Transport> transport_;
    logger_t<true> log_;
    boost::weak_ptr<HttpSStream> self_;
};

} // namespace orvane::http::detail
