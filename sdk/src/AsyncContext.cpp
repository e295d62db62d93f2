#include "orvane/AsyncContext.h"

#include "orvane/log2.h"
#include "orvane/logger.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/throw_exception.hpp>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace orvane {

namespace {

// The id of the context whose thread this is; 0 on other threads. Each of
// the three threads gets it from the first handler its io_context runs, so it
// is set before any work of the context runs there, and it can be read
// without touching the context (which may be half torn down).
thread_local std::uint64_t contextOfThisThread = 0;
std::atomic<std::uint64_t> lastContextId{0};

void markThread(boost::asio::io_context& io, std::uint64_t id)
{
    boost::asio::post(io, [id] { contextOfThisThread = id; });
}

} // namespace

// Built in this order and destroyed in the reverse one: the second pool, the
// working pool, then the HTTP context (each joins its threads).
struct AsyncContext::Members {
    explicit Members(const ErrorHandler& errorHandler)
        : httpContext(errorHandler), workingPool(1, errorHandler), secondPool(1, errorHandler)
    {
    }

    http::HttpApplicationContext httpContext;
    thread_pool workingPool;
    thread_pool secondPool;
};

AsyncContext::AsyncContext(ErrorHandler errorHandler)
    : id_(++lastContextId), members_(std::make_unique<Members>(errorHandler))
{
    markThread(members_->httpContext.ioContext(), id_);
    markThread(members_->workingPool.getIoService(), id_);
    markThread(members_->secondPool.getIoService(), id_);
}

AsyncContext::~AsyncContext()
{
    if (!members_ || !runningOnOwnThread())
        return;
    // Released on one of its own threads, which the teardown would have to
    // join: a thread of its own does that once this one has let go.
    Log2::write_impl(severity::warning, "AsyncContext: destroyed on its own thread, torn down in the background");
    std::thread([members = std::shared_ptr<Members>(std::move(members_))]() mutable { members.reset(); }).detach();
}

template <typename Get>
decltype(auto) AsyncContext::readMember(Get get, const char* function)
{
    boost::shared_lock<boost::shared_mutex> lock(lock_, boost::try_to_lock);
    if (!lock.owns_lock()) {
        boost::throw_exception(std::runtime_error("AsyncContext: deadlock detected"),
                               boost::source_location(__FILE__, __LINE__, function));
    }
    if (!members_) {
        boost::throw_exception(std::runtime_error("AsyncContext: disposed"),
                               boost::source_location(__FILE__, __LINE__, function));
    }
    return get(*members_);
}

boost::asio::io_service& AsyncContext::getHttpService()
{
    return readMember([](Members& m) -> boost::asio::io_service& { return m.httpContext.ioContext(); },
                      BOOST_CURRENT_FUNCTION);
}

boost::asio::io_service& AsyncContext::getWorkingService()
{
    return readMember([](Members& m) -> boost::asio::io_service& { return m.workingPool.getIoService(); },
                      BOOST_CURRENT_FUNCTION);
}

http::HttpApplicationContext& AsyncContext::getHttpContext()
{
    return readMember([](Members& m) -> http::HttpApplicationContext& { return m.httpContext; },
                      BOOST_CURRENT_FUNCTION);
}

bool AsyncContext::runningOnOwnThread() const
{
    return contextOfThisThread == id_;
}

void AsyncContext::dispose()
{
    if (runningOnOwnThread())
        boost::throw_exception(std::logic_error("AsyncContext: dispose() called from one of its own threads"));
    // A thread of its own takes the lock, so that the caller never holds it;
    // a std::system_error when it cannot start leaves the context as it was.
    std::thread teardown([this] {
        try {
            boost::unique_lock<boost::shared_mutex> lock(lock_);
            members_.reset();
        } catch (...) {
            Log2::write_impl(severity::error,
                             "AsyncContext: teardown failed: " + boost::current_exception_diagnostic_information());
        }
    });
    teardown.join();
}

bool AsyncContext::disposed() const
{
    boost::shared_lock<boost::shared_mutex> lock(lock_, boost::try_to_lock);
    return lock.owns_lock() && !members_;
}

void AsyncContext::postToWorkingPool(boost::function<void()> work) const
{
    boost::shared_lock<boost::shared_mutex> lock(lock_, boost::try_to_lock);
    if (lock.owns_lock() && members_)
        members_->workingPool.post(work);
}

bool AsyncContext::postToSecondPool(boost::function<void()> work) const
{
    boost::shared_lock<boost::shared_mutex> lock(lock_, boost::try_to_lock);
    if (!lock.owns_lock() || !members_)
        return false;
    members_->secondPool.post(work);
    return true;
}

} // namespace orvane
