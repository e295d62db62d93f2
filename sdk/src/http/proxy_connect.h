#pragma once
// Connecting through a proxy: an HTTP CONNECT tunnel, SOCKS4 or SOCKS5. Each
// first connects to the proxy (directConnect), then asks it for the target;
// on success the socket carries the target's byte stream and the caller goes
// on with the request or the TLS handshake. Each holds the connection
// weakly, takes its mutex for every step and releases it before the handler
// runs; `transport` (what holds the socket) stays alive until the end.

#include "http/http_base.h"

#include <string>

namespace orvane::http::detail::connect {

struct ProxyEndpoint {
    std::string address;
    std::string port;   // number or service name
    std::string user;
    std::string password;
};

struct ProxyTarget {
    ProxyEndpoint proxy;
    std::string host;
    std::string service;   // number or service name
};

// CONNECT host:port, with Basic credentials when a user is set. The target
// is not resolved here: the proxy resolves it. A status other than 200 ends
// with that status (2xx with 417) in the HTTP category.
void startTunnel(Lock& lock, HttpBase& connection, const boost::shared_ptr<HttpBase>& owner,
                 boost::asio::ip::tcp::socket& socket, std::shared_ptr<void> transport, ProxyTarget target,
                 OpenHandler handler);

// SOCKS4 names an IPv4 address, so the target is resolved here; each of its
// IPv4 addresses is asked for in turn until one is granted.
void startSocks4(Lock& lock, HttpBase& connection, const boost::shared_ptr<HttpBase>& owner,
                 boost::asio::ip::tcp::socket& socket, std::shared_ptr<void> transport, ProxyTarget target,
                 OpenHandler handler);

// SOCKS5 (RFC 1928) with user name and password (RFC 1929) when the proxy
// asks; a host name goes to the proxy as it is.
void startSocks5(Lock& lock, HttpBase& connection, const boost::shared_ptr<HttpBase>& owner,
                 boost::asio::ip::tcp::socket& socket, std::shared_ptr<void> transport, ProxyTarget target,
                 OpenHandler handler);

} // namespace orvane::http::detail::connect
