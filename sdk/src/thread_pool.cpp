/*
 * Runs posted tasks on a group of threads that all call run on one io_context, which a work guard
 * keeps running until dispose. One mutex guards the thread list, the running-task count and the
 * disposed flag. Shrinking only marks threads: a marked thread leaves after finishing a task by
 * throwing interrupt_exeption out of run, and moves to a retired list so dispose can still join
 * it. dispose drops the guard, stops the context and joins every thread once; the destructor calls
 * it.
 */
#include "orvane/thread_pool.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/exception/diagnostic_information.hpp>

#include <iostream>

namespace orvane {

struct thread_pool::WorkGuard {
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard;
};

thread_pool::thread_pool(unsigned long threads, error_handler handler)
    : context_(std::make_unique<boost::asio::io_context>()),
      work_(std::make_unique<WorkGuard>(WorkGuard{boost::asio::make_work_guard(*context_)})),
      handler_(std::move(handler))
{
    // start_threads changes the thread list that workers read under this mutex.
    boost::lock_guard<boost::mutex> lock(mutex_);
    start_threads(threads);
}

thread_pool::~thread_pool()
{
    dispose();
}

boost::asio::io_context& thread_pool::getIoService()
{
    return *context_;
}

void thread_pool::post_task(boost::function<void()> task)
{
    // The task runs inside run_task, so the running count and removal marks are updated around it.
    boost::asio::post(*context_, [this, task = std::move(task)] { run_task(task); });
}

void thread_pool::run_task(const boost::function<void()>& task)
{
    onStartTask();
    try {
        task();
    } catch (...) {
        // The failure still ends the task's bookkeeping; a worker marked for
        // removal reports it and leaves instead of going back to work.
        bool leaving = false;
        {
            boost::lock_guard<boost::mutex> lock(mutex_);
            leaving = end_task_bookkeeping();
        }
        // On a thread not marked for removal the failure reaches working_thread, which reports it
        // and calls run again.
        if (!leaving)
            throw;
        report_exception();
        // interrupt_exeption ends the worker's loop in working_thread.
        throw interrupt_exeption();
    }
    onEndTask();
}

void thread_pool::onStartTask()
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    ++running_tasks_;
}

void thread_pool::onEndTask()
{
    bool leaving = false;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        leaving = end_task_bookkeeping();
    }
    if (leaving)
        throw interrupt_exeption();
}

bool thread_pool::end_task_bookkeeping()
{
    // The count never drops below zero.
    if (running_tasks_ > 0)
        --running_tasks_;
    return remove_if_marked(boost::this_thread::get_id());
}

void thread_pool::working_thread()
{
    for (;;) {
        try {
            // With the work guard held, run returns only after dispose stops the context, and that
            // ends the thread; any other exception is reported and the thread goes back into run.
            context_->run();
            return;
        } catch (const interrupt_exeption&) {
            return;
        } catch (...) {
            report_exception();
        }
    }
}

void thread_pool::report_exception()
{
    const boost::exception_ptr error = boost::current_exception();
    // Stays "<empty>" when no exception is current.
    std::string text = "<empty>";
    if (error) {
        try {
            boost::rethrow_exception(error);
        } catch (...) {
            text = boost::current_exception_diagnostic_information(true);
        }
    }
    // One write, so lines of workers failing at once do not interleave.
    std::cerr << ("Unexpected exception in working thread: " + text + "\n") << std::flush;
    if (handler_)
        handler_(error);
}

void thread_pool::set_threads_count(std::size_t count)
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    // Earlier marks are cleared first, so repeated shrinks do not add up.
    reset_remove_flags();
    const std::size_t current = group_.size();
    // Growing starts the difference unless the pool is disposed; shrinking marks threads, so going
    // from 5 to 3 marks two, and each leaves when it next finishes a task.
    if (current < count && !disposed_)
        start_threads(count - current);
    else if (count < current)
        mark_remove(current - count);
}

void thread_pool::add_threads(std::size_t count)
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    if (!disposed_)
        start_threads(count);
}

void thread_pool::start_threads(std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        threads_.push_back({group_.create_thread([this] { working_thread(); }), false});
}

void thread_pool::reset_remove_flags()
{
    for (ThreadDesc& desc : threads_)
        desc.remove = false;
}

void thread_pool::mark_remove(std::size_t count)
{
    // Marks from the front of the list, at most count threads.
    for (auto it = threads_.begin(); it != threads_.end() && count > 0; ++it, --count)
        it->remove = true;
}

bool thread_pool::remove_if_marked(boost::thread::id id)
{
    // After dispose no thread is removed, so the group and the retired list stay fixed while they
    // are joined.
    if (disposed_)
        return false;
    for (auto it = threads_.begin(); it != threads_.end(); ++it) {
        if (it->thread->get_id() != id)
            continue;
        if (!it->remove)
            return false;
        group_.remove_thread(it->thread);
        // The removed thread still runs until it unwinds, so it is kept here for dispose to join.
        retired_.emplace_back(it->thread);
        threads_.erase(it);
        return true;
    }
    return false;
}

void thread_pool::dispose()
{
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (disposed_)
            return;
        disposed_ = true;
        // Dropping the guard and stopping the context make every worker's run return.
        work_.reset();
        context_->stop();
    }
    // Outside the lock: a worker finishing a task takes it in onEndTask.
    // Nothing changes the group or the retired list once disposed_ is set.
    group_.join_all();
    for (const auto& thread : retired_)
        thread->join();
}

} // namespace orvane
