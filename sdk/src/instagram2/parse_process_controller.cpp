// ParseProcessControllerImplThread: the admission gate with its own thread.
#include "orvane/instagram2/parse_process_controller.h"

#include "orvane/log2.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <cerrno>
#include <deque>

namespace orvane::instagram2 {

namespace {

// Queued start requests are admitted oldest first by the gate's own thread, while fewer than
// processCount_ are running. Each start is posted to the io_context with an empty code, or with
// ECANCELED once the gate is destroyed.
class ParseProcessControllerImplThread : public ParseProcessControllerSettings {
public:
    ParseProcessControllerImplThread(boost::asio::io_context& io, int count)
        : io_(io), processCount_(count), thread_([this] { threadProc(); })
    {
    }

    ~ParseProcessControllerImplThread() override
    {
        {
            boost::mutex::scoped_lock lock(mutex_);
            stop_ = true;
            wakeUp_.notify_all();
        }
        // The thread posts ECANCELED to every request still queued before it ends, and the join
        // waits for this before the members are destroyed.
        thread_.join();
    }

protected:
    void waitForProcessStartImpl(const StartFunction& start) override
    {
        boost::mutex::scoped_lock lock(mutex_);
        // A request never starts here, even when a slot is free; the thread admits it.
        queue_.push_back(start);
        wakeUp_.notify_one();
    }

    void notifyProcessFinishedImpl() override
    {
        boost::mutex::scoped_lock lock(mutex_);
        wakeUp_.notify_one();
        // More ends than admissions would let more processes run than the
        // count allows.
        if (running_ > 0)
            --running_;
        else
            Log2::write_impl(severity::warning, "ParseProcessController: a finish without an admission ignored");
    }

    void setProcessCountImpl(int count) override
    {
        boost::mutex::scoped_lock lock(mutex_);
        // Lowering the count stops no running process; it only holds back admissions until
        // running_ falls below it.
        processCount_ = count;
        wakeUp_.notify_one();
    }

    int processCountImpl() const override
    {
        boost::mutex::scoped_lock lock(mutex_);
        return processCount_;
    }

private:
    // With the mutex held: the oldest waiting process gets `code`, on the
    // io_context's thread, never under the lock.
    void executeOne(const boost::system::error_code& code)
    {
        StartFunction start = std::move(queue_.front());
        queue_.pop_front();
        // Counted as running before the start function runs, so the next admission already sees
        // the slot taken.
        ++running_;
        boost::asio::post(io_, [start = std::move(start), code] { start(code); });
    }

    void threadProc()
    {
        boost::mutex::scoped_lock lock(mutex_);
        while (!stop_) {
            // One wake-up is enough after the count rises by several, because the loop keeps
            // admitting until the count is reached or the queue is empty.
            if (running_ < processCount_ && !queue_.empty()) {
                executeOne(boost::system::error_code());
                // Waiting callers get the mutex between two admissions.
                lock.unlock();
                lock.lock();
            } else {
                wakeUp_.wait(lock);
            }
        }
        cancelAll();
    }

    void cancelAll()
    {
        while (!queue_.empty())
            executeOne(boost::system::error_code(ECANCELED, boost::system::system_category()));
    }

    mutable boost::mutex mutex_;
    boost::condition_variable wakeUp_;
    boost::asio::io_context& io_;
    int running_ = 0;
    int processCount_;
    std::deque<StartFunction> queue_;
    bool stop_ = false;
    // Declared last, so the thread starts only after the mutex, queue and counters are built.
    boost::thread thread_;
};

} // namespace

boost::shared_ptr<ParseProcessControllerSettings> ParseProcessControllerSettings::create(boost::asio::io_context& io,
                                                                                         int count)
{
    return boost::make_shared<ParseProcessControllerImplThread>(io, count);
}

} // namespace orvane::instagram2
