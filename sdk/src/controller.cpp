/*
 * Tracks one piece of work through Controller::Impl: the worker calls start_work and end_work,
 * while other threads cancel, pause, resume or wait. A mutex guards the running, cancelled and
 * pause/resume flags, and a condition variable wakes waiters once running_ turns false. Pause and
 * resume are requests the worker consumes by polling, each read clearing its flag. Controller is a
 * shared handle forwarding to the Impl.
 */
#include "orvane/controller.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <limits>
#include <thread>
#include <utility>

namespace orvane {

namespace {

// The detached thread holds its own copy of the shared pointer, keeping the Impl alive until the
// wait ends.
void cancelAndWaitImpl(const boost::shared_ptr<Controller::Impl>& impl,
                       const boost::function<void()>& done)
{
    impl->cancel_and_wait();
    if (done)
        done();
}

} // namespace

// Every finish signal below is emitted without holding mutex_: a slot that
// asks the controller something (isCancel, subscribe, …) must not deadlock.

boost::shared_ptr<Controller::Impl> Controller::Impl::create()
{
    return boost::make_shared<Impl>();
}

Controller::Impl::~Impl()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }
    stopped_.notify_all();
}

void Controller::Impl::start_work()
{
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = true;
}

void Controller::Impl::end_work()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }
    // running_ is cleared before the slots run, so a slot calling isStopped already sees true.
    finished_();
    stopped_.notify_all();
}

void Controller::Impl::cancel()
{
    // The signal fires before cancelled_ is set, so a slot calling isCancel sees the value from
    // before this call.
    finished_();
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
}

void Controller::Impl::cancel_and_wait()
{
    finished_();
    std::unique_lock<std::mutex> lock(mutex_);
    cancelled_ = true;
    // Blocks until end_work or the destructor clears running_, releasing the lock between wakeups.
    waitUntilStopped(lock);
}

void Controller::Impl::wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    waitUntilStopped(lock);
}

void Controller::Impl::waitUntilStopped(std::unique_lock<std::mutex>& lock)
{
    // The predicate is rechecked after every wakeup, so a spurious wakeup does not end the wait.
    stopped_.wait(lock, [this] { return !running_; });
}

bool Controller::Impl::wait_for(const std::chrono::microseconds& timeout)
{
    using clock = std::chrono::steady_clock;
    const auto now = clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    // A timeout past the clock's range waits without a deadline instead of
    // overflowing into one in the past.
    if (timeout >= std::chrono::duration_cast<std::chrono::microseconds>(clock::time_point::max() - now)) {
        waitUntilStopped(lock);
        return true;
    }
    // False if the deadline passes with the work still running, e.g. a 1000-microsecond wait on
    // work lasting a second.
    return stopped_.wait_until(lock, now + timeout, [this] { return !running_; });
}

bool Controller::Impl::isCancel() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return cancelled_;
}

bool Controller::Impl::isStopped() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !running_;
}

void Controller::Impl::pause()
{
    std::lock_guard<std::mutex> lock(mutex_);
    pauseRequested_ = true;
}

void Controller::Impl::resume()
{
    std::lock_guard<std::mutex> lock(mutex_);
    resumeRequested_ = true;
}

bool Controller::Impl::isSetPause()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Reports a request once and clears it, so two pause() calls before one poll count as one.
    return std::exchange(pauseRequested_, false);
}

bool Controller::Impl::isSetResume()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(resumeRequested_, false);
}

void Controller::Impl::emitFinishSignal()
{
    finished_();
}

void Controller::Impl::subscribeOnFinishSignal(const FinishSignal::slot_type& slot)
{
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.connect(slot);
}

Controller::Controller(const boost::shared_ptr<Impl>& impl) : impl_(impl) {}

boost::shared_ptr<Controller> Controller::create(const boost::shared_ptr<Impl>& impl)
{
    return boost::make_shared<Controller>(impl);
}

boost::shared_ptr<Controller::Impl> Controller::createImpl()
{
    return Impl::create();
}

void Controller::cancel() { impl_->cancel(); }
void Controller::cancel_and_wait() { impl_->cancel_and_wait(); }
void Controller::wait() { impl_->wait(); }
void Controller::pause() { impl_->pause(); }
void Controller::resume() { impl_->resume(); }

bool Controller::wait_for_usec(std::uint64_t microseconds)
{
    // Caps the count at what a microseconds duration holds, so UINT64_MAX becomes the longest wait
    // rather than a negative one.
    constexpr auto longest = static_cast<std::uint64_t>(std::numeric_limits<std::chrono::microseconds::rep>::max());
    return impl_->wait_for(std::chrono::microseconds(std::min(microseconds, longest)));
}

void Controller::cancel_async(const boost::function<void()>& done)
{
    // The caller does not wait; done runs on the new thread once the work has stopped.
    std::thread(cancelAndWaitImpl, impl_, done).detach();
}

bool Controller::CheckCancel(const boost::shared_ptr<Impl>& impl)
{
    // A null Impl counts as not cancelled.
    return impl && impl->isCancel();
}

Controller::Impl* Controller::dbg_get_impl() const
{
    return impl_.get();
}

} // namespace orvane
