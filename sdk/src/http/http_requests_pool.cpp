#include "orvane/http/http_requests_pool.h"

#include "orvane/http/http_downloader_helper.h"
#include "orvane/http/http_downloader_helper_async.h"
#include "orvane/http/http_log.h"
#include "orvane/logger.h"
#include "orvane/redact.h"
#include "orvane/thread_pool.h"
#include "orvane/utils/concurrent_set.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>
#include <boost/throw_exception.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <stdexcept>

namespace orvane::http {

using Download = boost::shared_ptr<HttpDownloaderHelperAsync>;

// The downloads in flight, and the flag that releases a worker waiting for
// room when the pool goes.
struct HttpRequestsPool::Active {
    explicit Active(std::uint64_t maxInFlight) : downloads(maxInFlight) {}

    utils::ConcurrentSet<Download> downloads;
    std::atomic<bool> shutdown{false};
};

namespace {

const logger_t<false>& poolLog()
{
    static const logger_t<false> logger(log::channel, "HttpRequestsPool");
    return logger;
}

// What a caller gets when its request could not run or its response could
// not be built; logs why.
HttpSimpleResponse failedResponse(const std::string& url)
{
    poolLog().write(severity::warning, "request ", redact(url),
                    " failed: ", boost::current_exception_diagnostic_information());
    HttpSimpleResponse response;
    response.error = make_error_code(boost::system::errc::bad_message);
    response.url = url;
    return response;
}

// Calls the callback even when building the response throws, so that no
// caller waits for an answer that never comes.
void deliver(const HttpRequestsPool::Callback& callback, const Download& download)
{
    if (!callback)
        return;
    HttpSimpleResponse response;
    try {
        response = download->GetResponse();
    } catch (...) {
        response = failedResponse(download->GetUrl());
    }
    callback(response);
}

void startDownload(HttpApplicationContext& context, const boost::weak_ptr<HttpRequestsPool::Active>& weakActive,
                   const HttpSimpleRequest& request, const HttpRequestsPool::Callback& callback)
{
    const boost::shared_ptr<HttpRequestsPool::Active> active = weakActive.lock();
    if (!active)
        return;
    const Download download = HttpDownloaderHelperAsync::create(context);
    if (!active->downloads.insertUnless(download, [&] { return active->shutdown.load(); }))
        return;
    try {
        download->DownloadPage(request, [weakActive, callback](const Download& done, bool) {
            if (const auto set = weakActive.lock())
                set->downloads.remove(done);
            deliver(callback, done);
        });
    } catch (...) {
        // Nothing started: the slot is free again and the caller hears of it.
        active->downloads.remove(download);
        const HttpSimpleResponse failed = failedResponse(request.url);
        if (callback)
            callback(failed);
    }
}

} // namespace

HttpRequestsPool::HttpRequestsPool(HttpApplicationContext& context, std::uint64_t maxInFlight) : context_(context)
{
    if (maxInFlight == 0)
        boost::throw_exception(std::invalid_argument("HttpRequestsPool: maxInFlight must be at least 1"));
    active_ = boost::make_shared<Active>(maxInFlight);
    pool_ = std::make_unique<thread_pool>(1, thread_pool::error_handler());
}

HttpRequestsPool::~HttpRequestsPool()
{
    // A worker waiting for room gives up; downloads in flight go on.
    active_->shutdown = true;
    active_->downloads.wake();
    active_.reset();
    pool_.reset();
}

void HttpRequestsPool::performRequest(const HttpSimpleRequest& request, bool async, const Callback& callback)
{
    if (async) {
        pool_->post([&context = context_, weakActive = boost::weak_ptr<Active>(active_), request, callback] {
            startDownload(context, weakActive, request, callback);
        });
        return;
    }
    HttpDownloaderHelper page(context_);
    page.DownloadPage(request);
    if (callback)
        callback(page.GetResponse());
}

void HttpRequestsPool::performRequest(const HttpSimpleRequest& request, bool async)
{
    performRequest(request, async, Callback());
}

} // namespace orvane::http
