#pragma once
// HttpSessionEmulatorCookiesExt: the session over a cookie store (Set-Cookie
// headers in, Cookie values out), and HttpSessionEmulatorLock, the
// reader-writer decorator that createExt wraps it in.
//
// A Set-Cookie header the parser cannot take (more than 16 parts, a host or
// domain of more than 8 labels or 255 characters, a cookie over 64 KiB) is
// skipped and logged: a server must not be able to make a delivery fail.
// For such a host the session sends no cookies.

#include "orvane/http/cookie_store.h"
#include "orvane/http/session_emulator.h"

#include <boost/thread/shared_mutex.hpp>

#include <memory>

namespace orvane::http {

class HttpSessionEmulatorCookiesExt : public HttpSessionEmulator {
public:
    // Throws std::runtime_error for an empty store.
    explicit HttpSessionEmulatorCookiesExt(std::shared_ptr<cookie_store> store);
    explicit HttpSessionEmulatorCookiesExt(cookie_store store);
    ~HttpSessionEmulatorCookiesExt() override;

    boost::shared_ptr<HttpSessionEmulator> clone() const override;

protected:
    void processResponseImpl(const HttpSimpleResponse& response) override;
    void updateRequestImpl(HttpSimpleRequest& request) override;
    void resetImpl() override;

private:
    std::shared_ptr<cookie_store> store_;
};

class HttpSessionEmulatorLock : public HttpSessionEmulator {
public:
    explicit HttpSessionEmulatorLock(boost::shared_ptr<HttpSessionEmulator>&& inner);
    ~HttpSessionEmulatorLock() override;

    boost::shared_ptr<HttpSessionEmulator> clone() const override;

protected:
    void processResponseImpl(const HttpSimpleResponse& response) override;
    void updateRequestImpl(HttpSimpleRequest& request) override;
    void resetImpl() override;

private:
    mutable boost::shared_mutex mutex_;
    boost::shared_ptr<HttpSessionEmulator> inner_;
};

} // namespace orvane::http
