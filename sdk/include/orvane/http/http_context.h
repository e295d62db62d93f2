#pragma once
// HttpApplicationContext: what every transfer made through it shares: one
// I/O thread running one io_context, one receive-rate meter, the connection
// settings, the common request header fields (the User-Agent among them) and
// an optional session emulator.
//
// A copy shares the I/O thread and the meter, and gets its own copy of the
// settings object, of the common header fields and a clone of the session:
//
//   HttpApplicationContext shorter(app);   // same thread, same User-Agent
//   shorter.connectionSettings()->openTimeout = 10000;   // app unchanged

#include "orvane/http/http_records.h"

#include <boost/exception_ptr.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace boost::asio {
class io_context;
}

namespace orvane::http {

class HttpBandwidth;
class HttpSessionEmulator;

// How a proxy is spoken to; travels in the request options as its number.
enum class ProxyType : std::int32_t {
    HTTP = 0,     // receives plain requests itself; TLS goes through a CONNECT tunnel
    HTTPS = 1,    // the same
    SOCKS4 = 2,
    SOCKS5 = 3,
};

struct HttpProxySettings {
    ProxyType type = ProxyType::HTTP;
    std::string address;
    // Port number or service name.
    std::string port = "http";
    std::string user;
    std::string password;
    bool enabled = true;
};

// Compares everything but `enabled`.
bool operator==(const HttpProxySettings& a, const HttpProxySettings& b);
bool operator!=(const HttpProxySettings& a, const HttpProxySettings& b);

class HttpConnectionSettings {
public:
    static constexpr std::int64_t defaultOpenTimeout = 120000;
    static constexpr std::int64_t defaultReadTimeout = 120000;
    static constexpr std::int64_t defaultLimiterTimeout = 100;
    // A redirect loop ends with its 3xx status after this many.
    static constexpr unsigned long defaultMaxRedirects = 20;

    virtual ~HttpConnectionSettings() = default;

    HttpProxySettings proxy;
    // Milliseconds from a transfer's start to the end of its open (connect,
    // proxy, TLS, request, response header, every redirect).
    std::int64_t openTimeout = defaultOpenTimeout;
    // Milliseconds allowed for each read of the body.
    std::int64_t readTimeout = defaultReadTimeout;
    // Milliseconds to wait before the next read while the meter's maximum is
    // reached.
    std::int64_t limiterTimeout = defaultLimiterTimeout;
    unsigned long maxRedirects = defaultMaxRedirects;
    // Asked at every redirect of the transfers made with these settings
    // (a request's own policy replaces it); empty: keepsHttps of
    // address_rules.h, a redirect never leaves https.
    RedirectPolicy redirectPolicy;
};

class HttpApplicationContext {
public:
    // The I/O thread runs when the constructor returns. An exception that
    // escapes a handler is logged and handed to `errorHandler` (may be empty)
    // on the I/O thread; the thread goes on. Throws
    // boost::thread_resource_error when the thread cannot start.
    explicit HttpApplicationContext(boost::function<void(boost::exception_ptr)> errorHandler = {});
    HttpApplicationContext(const HttpApplicationContext& other);
    HttpApplicationContext& operator=(const HttpApplicationContext& other);
    // The moved-from handle may only be destroyed or assigned to.
    HttpApplicationContext(HttpApplicationContext&& other) noexcept;
    HttpApplicationContext& operator=(HttpApplicationContext&& other) noexcept;
    // The I/O thread ends with the last handle sharing it.
    ~HttpApplicationContext();

    // The settings object itself: writing through it changes this context's
    // settings and those of the transfers made from it.
    boost::shared_ptr<HttpConnectionSettings> connectionSettings() const;
    void connectionSettings(const boost::shared_ptr<HttpConnectionSettings>& settings);

    const boost::shared_ptr<HttpSessionEmulator>& session() const;
    void session(const boost::shared_ptr<HttpSessionEmulator>& session);

    // Fields added to every request made through the context.
    const HttpHeaders& commonHeaders() const;
    void commonHeaders(const HttpHeaders& headers);

    // The first "User-Agent" field (any case), or "".
    std::string userAgent() const;
    // Sets the first "User-Agent" field (any case) or appends one.
    void userAgent(const std::string& value);

    boost::asio::io_context& ioContext();
    boost::shared_ptr<HttpBandwidth> bandwidth() const;
    // A share of the I/O thread without the rest of the context: the thread
    // runs while it is held, and the last share released off the thread
    // joins it.
    boost::shared_ptr<void> ioThreadShare() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace orvane::http
