/*
 * Runs the event collector peer through LoopbackDaemon and reads back the JSON lines that the peer
 * records in a temporary folder. requests() parses the whole record file again on each call. The
 * wait functions poll it every 10 ms for up to 30 s, and release() sends a plain GET /release over
 * a loopback socket of its own.
 */
#include "support/event_collector.h"

#include "support/file_contents.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace framory::test {

std::string EventCollector::Request::target() const
{
    // The target lies between the first and the last space: "GET /c?v=1 HTTP/1.1" has spaces at 3
    // and 10, which gives substr(4, 6) = "/c?v=1"; with fewer than two spaces the result is empty.
    const std::size_t start = line.find(' ');
    const std::size_t end = line.rfind(' ');
    return start == std::string::npos || end <= start ? std::string() : line.substr(start + 1, end - start - 1);
}

EventCollector::EventCollector()
{
    const std::string script = std::string(FRAMORY_TEST_PEERS) + "/event_collector.py";
    const std::string record = dir_.file("requests.jsonl");
    // The daemon passes in the port it chose, and the lambda turns that port into the peer's
    // command line.
    daemon_ = std::make_unique<LoopbackDaemon>([&](int port) {
        return std::vector<std::string>{"python3", script, std::to_string(port), record};
    });
}

std::string EventCollector::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port()) + path;
}

std::vector<EventCollector::Request> EventCollector::requests() const
{
    std::vector<Request> result;
    std::istringstream lines(readFile(dir_.file("requests.jsonl")));
    for (std::string line; std::getline(lines, line);) {
        // A line still being written has no end yet.
        const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        // Parsing without exceptions marks a partial line as discarded, and reading stops there,
        // so only the complete leading lines are returned.
        if (entry.is_discarded())
            break;
        Request request{entry.at("line").get<std::string>(), {}};
        for (const auto& header : entry.at("headers"))
            request.headers.emplace_back(header.at(0).get<std::string>(), header.at(1).get<std::string>());
        result.push_back(std::move(request));
    }
    return result;
}

std::vector<EventCollector::Request> EventCollector::waitForRequests(std::size_t count) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<Request> seen = requests();
    // After the deadline the shorter list is returned as it is; no test failure is raised here.
    while (seen.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        seen = requests();
    }
    return seen;
}

std::vector<EventCollector::Request> EventCollector::waitForNewRequests(std::size_t seen, std::size_t count) const
{
    std::vector<Request> all = waitForRequests(seen + count);
    // min keeps the erase inside the vector: with seen=3 and count=2 it waits for 5 requests, but
    // if only 2 arrived, both are erased and the result is empty.
    all.erase(all.begin(), all.begin() + static_cast<long>(std::min(seen, all.size())));
    return all;
}

void EventCollector::release() const
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string request = "GET /release HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    // send runs only after connect succeeds, and a short send counts as not sent; MSG_NOSIGNAL
    // turns a closed peer into an error instead of SIGPIPE.
    const bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    // Read to the end: the collector has counted the release by then.
    char buffer[256];
    while (sent && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    ::close(fd);
    if (!sent)
        throw std::runtime_error("event collector: release not sent");
}

} // namespace framory::test
