// IoContextWithThread.

#include "http/io_context_with_thread.h"

#include "orvane/log2.h"
#include "orvane/logger.h"
#include "orvane/make_shared_helper.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>
#include <boost/system/system_error.hpp>

namespace orvane::http {

boost::shared_ptr<IoContextWithThread> IoContextWithThread::create(ErrorHandler errorHandler)
{
    return boost::make_shared<MakeSharedHelper<IoContextWithThread>>(std::move(errorHandler));
}

IoContextWithThread::IoContextWithThread(ErrorHandler errorHandler)
    : errorHandler_(std::move(errorHandler)), io_(boost::make_shared<boost::asio::io_context>(1))
{
    // When the last handle goes on this very thread (a transfer's owner
    // released from one of its handlers), the io_context dies with this
    // copy: drop it while the thread still runs, not in the thread's
    // teardown, where the handlers it destroys could no longer log.
    thread_ = boost::thread([io = io_, handler = errorHandler_]() mutable {
        run(io, handler);
        io.reset();
    });
}

IoContextWithThread::~IoContextWithThread()
{
    io_->stop();
    if (thread_.get_id() == boost::this_thread::get_id())
        thread_.detach();
    else if (thread_.joinable())
        thread_.join();
}

void IoContextWithThread::run(const boost::shared_ptr<boost::asio::io_context>& io, const ErrorHandler& errorHandler)
{
    for (;;) {
        auto guard = boost::asio::make_work_guard(*io);
        try {
            boost::system::error_code ec;
            const std::size_t handlers = io->run(ec);
            if (ec)
                throw boost::system::system_error(ec);
            Log2::write_impl(severity::info, orvane::aux::format("IO thread: %1% handlers were executed", handlers));
            return;
        } catch (...) {
            guard.reset();
            const boost::exception_ptr error = boost::current_exception();
            const std::string text = error ? boost::current_exception_diagnostic_information() : "<empty>";
            Log2::write_impl(severity::error, "IO thread exception: " + text);
            if (errorHandler) {
                try {
                    errorHandler(error);
                } catch (...) {
                    Log2::write_impl(severity::error, "IO thread error handler failed: " +
                                                          boost::current_exception_diagnostic_information());
                }
            }
        }
    }
}

} // namespace orvane::http
