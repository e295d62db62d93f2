/*
 * Runs posted work one task at a time on a dedicated thread. The object and the thread lambda
 * share the Queue through a shared_ptr, so the thread keeps a valid queue even after the
 * destructor has detached it. The stopped flag, set under the mutex, ends both post and run: post
 * then discards new work, and run exits at its next wake without draining the queue.
 */
#include "serial_worker.h"

#include "orvane/orv_log.h"

#include <boost/exception/diagnostic_information.hpp>

#include <utility>

namespace orvane::instagram2 {

// The thread captures its own copy of queue_, which therefore must be built before thread_ starts.
SerialWorker::SerialWorker() : queue_(std::make_shared<Queue>()), thread_([queue = queue_] { run(queue); }) {}

SerialWorker::~SerialWorker()
{
    {
        std::lock_guard<std::mutex> lock(queue_->mutex);
        queue_->stopped = true;
        // Pending work is cleared under the lock, so no task starts once stopped is set.
        queue_->work.clear();
    }
    queue_->wake.notify_one();
    // Joining itself is impossible: the thread ends on its own after the
    // work that destroyed its owner.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

void SerialWorker::post(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock(queue_->mutex);
        if (queue_->stopped)
            return;
        queue_->work.push_back(std::move(work));
    }
    queue_->wake.notify_one();
}

void SerialWorker::run(const std::shared_ptr<Queue>& queue)
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(queue->mutex);
            // stopped is tested before the queue, so work still queued at stop is never run.
            queue->wake.wait(lock, [&] { return queue->stopped || !queue->work.empty(); });
            if (queue->stopped)
                return;
            work = std::move(queue->work.front());
            queue->work.pop_front();
        }
        // The task runs without the lock held, so it may post more work without deadlocking.
        try {
            work();
        } catch (...) {
            orv_log_record(orv_log_error, "[SerialWorker] unexpected error: ",
                           boost::current_exception_diagnostic_information());
        }
    }
}

} // namespace orvane::instagram2
