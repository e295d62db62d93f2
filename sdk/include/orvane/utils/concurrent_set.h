#pragma once
// A bounded set that blocks its inserters while it is full. The request pool
// keeps its downloads in flight in one: the worker waits in insert() until a
// finished download's remove() makes room.
//
//     ConcurrentSet<boost::shared_ptr<Download>> active(20);
//     active.insert(download);   // waits while 20 are in
//     active.remove(download);   // wakes the waiting worker

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include <cstdint>
#include <set>

namespace orvane::utils {

template <typename T>
class ConcurrentSet {
public:
    explicit ConcurrentSet(std::uint64_t maxSize) : maxSize_(maxSize) {}
    ConcurrentSet(const ConcurrentSet&) = delete;
    ConcurrentSet& operator=(const ConcurrentSet&) = delete;

    // Waits while the set is full, then adds `value`. A value already present
    // adds nothing and wakes nobody.
    void insert(const T& value)
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        condition_.wait(lock, [this] { return items_.size() < maxSize_; });
        if (!items_.insert(value).second)
            return;
        lock.unlock();
        condition_.notify_all();
    }

    // Like insert(), but gives up waiting once `stop()` answers true; then
    // returns false. `stop` is asked under the lock, so whoever makes it true
    // must call wake() afterwards.
    template <typename Stop>
    bool insertUnless(const T& value, Stop stop)
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        condition_.wait(lock, [&] { return stop() || items_.size() < maxSize_; });
        if (stop())
            return false;
        if (!items_.insert(value).second)
            return true;
        lock.unlock();
        condition_.notify_all();
        return true;
    }

    // Whether `value` was present. An empty set wakes nobody.
    bool remove(const T& value)
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        if (items_.empty())
            return false;
        const bool erased = items_.erase(value) > 0;
        lock.unlock();
        condition_.notify_all();
        return erased;
    }

    // Wakes every waiter to look at its stop condition again.
    void wake()
    {
        { boost::lock_guard<boost::mutex> lock(mutex_); }
        condition_.notify_all();
    }

    std::size_t size() const
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return items_.size();
    }

private:
    std::set<T> items_;
    boost::condition_variable condition_;
    const std::uint64_t maxSize_;
    mutable boost::mutex mutex_;
};

} // namespace orvane::utils
