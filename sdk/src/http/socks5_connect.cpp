// Socks5Connect: method selection, user name and password when the proxy
// asks for them, CONNECT naming the target by address or by name.

#include "http/proxy_operation.h"

#include "orvane/http/http_error.h"

#include <boost/asio/ip/tcp.hpp>

#include <arpa/inet.h>

#include <array>

namespace orvane::http::detail::connect {

namespace asio = boost::asio;
using boost::system::error_code;
using tcp = asio::ip::tcp;

namespace {

// SOCKS5 and RFC 1929 length fields are a single byte.
constexpr std::size_t maxFieldBytes = 255;
constexpr std::uint8_t noAuthentication = 0, userPassword = 2;
constexpr std::uint8_t atypIpv4 = 1, atypName = 3, atypIpv6 = 4;
// "general SOCKS server failure": also a reply cut short.
constexpr int kGeneralFailure = 1;

// DST.ADDR with its ATYP: an IPv4 or IPv6 literal as its bytes (a zone
// after "%" is not sent), anything else as a name for the proxy to resolve.
void appendAddress(Bytes& request, const std::string& host)
{
    // Sixteen bytes hold an IPv6 address; IPv4 uses the first four.
    std::array<std::uint8_t, 16> address{};
    if (::inet_pton(AF_INET, host.c_str(), address.data()) == 1) {
        request.push_back(atypIpv4);
        request.insert(request.end(), address.begin(), address.begin() + 4);
        return;
    }
    // A zone is cut off, so "fe80::1%eth0" is parsed as "fe80::1"; the length check caps the text
    // handed to inet_pton.
    const std::string literal = host.substr(0, host.find('%'));
    if (literal.size() < 64 && ::inet_pton(AF_INET6, literal.c_str(), address.data()) == 1) {
        request.push_back(atypIpv6);
        request.insert(request.end(), address.begin(), address.end());
        return;
    }
    // A name goes as a length byte and its bytes, e.g. "example.com" gives 03 0b and eleven bytes;
    // start has already refused names over 255 bytes.
    request.push_back(atypName);
    request.push_back(static_cast<std::uint8_t>(host.size()));
    request.insert(request.end(), host.begin(), host.end());
}

class Socks5Connect : public ProxyOperation {
public:
    Socks5Connect(const boost::shared_ptr<HttpBase>& owner, tcp::socket& socket, std::shared_ptr<void> transport,
                  ProxyTarget target, OpenHandler handler)
        : ProxyOperation("Socks5Connect", owner, socket, std::move(transport), std::move(target), std::move(handler),
                         error_code(kGeneralFailure, error::get_socks5_error_category()))
    {
    }

    void start(Lock& lock, HttpBase& connection)
    {
        // Longer fields do not fit their length bytes: the proxy is never
        // contacted.
        if (target_.proxy.user.size() > maxFieldBytes || target_.proxy.password.size() > maxFieldBytes ||
            target_.host.size() > maxFieldBytes)
            return postFinish(lock, asio::error::no_protocol_option);
        connectToProxy(lock, connection, [this](Lock& lock, HttpBase&) { greet(lock); });
    }

private:
    void greet(Lock& lock)
    {
        // Both methods are offered, with or without a user.
        request_ = {5, 2, noAuthentication, userPassword};
        log_.write(severity::trace, "emitting method selection request: ", HexDump{request_});
        write(lock, asio::buffer(request_), [this](Lock& lock, HttpBase&) {
            // The method reply is VER and METHOD, two bytes.
            reply_.assign(2, 0);
            read(lock, asio::buffer(reply_), [this](Lock& lock, HttpBase&) { methodChosen(lock); });
        });
    }

    void methodChosen(Lock& lock)
    {
        log_.write(severity::trace, "got method selection response: ", HexDump{reply_});
        // Only the METHOD byte is checked; the VER byte of this reply is not examined.
        const std::uint8_t method = reply_[1];
        if (method == noAuthentication)
            return requestConnect(lock);
        // 255 is no acceptable method; anything else was never offered.
        if (method != userPassword)
            return finish(lock, asio::error::no_protocol_option);
        const std::string& user = target_.proxy.user;
        const std::string& password = target_.proxy.password;
        // The RFC 1929 request: version 1, ULEN, UNAME, PLEN, PASSWD. An empty user gives ULEN 0,
        // since both methods are always offered.
        request_ = {1, static_cast<std::uint8_t>(user.size())};
        request_.insert(request_.end(), user.begin(), user.end());
        request_.push_back(static_cast<std::uint8_t>(password.size()));
        request_.insert(request_.end(), password.begin(), password.end());
        // The lengths only: the message holds the password.
        log_.write(severity::trace, "emitting user/password request: ULEN = ", user.size(), ", PLEN = ",
                   password.size());
        write(lock, asio::buffer(request_), [this](Lock& lock, HttpBase&) {
            reply_.assign(2, 0);
            read(lock, asio::buffer(reply_), [this](Lock& lock, HttpBase&) { authenticated(lock); });
        });
    }

    void authenticated(Lock& lock)
    {
        log_.write(severity::trace, "got user/password response: ", HexDump{reply_});
        // A nonzero STATUS byte means the proxy refused the credentials.
        if (reply_[1] != 0)
            return finish(lock, boost::system::errc::make_error_code(boost::system::errc::permission_denied));
        requestConnect(lock);
    }

    void requestConnect(Lock& lock)
    {
        // The proxy resolves the host; only the port is needed here.
        const auto port = servicePort(target_.service);
        if (!port)
            return finish(lock, asio::error::service_not_found);
        // VER 5, CMD 1 (CONNECT), RSV 0.
        request_ = {5, 1, 0};
        appendAddress(request_, target_.host);
        // The port is big-endian, high byte first.
        request_.push_back(static_cast<std::uint8_t>(*port >> 8));
        request_.push_back(static_cast<std::uint8_t>(*port & 0xff));
        log_.write(severity::trace, "emitting connect request: ", HexDump{request_});
        write(lock, asio::buffer(request_), [this](Lock& lock, HttpBase&) {
            // The reply's length depends on its ATYP, so it is read in parts: first VER and REP.
            reply_.clear();
            readPart(lock, 2, [this](Lock& lock) { replied(lock); });
        });
    }

    // Reads `size` more bytes of the CONNECT reply into `chunk_`, appends
    // them to `reply_`.
    void readPart(Lock& lock, std::size_t size, std::function<void(Lock&)> next)
    {
        // chunk_ is reused for every part, and each part is appended to reply_.
        chunk_.assign(size, 0);
        read(lock, asio::buffer(chunk_), [this, next = std::move(next)](Lock& lock, HttpBase&) {
            reply_.insert(reply_.end(), chunk_.begin(), chunk_.end());
            next(lock);
        });
    }

    void replied(Lock& lock)
    {
        const std::uint8_t version = reply_[0], code = reply_[1];
        // Reply codes 0 to 8 are the RFC's; a higher code or a version other than 5 is a protocol
        // error.
        if (version != 5 || code > 8)
            return finish(lock, asio::error::no_protocol_option);
        if (code != 0)
            return finish(lock, error_code(code, error::get_socks5_error_category()));
        // The next two bytes are RSV and ATYP, so ATYP lands at reply_[3].
        readPart(lock, 2, [this](Lock& lock) { addressTyped(lock); });
    }

    void addressTyped(Lock& lock)
    {
        switch (reply_[3]) {
        case atypIpv4:
            // Four address bytes plus two port bytes.
            return readPart(lock, 4 + 2, [this](Lock& lock) { bound(lock); });
        case atypIpv6:
            return readPart(lock, 16 + 2, [this](Lock& lock) { bound(lock); });
        case atypName:
            return readPart(lock, 1, [this](Lock& lock) {
                // chunk_[0] is the name's length byte, read while the argument is formed, before
                // readPart refills chunk_; e.g. a length of 11 reads 13 more bytes.
                readPart(lock, chunk_[0] + 2u, [this](Lock& lock) { bound(lock); });
            });
        default:
            // An ATYP outside the three known values ends the operation.
            finish(lock, asio::error::operation_not_supported);
        }
    }

    void bound(Lock& lock)
    {
        log_.write(severity::trace, "got connect response: ", HexDump{reply_});
        // The bound address and port are only logged, never used.
        finish(lock, {});
    }

    Bytes request_;
    Bytes reply_;
    Bytes chunk_;
};

} // namespace

void startSocks5(Lock& lock, HttpBase& connection, const boost::shared_ptr<HttpBase>& owner, tcp::socket& socket,
                 std::shared_ptr<void> transport, ProxyTarget target, OpenHandler handler)
{
    // make_shared is needed for shared_from_this, and the completions' captured pointers keep the
    // operation alive after this call returns.
    std::make_shared<Socks5Connect>(owner, socket, std::move(transport), std::move(target), std::move(handler))
        ->start(lock, connection);
}

} // namespace orvane::http::detail::connect
