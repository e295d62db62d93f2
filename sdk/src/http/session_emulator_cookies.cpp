// HttpSessionEmulatorCookiesExt, HttpSessionEmulatorLock and createExt.

#include "http/session_emulator_cookies.h"

#include "http/url_parts.h"
#include "orvane/http/http_log.h"
#include "orvane/logger.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include <stdexcept>

namespace orvane::http {

namespace {

// Host, path and channel of a URL; none without a host.
struct Origin {
    std::string host;
    std::string path;
    // True only for the "https" scheme; it selects whether secure cookies apply.
    bool secure;
};

boost::optional<Origin> originOf(const std::string& url)
{
    const auto parts = parseUrl(url);
    // No host means no origin, so URLs without a host neither store nor receive cookies.
    if (!parts || parts->host.empty())
        return boost::none;
    return Origin{parts->host, parts->path, parts->scheme == "https"};
}

const logger_t<false>& sessionLog()
{
    // A function-local static, created once on first use; C++11 makes that initialisation
    // thread-safe.
    static const logger_t<false> logger(log::channel, "HttpSessionEmulatorCookiesExt", nullptr);
    return logger;
}

} // namespace

boost::shared_ptr<HttpSessionEmulator> HttpSessionEmulator::createExt(cookie_store store)
{
    // Both overloads wrap the cookie session in HttpSessionEmulatorLock, so callers of createExt
    // always get the reader-writer locking.
    return boost::make_shared<HttpSessionEmulatorLock>(
        boost::make_shared<HttpSessionEmulatorCookiesExt>(std::move(store)));
}

boost::shared_ptr<HttpSessionEmulator> HttpSessionEmulator::createExt(const std::shared_ptr<cookie_store>& store)
{
    return boost::make_shared<HttpSessionEmulatorLock>(boost::make_shared<HttpSessionEmulatorCookiesExt>(store));
}

HttpSessionEmulatorCookiesExt::HttpSessionEmulatorCookiesExt(std::shared_ptr<cookie_store> store)
    : store_(std::move(store))
{
    // The other constructor always creates its own store, so only this one can be handed a null
    // pointer.
    if (!store_)
        throw std::runtime_error("Cannot create HttpSessionEmulatorCookiesExt without cookie storage");
}

HttpSessionEmulatorCookiesExt::HttpSessionEmulatorCookiesExt(cookie_store store)
    : store_(std::make_shared<cookie_store>(std::move(store)))
{
}

HttpSessionEmulatorCookiesExt::~HttpSessionEmulatorCookiesExt() = default;

boost::shared_ptr<HttpSessionEmulator> HttpSessionEmulatorCookiesExt::clone() const
{
    // The store is copied into a new one, so cookies later set in the clone or the original stay
    // separate.
    return boost::make_shared<HttpSessionEmulatorCookiesExt>(cookie_store(*store_));
}

void HttpSessionEmulatorCookiesExt::processResponseImpl(const HttpSimpleResponse& response)
{
    const auto origin = originOf(response.url);
    if (!origin)
        return;
    // Each Set-Cookie header is parsed and stored on its own, with the name compared without case;
    // one bad header does not stop the rest.
    for (const auto& header : response.headers) {
        if (!boost::algorithm::iequals(header.name, "set-cookie"))
            continue;
        try {
            cookie parsed;
            // When parse returns false the header is dropped without a record; only a throw is
            // logged.
            if (parse(parsed, header.value, origin->host, origin->path, origin->secure))
                store_->update(std::move(parsed));
        } catch (const std::exception& e) {
            // The value stays out of the log: it is a secret.
            sessionLog().write(severity::warning, "Set-Cookie from ", origin->host, " skipped: ", e.what());
        }
    }
}

void HttpSessionEmulatorCookiesExt::updateRequestImpl(HttpSimpleRequest& request)
{
    const auto origin = originOf(request.url);
    if (!origin)
        return;
    try {
        for (const cookie& c : store_->find(origin->host, origin->path, origin->secure))
            request.cookies.SetCookie(std::string(c.name()), std::string(c.value()));
    } catch (const std::exception& e) {
        // When find throws, the request goes out without cookies from the store, and only the host
        // and the error text are logged.
        sessionLog().write(severity::warning, "no cookies for ", origin->host, ": ", e.what());
    }
}

void HttpSessionEmulatorCookiesExt::resetImpl()
{
    store_->clear();
}

HttpSessionEmulatorLock::HttpSessionEmulatorLock(boost::shared_ptr<HttpSessionEmulator>&& inner)
    : inner_(std::move(inner))
{
}

HttpSessionEmulatorLock::~HttpSessionEmulatorLock() = default;

boost::shared_ptr<HttpSessionEmulator> HttpSessionEmulatorLock::clone() const
{
    // A shared lock is enough: the clone only reads inner_.
    boost::shared_lock<boost::shared_mutex> lock(mutex_);
    return boost::make_shared<HttpSessionEmulatorLock>(inner_->clone());
}

void HttpSessionEmulatorLock::processResponseImpl(const HttpSimpleResponse& response)
{
    // Responses change the store, so the lock is exclusive and waits for every reader.
    boost::unique_lock<boost::shared_mutex> lock(mutex_);
    inner_->processResponse(response);
}

void HttpSessionEmulatorLock::updateRequestImpl(HttpSimpleRequest& request)
{
    // Filling a request only reads, so several requests can take the lock together.
    boost::shared_lock<boost::shared_mutex> lock(mutex_);
    inner_->updateRequest(request);
}

void HttpSessionEmulatorLock::resetImpl()
{
    // A reset clears the store, so it needs the exclusive lock.
    boost::unique_lock<boost::shared_mutex> lock(mutex_);
    inner_->reset();
}

} // namespace orvane::http
