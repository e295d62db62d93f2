// Socks4Connect: the target resolved here, its IPv4 addresses asked for in
// turn on one proxy connection.

#include "http/proxy_operation.h"

#include "orvane/http/http_error.h"

#include <boost/asio/ip/tcp.hpp>

#include <array>

namespace orvane::http::detail::connect {

namespace asio = boost::asio;
using boost::system::error_code;
using tcp = asio::ip::tcp;

namespace {

// CD value of a SOCKS4 reply that grants the request.
constexpr std::uint8_t granted = 90;
// "request rejected or failed": also a reply cut short.
constexpr int kRejected = 91;

class Socks4Connect : public ProxyOperation {
public:
    Socks4Connect(const boost::shared_ptr<HttpBase>& owner, tcp::socket& socket, std::shared_ptr<void> transport,
                  ProxyTarget target, OpenHandler handler)
        : ProxyOperation("Socks4Connect", owner, socket, std::move(transport), std::move(target), std::move(handler),
                         error_code(kRejected, error::get_socks4_error_category()))
    {
        // Failures finish without the warning record.
        finishingRecord_ = false;
    }

    void start(Lock& lock, HttpBase& connection)
    {
        // Once the proxy connection stands, the target is resolved locally, because SOCKS4 can
        // only name an IPv4 address.
        connectToProxy(lock, connection, [this](Lock& lock, HttpBase& connection) { resolve(lock, connection); });
    }

private:
    // VN 4, CD 1 (CONNECT), port and address (set for each address tried),
    // the user id, a terminating zero.
    Bytes prepareRequest() const
    {
        // Eight header bytes: bytes 2 to 7 (port and address) stay zero here and are filled in for
        // each address tried.
        Bytes request(8, 0);
        request[0] = 4;
        request[1] = 1;
        request.insert(request.end(), target_.proxy.user.begin(), target_.proxy.user.end());
        request.push_back(0);
        return request;
    }

    void resolve(Lock& lock, HttpBase& connection)
    {
        // Built once; each try rewrites only its port and address bytes.
        request_ = prepareRequest();
        // The resolver is given host and service as they are; address_configured restricts results
        // to address families configured on this machine.
        connection.resolver->async_resolve(
            target_.host, target_.service, tcp::resolver::address_configured,
            [self = shared_from_this(), this](error_code ec, tcp::resolver::results_type results) {
                resume(ec, [this, results](Lock& lock, HttpBase& connection) {
                    // A connection closed while the name was being resolved ends the operation as
                    // aborted.
                    if (connection.closed)
                        return finish(lock, asio::error::operation_aborted);
                    // The results are kept in a member, so current_ stays valid across the
                    // asynchronous steps.
                    endpoints_ = results;
                    current_ = endpoints_.begin();
                    // No IPv4 address: nothing the proxy could be asked for.
                    if (!requestNext(lock))
                        finish(lock, asio::error::address_family_not_supported);
                });
            });
        lock.unlock();
    }

    // Asks for the next IPv4 address of the target; false when none is left.
    bool requestNext(Lock& lock)
    {
        for (; current_ != endpoints_.end(); ++current_) {
            const tcp::endpoint endpoint = current_->endpoint();
            if (!endpoint.address().is_v4())
                continue;
            const std::uint16_t port = endpoint.port();
            // The port is big-endian: 8080 = 0x1f90 gives bytes 1f 90.
            request_[2] = static_cast<std::uint8_t>(port >> 8);
            request_[3] = static_cast<std::uint8_t>(port & 0xff);
            const auto address = endpoint.address().to_v4().to_bytes();
            std::copy(address.begin(), address.end(), request_.begin() + 4);
            log_.write(severity::trace, "emitting connect request: ", HexDump{request_});
            write(lock, asio::buffer(request_), [this](Lock& lock, HttpBase&) {
                read(lock, asio::buffer(reply_), [this](Lock& lock, HttpBase&) { judge(lock); });
            });
            return true;
        }
        return false;
    }

    void judge(Lock& lock)
    {
        log_.write(severity::trace, "got connect response: ", HexDump{reply_});
        // The reply's VN byte must be 0; anything else is not a SOCKS4 reply.
        if (reply_[0] != 0)
            return finish(lock, asio::error::no_protocol_option);
        const std::uint8_t code = reply_[1];
        if (code == granted)
            return finish(lock, {});
        // Only 91 to 93 are refusals; any other code is treated as a protocol error.
        if (code < 91 || code > 93)
            return finish(lock, asio::error::no_protocol_option);
        // Refused: the next address, on the same connection.
        ++current_;
        if (!requestNext(lock))
            finish(lock, error_code(code, error::get_socks4_error_category()));
    }

    Bytes request_;
    // The reply is always eight bytes: VN, CD, port and address.
    Bytes reply_ = Bytes(8, 0);
    tcp::resolver::results_type endpoints_;
    tcp::resolver::results_type::const_iterator current_;
};

} // namespace

void startSocks4(Lock& lock, HttpBase& connection, const boost::shared_ptr<HttpBase>& owner, tcp::socket& socket,
                 std::shared_ptr<void> transport, ProxyTarget target, OpenHandler handler)
{
    // make_shared is needed for shared_from_this; after start returns, the pending completions'
    // captured `self` pointers keep the object alive.
    std::make_shared<Socks4Connect>(owner, socket, std::move(transport), std::move(target), std::move(handler))
        ->start(lock, connection);
}

} // namespace orvane::http::detail::connect
