#pragma once
// ParseProcessController: the admission gate of the library's parse
// processes. At most processCount() of them work at once; the others wait
// in arrival order. A process queues a start function; the gate's own
// thread posts it to the io_context with success once a slot is free, or
// with ECANCELED when the gate goes away first. An admitted process reports
// its end once with notifyProcessFinished().
//
//     auto gate = ParseProcessControllerSettings::create(io, 2);
//     gate->waitForProcessStart([](boost::system::error_code ec) {
//         if (!ec) { work(); gate->notifyProcessFinished(); }
//     });

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

namespace boost::asio {
class io_context;
}

namespace orvane::instagram2 {

class ParseProcessController {
public:
    using StartFunction = boost::function<void(boost::system::error_code)>;

    virtual ~ParseProcessController() = default;
    // Returns at once; `start` runs later, once, on the io_context's thread.
    void waitForProcessStart(const StartFunction& start) { waitForProcessStartImpl(start); }
    // Frees the slot of one admitted process.
    void notifyProcessFinished() { notifyProcessFinishedImpl(); }

protected:
    virtual void waitForProcessStartImpl(const StartFunction& start) = 0;
    virtual void notifyProcessFinishedImpl() = 0;
};

class ParseProcessControllerSettings : public ParseProcessController {
public:
    // Starts the admission thread; throws boost::thread_resource_error when
    // it cannot. A count below 1 admits nothing until it is raised.
    static boost::shared_ptr<ParseProcessControllerSettings> create(boost::asio::io_context& io, int count);

    void setProcessCount(int count) { setProcessCountImpl(count); }
    int processCount() const { return processCountImpl(); }

protected:
    virtual void setProcessCountImpl(int count) = 0;
    virtual int processCountImpl() const = 0;
};

} // namespace orvane::instagram2
