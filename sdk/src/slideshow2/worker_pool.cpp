/*
 * Keeps the pool's state in a core held by the pool object and, after a destruction on a worker,
 * by the detached joiner. A work guard keeps each worker's run() going while the queue is empty.
 * Each posted job runs inside a wrapper that catches anything thrown, so no exception reaches
 * run() and ends a worker.
 */
#include "worker_pool.h"

#include "orvane/orv_log.h"
#include "orvane/thread_priority.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/thread/thread.hpp>

#include <optional>
#include <thread>

namespace orvane::media::slideshow2 {

struct worker_pool::core {
    boost::asio::io_context context;
    // Optional so that the destructor can drop the guard; once it is gone, run() returns when no
    // work is left.
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
    boost::thread_group threads;
    std::size_t count = 0;
};

worker_pool::worker_pool(std::size_t threads) : core_(std::make_shared<core>())
{
    core_->work.emplace(core_->context.get_executor());
    core* shared = core_.get();   // the owner keeps it alive until every worker is joined
    for (std::size_t i = 0; i < threads; ++i)
        shared->threads.create_thread([shared] {
            run_as_background_work();
            shared->context.run();
        });
    shared->count = threads;
}

worker_pool::~worker_pool()
{
    core_->work.reset();
    core_->context.stop();
    // A worker that joined the group would wait on itself forever.
    if (core_->threads.is_this_thread_in()) {
        // This worker returns from run() once the current job unwinds; the
        // joiner owns the core until then.
        std::thread([owned = core_] { owned->threads.join_all(); }).detach();
        return;
    }
    core_->threads.join_all();
}

void worker_pool::post(boost::function<void()> job)
{
    boost::asio::post(core_->context, [job = std::move(job)] {
        try {
            job();
        } catch (...) {
            orv_log_record(orv_log_error, "[worker_pool] job failed: ",
                           boost::current_exception_diagnostic_information());
        }
    });
}

std::size_t worker_pool::threads_count() const { return core_->count; }

} // namespace orvane::media::slideshow2
