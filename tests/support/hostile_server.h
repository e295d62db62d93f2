#pragma once
// HostileServer: tests/support/peers/hostile_server.py on a free loopback
// port: HTTP, TLS (the "localhost" certificate of the given set), SOCKS4 and
// SOCKS5 on one port, each with the answers that broke clients before (a
// coding chain with bytes after its end, cut proxy replies, a TLS close
// before the status line, floods of cookies; see the script).
//
//   HostileServer server(certificates);
//   download(server.url("/chain-trailing"));
//   proxy {SOCKS5, "127.0.0.1", server.port()} to "http://cut.test/"

#include "support/loopback_daemon.h"
#include "support/loopback_peers.h"
#include "support/temp_dir.h"

#include <memory>
#include <string>

namespace framory::test {

class HostileServer {
public:
    explicit HostileServer(const TestCertificates& certificates);

    int port() const { return daemon_->port(); }
    // "http://127.0.0.1:<port><path>"; with `tls`, "https://localhost:…".
    std::string url(const std::string& path, bool tls = false) const;
    // The head of the n-th request that reached the server (from 1).
    std::string request(int n) const;
    // How many requests reached it so far.
    int requests() const;
    // The body every coded answer decodes to.
    static std::string plainBody();

private:
    TempDir dir_;
    std::unique_ptr<LoopbackDaemon> daemon_;
};

} // namespace framory::test
