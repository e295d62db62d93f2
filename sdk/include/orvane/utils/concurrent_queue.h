#pragma once
// A bounded blocking first-in-first-out queue with timed push and pop. The
// media library hands decoded frames from a reader thread to their consumer
// through it, and keeps demuxed packets in unbounded ones.
//
//     concurrent_queue<frame_ptr> frames(7);
//     if (!frames.timed_push(frame, boost::posix_time::milliseconds(10))) { /* full */ }

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include <cstddef>
#include <deque>
#include <limits>
#include <utility>

namespace orvane::utils {

template <typename Item>
class concurrent_queue {
public:
    // The largest size_t makes the queue unbounded.
    static constexpr size_t unbounded = std::numeric_limits<size_t>::max();

    explicit concurrent_queue(size_t capacity = unbounded) : capacity_(capacity) {}
    concurrent_queue(const concurrent_queue&) = delete;
    concurrent_queue& operator=(const concurrent_queue&) = delete;

    // Waits while the queue is full.
    void push(Item item)
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        not_full_.wait(lock, [this] { return items_.size() < capacity_; });
        items_.push_back(std::move(item));
        lock.unlock();
        not_empty_.notify_one();
    }

    // False when every wait of `timeout` ended with the queue still full.
    bool timed_push(const Item& item, const boost::posix_time::time_duration& timeout)
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        while (items_.size() >= capacity_) {
            if (!not_full_.timed_wait(lock, timeout) && items_.size() >= capacity_)
                return false;
        }
        items_.push_back(item);
        lock.unlock();
        not_empty_.notify_one();
        return true;
    }

    // Waits while the queue is empty.
    void wait_and_pop(Item& item)
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        not_empty_.wait(lock, queue_not_empty{items_});
        take(item, lock);
    }

    // False when no item arrived within `timeout`.
    bool timed_wait_and_pop(Item& item, const boost::posix_time::time_duration& timeout)
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        if (!not_empty_.timed_wait(lock, timeout, queue_not_empty{items_}))
            return false;
        take(item, lock);
        return true;
    }

    // False at once when the queue is empty.
    bool try_pop(Item& item)
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        if (items_.empty())
            return false;
        take(item, lock);
        return true;
    }

    // Pops the items at the front while `stale(item)` holds; returns how
    // many went. The items are destroyed after the lock is released.
    template <typename Predicate>
    size_t pop_while(Predicate stale)
    {
        std::deque<Item> taken;
        {
            boost::lock_guard<boost::mutex> lock(mutex_);
            while (!items_.empty() && stale(items_.front())) {
                taken.push_back(std::move(items_.front()));
                items_.pop_front();
            }
        }
        if (!taken.empty())
            not_full_.notify_one();
        return taken.size();
    }

    // The items are destroyed after the lock is released.
    void clear()
    {
        std::deque<Item> taken;
        {
            boost::lock_guard<boost::mutex> lock(mutex_);
            taken.swap(items_);
        }
        not_full_.notify_one();
    }

    size_t size() const
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return items_.size();
    }
    bool empty() const { return size() == 0; }

private:
    struct queue_not_empty {
        const std::deque<Item>& items;
        bool operator()() const { return !items.empty(); }
    };

    void take(Item& item, boost::unique_lock<boost::mutex>& lock)
    {
        item = std::move(items_.front());
        items_.pop_front();
        lock.unlock();
        not_full_.notify_one();
    }

    std::deque<Item> items_;
    mutable boost::mutex mutex_;
    boost::condition_variable not_full_;
    boost::condition_variable not_empty_;
    const size_t capacity_;
};

} // namespace orvane::utils
