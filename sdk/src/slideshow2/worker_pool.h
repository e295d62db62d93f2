#pragma once
// worker_pool: threads that all run one Boost.Asio io_context, for the photo
// manager and the face detector. Destruction stops the context (queued jobs
// are dropped) and joins the workers, so a running job finishes first. A pool
// never joins itself: destroyed on one of its own workers (a job released the
// pool's last owner), it leaves the joining to a detached thread. The workers
// run as background work (orvane/thread_priority.h).

#include <boost/function.hpp>

#include <cstddef>
#include <memory>

namespace orvane::media::slideshow2 {

class worker_pool {
public:
    explicit worker_pool(std::size_t threads);
    ~worker_pool();
    worker_pool(const worker_pool&) = delete;
    worker_pool& operator=(const worker_pool&) = delete;

    // Runs `job` on a worker; an exception leaving it is logged.
    void post(boost::function<void()> job);
    std::size_t threads_count() const;

private:
    struct core;
    std::shared_ptr<core> core_;
};

} // namespace orvane::media::slideshow2
