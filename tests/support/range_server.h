#pragma once
// RangeServer: tests/support/peers/range_server.py on a free loopback port. It
// serves one resource file for every path and answers each request after the
// matching entry of a JSON plan (short bodies, ignored or shifted ranges,
// 404, 416, gzip, a shrunk resource; see the script):
//
//   RangeServer server(file, R"([{"send": 1000}, {}])");   // break, then serve
//   ... download ...
//   EXPECT_EQ(server.rangeHeader(2), "bytes=1000-");

#include "support/loopback_daemon.h"
#include "support/temp_dir.h"

#include <memory>
#include <string>

namespace framory::test {

class RangeServer {
public:
    RangeServer(const std::string& resource, const std::string& planJson);

    int port() const { return daemon_->port(); }
    std::string url(const std::string& path = "/file.bin") const;
    // How many requests reached the server so far.
    int requests() const;
    // The head of the n-th request (from 1); "" when there is none.
    std::string request(int n) const;
    // The value of the n-th request's Range field; "" without one.
    std::string rangeHeader(int n) const;

private:
    TempDir dir_;
    std::unique_ptr<LoopbackDaemon> daemon_;
};

} // namespace framory::test
