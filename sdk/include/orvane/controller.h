#pragma once
// Cancel, pause and wait for a long-running job. The job and its owner share
// one Controller::Impl: the job marks itself running and polls for requests,
// the owner cancels, pauses, resumes and waits.
//
//     job:   impl->start_work(); while (!impl->isCancel()) step(); impl->end_work();
//     owner: Controller(impl).cancel_and_wait();

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orvane {

class Controller {
public:
    class Impl {
    public:
        using FinishSignal = boost::signals2::signal<void()>;

        static boost::shared_ptr<Impl> create();
        Impl() = default;
        Impl(const Impl&) = delete;
        Impl& operator=(const Impl&) = delete;
        ~Impl();

        void start_work();
        // Clears running, emits the finish signal, then wakes every waiter.
        void end_work();
        // Emits the finish signal, then sets cancelled.
        void cancel();
        // As cancel, then blocks until the job is no longer running.
        void cancel_and_wait();
        void wait();
        // True when the job is not running (any more) within `timeout`.
        bool wait_for(const std::chrono::microseconds& timeout);

        bool isCancel() const;
        bool isStopped() const;

        void pause();
        void resume();
        // Each request is seen once: reading a flag clears it.
        bool isSetPause();
        bool isSetResume();

        void emitFinishSignal();
        // Lasts as long as the signal; slots run on the thread that cancels or
        // ends the job, never under the controller's lock, so they may call
        // back into it.
        void subscribeOnFinishSignal(const FinishSignal::slot_type& slot);

    private:
        void waitUntilStopped(std::unique_lock<std::mutex>& lock);

        mutable std::mutex mutex_;
        std::condition_variable stopped_;
        FinishSignal finished_;
        bool cancelled_ = false;
        bool pauseRequested_ = false;
        bool resumeRequested_ = false;
        bool running_ = false;
    };

    explicit Controller(const boost::shared_ptr<Impl>& impl);
    static boost::shared_ptr<Controller> create(const boost::shared_ptr<Impl>& impl);
    static boost::shared_ptr<Impl> createImpl();

    void cancel();
    void cancel_and_wait();
    void wait();
    void pause();
    void resume();
    // True when the job has finished within `microseconds`.
    bool wait_for_usec(std::uint64_t microseconds);
    // cancel_and_wait on a detached thread, then `done` (when not empty) on
    // that thread. Returns at once.
    void cancel_async(const boost::function<void()>& done);

    static bool CheckCancel(const boost::shared_ptr<Impl>& impl);
    Impl* dbg_get_impl() const;

private:
    boost::shared_ptr<Impl> impl_;
};

} // namespace orvane
