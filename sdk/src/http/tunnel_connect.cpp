// TunnelConnect: CONNECT host:port through an HTTP proxy.

#include "http/proxy_operation.h"

#include "orvane/http/http_error.h"
#include "http/redacted.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

namespace orvane::http::detail::connect {

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using boost::system::error_code;
using tcp = asio::ip::tcp;

namespace {

// The proxy's answer is only a header; a longer one is refused.
constexpr std::size_t maxResponseBytes = 4096;

// One CONNECT exchange: reach the proxy, write the request, read only the response header, then
// finish. The read handler holds the operation alive through shared_from_this.
class TunnelConnect : public ProxyOperation {
public:
    TunnelConnect(const boost::shared_ptr<HttpBase>& owner, tcp::socket& socket, std::shared_ptr<void> transport,
                  ProxyTarget target, OpenHandler handler)
        : ProxyOperation("TunnelConnect", owner, socket, std::move(transport), std::move(target), std::move(handler),
                         bhttp::error::end_of_stream)
    {
    }

    void start(Lock& lock, HttpBase& connection)
    {
        connectToProxy(lock, connection, [this](Lock& lock, HttpBase&) { connected(lock); });
    }

private:
    void connected(Lock& lock)
    {
        // Without a numeric port the operation ends with service_not_found and nothing is sent.
        const auto port = servicePort(target_.service);
        if (!port)
            return finish(lock, asio::error::service_not_found);
        // An IPv6 literal keeps its brackets in an authority.
        const std::string& host = target_.host;
        // target_.host is overwritten with the authority. For example "::1" with port 443 gives
        // "[::1]:443", and "example.com" gives "example.com:443".
        target_.host = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(*port);
        request_ = "CONNECT " + target_.host + " HTTP/1.1\r\nHost: " + target_.host +
                   "\r\nProxy-Connection: keep-alive\r\n";
        // An empty user sends no credentials, whatever the password.
        if (!target_.proxy.user.empty())
            request_ += "Proxy-Authorization: " +
                        authorization::createBasicToken(target_.proxy.user, target_.proxy.password) + "\r\n";
        // The blank line ends the header. CONNECT carries no body.
        request_ += "\r\n";
        log_.write(severity::trace, "emitting connect request:\n", redacted(request_));
        write(lock, asio::buffer(request_), [this](Lock& lock, HttpBase&) { readResponse(lock); });
    }

    void readResponse(Lock& lock)
    {
        // The parser stops at the same 4096 bytes the buffer may hold.
        parser_.header_limit(maxResponseBytes);
        bhttp::async_read_header(socket_, buffer_, parser_,
                                 [self = shared_from_this(), this](error_code ec, std::size_t) {
                                     // A header past the limit is reported as buffer_overflow
                                     // instead of header_limit.
                                     if (ec == bhttp::error::header_limit)
                                         ec = bhttp::error::buffer_overflow;
                                     resume(ec, [this](Lock& lock, HttpBase&) { judge(lock); });
                                 });
        // The lock is released only after the read has been started.
        lock.unlock();
    }

    void judge(Lock& lock)
    {
        log_.write(severity::trace, "got connect response:\n", redacted(parser_.get().base()));
        const unsigned status = parser_.get().result_int();
        if (status == 200)
            return finish(lock, {});
        // Any other 2xx, e.g. 204, ends with 417 in the HTTP error category. Any other status,
        // e.g. 407, becomes the error code itself.
        finish(lock, error_code(status / 100 == 2 ? 417 : static_cast<int>(status), get_http_error_category()));
    }

    std::string request_;
    boost::beast::flat_buffer buffer_{maxResponseBytes};
    bhttp::response_parser<bhttp::empty_body> parser_;
};

} // namespace

void startTunnel(Lock& lock, HttpBase& connection, const boost::shared_ptr<HttpBase>& owner, tcp::socket& socket,
                 std::shared_ptr<void> transport, ProxyTarget target, OpenHandler handler)
{
    // Created as shared, because the read handler takes shared_from_this. start runs under the
    // caller's lock.
    std::make_shared<TunnelConnect>(owner, socket, std::move(transport), std::move(target), std::move(handler))
        ->start(lock, connection);
}

} // namespace orvane::http::detail::connect
