#pragma once
// EventCollector: tests/support/peers/event_collector.py on a free loopback
// port: records every request's line and headers and answers by path
// ("/fail/..." 500, "/hold/..." when released, others 200).
//
//   EventCollector collector;
//   send to collector.url("/hold") + "/collect?...";
//   collector.waitForRequests(1);
//   collector.release();

#include "support/loopback_daemon.h"
#include "support/temp_dir.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace framory::test {

class EventCollector {
public:
    struct Request {
        std::string line;   // "GET /collect?v=1... HTTP/1.1"
        std::vector<std::pair<std::string, std::string>> headers;

        // The request target: "/collect?v=1...".
        std::string target() const;
    };

    EventCollector();

    int port() const { return daemon_->port(); }
    // "http://127.0.0.1:<port>" + path.
    std::string url(const std::string& path = {}) const;

    // The requests recorded so far, in arrival order.
    std::vector<Request> requests() const;
    // Waits until at least `count` requests are recorded (30 s at most) and
    // returns them; fewer when the deadline passed.
    std::vector<Request> waitForRequests(std::size_t count) const;
    // The requests after the first `seen`, once there are `count` of them
    // (or the deadline passed).
    std::vector<Request> waitForNewRequests(std::size_t seen, std::size_t count) const;
    // Lets one held request be answered.
    void release() const;

private:
    TempDir dir_;
    std::unique_ptr<LoopbackDaemon> daemon_;
};

} // namespace framory::test
