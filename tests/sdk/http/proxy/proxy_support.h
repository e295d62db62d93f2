#pragma once
// What the proxy tests share: the test CA trusted through SSL_CERT_FILE, the
// request options of a proxy, downloads through it and the codes expected.

#include "support/connection_harness.h"
#include "http/request_options.h"
#include "orvane/http/http_error.h"
#include "support/loopback_peers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace framory::test {

inline const TestCertificates& certificates()
{
    return trustedCertificates();
}

// The type number selects the exchange as the tests use it: 0 and 1 HTTP, 2 SOCKS4, 3 SOCKS5.
struct ProxyOptions {
    int type;
    int port;
    std::string user;
    std::string password;
};

inline orvane::http::RequestOptionTree proxyOptions(const ProxyOptions& proxy)
{
    namespace option = orvane::http::option;
    orvane::http::RequestOptionTree options;
    options.put(option::proxy, true);
    options.put(option::proxy_type, proxy.type);
    options.put(option::proxy_address, std::string("127.0.0.1"));
    // The port is stored as text, as the proxy block written by writeProxy holds it.
    options.put(option::proxy_port, std::to_string(proxy.port));
    // Credentials are written only when either is non-empty, so an empty pair leaves both keys
    // out; a password alone still writes an empty user.
    if (!proxy.user.empty() || !proxy.password.empty()) {
        options.put(option::proxy_user, proxy.user);
        options.put(option::proxy_password, proxy.password);
    }
    return options;
}

inline Download fetch(IoThread& thread, const ProxyOptions& proxy, const std::string& url)
{
    // Each call makes a new stream, so no connection carries over between fetches.
    return download(thread, orvane::http::DownloadStream::make(thread.io, proxyOptions(proxy), nullptr), url);
}

inline std::string url(const std::string& scheme, const std::string& host, int port, const std::string& path = "/")
{
    return scheme + "://" + host + ":" + std::to_string(port) + path;
}

inline boost::system::error_code httpCode(int status)
{
    return {status, orvane::http::get_http_error_category()};
}

inline boost::system::error_code socks4Code(int code)
{
    return {code, orvane::http::error::get_socks4_error_category()};
}

inline boost::system::error_code socks5Code(int code)
{
    return {code, orvane::http::error::get_socks5_error_category()};
}

// Content-Length 2 matches the body "ok", which run in the scripted tests expects by default.
const std::string okResponse = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

} // namespace framory::test
