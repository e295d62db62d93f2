#pragma once
// Peers and collectors of the request tests: the held-answer server
// (peers/held_server.py), a response catcher that records the delivering
// thread, and the certificates trusted by the test program.

#include "orvane/http/http_records.h"

#include <boost/function.hpp>
#include "support/loopback_daemon.h"
#include "support/loopback_peers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace framory::test {

constexpr auto responseDeadline = std::chrono::seconds(30);

// A GET request record for `url`.
inline orvane::http::HttpSimpleRequest get(const std::string& url)
{
    orvane::http::HttpSimpleRequest request;
    request.url = url;
    return request;
}

// peers/held_server.py: answers "200 OK" with the path as body; paths under
// /held/ wait until released. Counts the connections open at once.
class HeldServer {
public:
    struct State {
        std::vector<std::string> arrived;   // request paths, in arrival order
        int open = 0;
        int peak = 0;
    };

    HeldServer();
    int port() const { return daemon_.port(); }
    std::string url(const std::string& path) const;

    State state() const;
    // The state once `count` requests have arrived (30 s at most).
    State waitForArrivals(std::size_t count) const;
    void release(const std::string& path) const;

private:
    State control(const std::string& path) const;

    LoopbackDaemon daemon_;
};

// Collects delivered responses, with the thread each came on. Held by
// shared pointer, so that a late delivery still finds it:
//   auto responses = std::make_shared<Responses>();
class Responses : public std::enable_shared_from_this<Responses> {
public:
    struct Delivery {
        orvane::http::HttpSimpleResponse response;
        std::thread::id thread;
    };

    // A callback for HttpRequestPerform::perform.
    boost::function<void(orvane::http::HttpSimpleResponse&&)> callback();
    // A callback for the request pool, which passes a const reference.
    boost::function<void(const orvane::http::HttpSimpleResponse&)> poolCallback();

    // Waits until `count` responses have come; the n-th (from 0) or nullopt.
    std::optional<Delivery> waitFor(std::size_t index);
    std::size_t count() const;

private:
    void add(orvane::http::HttpSimpleResponse response);

    mutable std::mutex mutex_;
    std::condition_variable added_;
    std::vector<Delivery> deliveries_;
};

// Polls `condition` until it holds or 30 s have passed.
template <typename Condition>
bool eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + responseDeadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace framory::test
