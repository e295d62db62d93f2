#pragma once
// TLS sessions of earlier connections, per server (host name and port), so
// that a new connection to the same server resumes one: an abbreviated
// handshake without the certificate exchange and key agreement. Each
// connection still has its own TLS context and makes one request. A session
// is kept only after its handshake verified the server's certificate for
// that very host name; a server that no longer knows it simply makes a full
// handshake.

#include <openssl/ssl.h>

#include <string>

namespace orvane::http::detail::tls_sessions {

// Offers the session kept for host:service to `ssl` before its handshake.
void offer(SSL* ssl, const std::string& host, const std::string& service);

// Keeps the session of `ssl`, whose handshake with host:service succeeded.
void keep(SSL* ssl, const std::string& host, const std::string& service);

// Drops the session of host:service after a failed handshake, so that the
// next connection makes a full one.
void forget(const std::string& host, const std::string& service);

} // namespace orvane::http::detail::tls_sessions
