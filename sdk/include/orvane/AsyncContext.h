#pragma once
// AsyncContext: the execution environment of the photo-service client and the
// photo library store: an HTTP context with its own I/O thread, a one-thread
// working pool on which their steps run (and to which the asynchronous
// request performers deliver responses), and a second one-thread pool.
//
// dispose() may run while other threads still reach for the context: every
// reader only tries the lock, so while the teardown waits for it
//   - the getters throw std::runtime_error "AsyncContext: deadlock detected"
//     instead of blocking (a working-pool task that the teardown is about to
//     join would otherwise hang it);
//   - runAsync drops its work without a word.
// After dispose() the getters throw std::runtime_error "AsyncContext:
// disposed" and runAsync still drops its work.
//
//   auto context = boost::make_shared<AsyncContext>(AsyncContext::ErrorHandler());
//   AsyncContext::runAsync(boost::weak_ptr<AsyncContext>(context), &Job::step, job, 3);
//   ...
//   context->dispose();   // from a thread that is not one of the context's

#include "orvane/http/http_context.h"
#include "orvane/inheritable_enable_shared_from_this.h"
#include "orvane/thread_pool.h"

#include <boost/exception_ptr.hpp>
#include <boost/function.hpp>
#include <boost/thread/shared_mutex.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace boost::asio {
class io_context;
using io_service = io_context;
} // namespace boost::asio

namespace orvane {

class AsyncContext : public inheritable_enable_shared_from_this<AsyncContext> {
public:
    using ErrorHandler = boost::function<void(boost::exception_ptr)>;

    // `errorHandler` (may be empty) receives exceptions that escape work on
    // the pools or handlers on the HTTP I/O thread; they are logged either way
    // and the thread goes on.
    explicit AsyncContext(ErrorHandler errorHandler);
    // Stops and joins whatever dispose() has not.
    virtual ~AsyncContext();
    AsyncContext(const AsyncContext&) = delete;
    AsyncContext& operator=(const AsyncContext&) = delete;

    // The io_context of the HTTP context's I/O thread.
    boost::asio::io_service& getHttpService();
    // The working pool's io_context: work posted to it runs on its thread.
    boost::asio::io_service& getWorkingService();
    // Copies share its I/O thread.
    http::HttpApplicationContext& getHttpContext();

    // Stops and joins both pools and the HTTP context's thread, on a thread of
    // its own, once the getters and postings in progress have let go; returns
    // when that is done. Work not yet started never runs. Throws
    // std::logic_error when called from one of the context's own threads,
    // which it would have to join.
    void dispose();
    // True once a dispose() has finished; false while one is under way.
    bool disposed() const;

    // Posts a copy of `work` to the working pool; drops it while the context
    // is disposing or disposed.
    template <typename Work>
    void runAsync(const Work& work) const
    {
        postToWorkingPool(boost::function<void()>(work));
    }

    // Posts a copy of `work` to the second pool (parsing and picture work
    // that must not hold up the working pool); false, and nothing posted,
    // while the context is disposing or disposed.
    template <typename Work>
    bool runOnSecondPool(const Work& work) const
    {
        return postToSecondPool(boost::function<void()>(work));
    }

    // The same on the context `context` points to, with copies (or the moved
    // values) of `args` for `work` (any callable, member pointers too), which
    // receives them moved; nothing when the context is gone.
    template <typename Work, typename... Args>
    static void runAsync(const boost::weak_ptr<AsyncContext>& context, Work&& work, Args&&... args)
    {
        if (const boost::shared_ptr<AsyncContext> alive = context.lock()) {
            alive->runAsync([work = std::decay_t<Work>(std::forward<Work>(work)),
                             args = std::make_tuple(std::forward<Args>(args)...)]() mutable {
                std::apply(work, std::move(args));
            });
        }
    }

    // Runs `work` under the shared lock when the context is neither disposing
    // nor disposed, so that its members stay while `work` uses them; returns
    // whether it ran. `work` must be short and must not dispose the context.
    template <typename Work>
    bool runWhileLive(Work&& work) const
    {
        boost::shared_lock<boost::shared_mutex> lock(lock_, boost::try_to_lock);
        if (!lock.owns_lock() || !members_)
            return false;
        std::forward<Work>(work)();
        return true;
    }

protected:
    // Whether the calling thread is the HTTP I/O thread or a pool's worker.
    bool runningOnOwnThread() const;

private:
    struct Members;

    void postToWorkingPool(boost::function<void()> work) const;
    bool postToSecondPool(boost::function<void()> work) const;
    // Under a shared try-lock: what `get` gives of the members, or the
    // errors above.
    template <typename Get>
    decltype(auto) readMember(Get get, const char* function);

    // Marks the context's own threads (see the source).
    const std::uint64_t id_;
    mutable boost::shared_mutex lock_;
    // Empty once disposed: the disposed flag.
    std::unique_ptr<Members> members_;
};

} // namespace orvane
