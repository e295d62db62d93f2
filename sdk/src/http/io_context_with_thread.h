#pragma once
// IoContextWithThread: one io_context and the thread that runs it until the
// last owner goes. A handler that throws never ends the thread: the
// exception is logged ("IO thread exception: …"), handed to the error
// handler, and the loop runs again.
//
// The thread shares ownership of the io_context, so the last owner may be
// released inside a handler: the thread is then detached and destroys the
// io_context itself once run() has returned.

#include <boost/exception_ptr.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/thread.hpp>

namespace boost::asio {
class io_context;
}

namespace orvane::http {

class IoContextWithThread {
public:
    using ErrorHandler = boost::function<void(boost::exception_ptr)>;

    static boost::shared_ptr<IoContextWithThread> create(ErrorHandler errorHandler);
    ~IoContextWithThread();
    IoContextWithThread(const IoContextWithThread&) = delete;
    IoContextWithThread& operator=(const IoContextWithThread&) = delete;

    boost::asio::io_context& io() { return *io_; }

protected:
    explicit IoContextWithThread(ErrorHandler errorHandler);

private:
    static void run(const boost::shared_ptr<boost::asio::io_context>& io, const ErrorHandler& errorHandler);

    ErrorHandler errorHandler_;
    boost::shared_ptr<boost::asio::io_context> io_;
    boost::thread thread_;
};

} // namespace orvane::http
