#pragma once
// ordered_worker: runs tasks one after another, in the order they were
// posted, on a thread of its own, with at most `capacity` tasks waiting. The
// encode road hands it the audio encoding and the muxing, so the thread that
// feeds the video encoder does not wait for them, while the file receives
// the same packets in the same order as when one thread did everything.
//
//     ordered_worker output(32);
//     output.post([&] { muxer->write_packet(packet, 0); });
//     output.finish();   // every task done; a task's failure is thrown here
//
// The first task that throws ends the work: later tasks are dropped, and
// every later post and finish throws its exception.

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>

namespace orvane::media {

class ordered_worker {
public:
    // Throws boost::thread_resource_error when the thread cannot start.
    explicit ordered_worker(std::size_t capacity);
    // Drops the waiting tasks and waits for the running one.
    ~ordered_worker();
    ordered_worker(const ordered_worker&) = delete;
    ordered_worker& operator=(const ordered_worker&) = delete;

    // Waits while `capacity` tasks wait; throws the failure of an earlier task.
    void post(std::function<void()> task);
    // Waits until every posted task has run; throws the failure of one.
    void finish();

private:
    void run();
    void rethrow_failure_locked() const;

    const std::size_t capacity_;
    mutable boost::mutex mutex_;
    boost::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
    bool running_task_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    boost::thread thread_;
};

} // namespace orvane::media
