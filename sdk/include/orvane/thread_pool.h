#pragma once
// Worker threads that all run one Boost.Asio io_context. A task that throws is
// reported ("Unexpected exception in working thread: …" on standard error and
// the error handler) and its worker goes back to work. The pool can grow and
// shrink while it runs; dispose() (or the destructor) stops it and joins the
// workers, dropping tasks that have not started.
//
// Dispose the pool from a thread that is not one of its workers.

#include <boost/exception_ptr.hpp>
#include <boost/function.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <cstddef>
#include <list>
#include <memory>

namespace boost::asio {
class io_context;
}

namespace orvane {

class thread_pool {
public:
    using error_handler = boost::function<void(boost::exception_ptr)>;

    // Thrown on a worker to make it leave the pool.
    struct interrupt_exeption {};

    thread_pool(unsigned long threads, error_handler handler);
    ~thread_pool();
    thread_pool(const thread_pool&) = delete;
    thread_pool& operator=(const thread_pool&) = delete;

    boost::asio::io_context& getIoService();

    // Runs a copy of `task` on a worker between onStartTask() and onEndTask().
    // An empty boost::function fails on the worker with bad_function_call.
    template <typename Task>
    void post(const Task& task)
    {
        post_task(boost::function<void()>(task));
    }

    // Bookkeeping around a task; work posted to getIoService() by hand calls
    // them itself. onEndTask throws interrupt_exeption on a worker that a
    // shrinking marked for removal.
    void onStartTask();
    void onEndTask();

    // Grows at once; shrinks by marking the oldest workers, each of which
    // leaves when it next ends a task.
    void set_threads_count(std::size_t count);
    void add_threads(std::size_t count);

    void dispose();

private:
    struct ThreadDesc {
        boost::thread* thread;
        bool remove;
    };
    struct WorkGuard;

    void post_task(boost::function<void()> task);
    void run_task(const boost::function<void()>& task);
    void working_thread();
    void report_exception();

    // The helpers below expect mutex_ to be held.
    void start_threads(std::size_t count);
    void reset_remove_flags();
    void mark_remove(std::size_t count);
    // Decrements the running count; true when the calling worker was marked
    // and has now left the pool's books.
    bool end_task_bookkeeping();
    bool remove_if_marked(boost::thread::id id);

    std::list<ThreadDesc> threads_;
    std::unique_ptr<boost::asio::io_context> context_;
    std::unique_ptr<WorkGuard> work_;
    boost::thread_group group_;
    // Workers that left by shrinking; joined at dispose so none outlives the pool.
    std::list<std::unique_ptr<boost::thread>> retired_;
    std::size_t running_tasks_ = 0;
    boost::mutex mutex_;
    bool disposed_ = false;
    error_handler handler_;
};

} // namespace orvane
