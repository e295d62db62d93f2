/*
 * Runs posted tasks in order on one thread; the mutex guards the queue, the running flag, the stop
 * flag and the stored failure, and one condition variable is woken on every change. post blocks
 * while the queue is full, run pops a task and runs it unlocked, and a task that throws stores its
 * exception and clears the queue, so later posts and finish rethrow it.
 */
#include "media/ordered_worker.h"

namespace orvane::media {

// A capacity of 0 becomes 1, so a post can always make progress.
ordered_worker::ordered_worker(std::size_t capacity)
    : capacity_(capacity > 0 ? capacity : 1), thread_(&ordered_worker::run, this)
{
}

ordered_worker::~ordered_worker()
{
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        stopping_ = true;
        // Waiting tasks are dropped; a running one completes before join returns.
        tasks_.clear();
    }
    changed_.notify_all();
    thread_.join();
}

void ordered_worker::rethrow_failure_locked() const
{
    if (failure_)
        std::rethrow_exception(failure_);
}

void ordered_worker::post(std::function<void()> task)
{
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        // A stored failure also ends the wait, so a post never blocks on a queue that will no
        // longer drain.
        changed_.wait(lock, [this] { return tasks_.size() < capacity_ || failure_; });
        rethrow_failure_locked();
        tasks_.push_back(std::move(task));
    }
    changed_.notify_all();
}

void ordered_worker::finish()
{
    boost::unique_lock<boost::mutex> lock(mutex_);
    // Done means an empty queue and no task in flight; a popped task that is still running counts
    // as work.
    changed_.wait(lock, [this] { return (tasks_.empty() && !running_task_) || failure_; });
    rethrow_failure_locked();
}

void ordered_worker::run()
{
    boost::unique_lock<boost::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (stopping_)
            return;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        running_task_ = true;
        lock.unlock();
        changed_.notify_all();   // room for a waiting post
        std::exception_ptr failure;
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        task = nullptr;   // what the task held goes before the next one runs
        lock.lock();
        running_task_ = false;
        if (failure) {
            failure_ = failure;
            tasks_.clear();
        }
        changed_.notify_all();
    }
}

} // namespace orvane::media
