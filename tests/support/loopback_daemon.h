#pragma once
// LoopbackDaemon: a server or proxy for a test, on a free 127.0.0.1 port,
// stopped by its pid when the object goes. The port is found by binding
// 127.0.0.1:0 and releasing it; a daemon that exits before it answers (the
// port was taken in between: ctest runs programs in parallel) is started
// again on another port. Ready means a TCP connect succeeds. The daemon gets
// SIGTERM when the thread that started it ends, so start it from the test's
// own thread.
//
//   LoopbackDaemon nginx([&](int port) { return std::vector<std::string>{"nginx", "-c", conf(port)}; });
//   connectTo(nginx.port());

#include <functional>
#include <string>
#include <vector>

namespace framory::test {

class LoopbackDaemon {
public:
    using CommandLine = std::function<std::vector<std::string>(int port)>;

    // Throws std::runtime_error when no start answers within the deadline.
    explicit LoopbackDaemon(const CommandLine& commandLine);
    ~LoopbackDaemon();
    LoopbackDaemon(const LoopbackDaemon&) = delete;
    LoopbackDaemon& operator=(const LoopbackDaemon&) = delete;

    int port() const { return port_; }
    // Stops the daemon (SIGTERM, then waits for it).
    void stop();

private:
    bool start(const std::vector<std::string>& argv, int port);

    int pid_ = -1;
    int port_ = 0;
};

// A port that nothing listened on a moment ago.
int freeLoopbackPort();

} // namespace framory::test
