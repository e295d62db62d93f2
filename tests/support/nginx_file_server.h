#pragma once
// NginxFileServer: nginx on 127.0.0.1 serving the files of a folder over
// plain HTTP, for transfers with real bodies:
//   /name         the file as it is
//   /slow/name    the file at `rate` bytes per second (nginx limit_rate)
//   /gzip/name    the file compressed on the fly (chunked, no length)
//   /redirect/<scheme>/<host[:port]>/rest
//                 302 to <scheme>://<host[:port]>/rest, the query kept
// or, given certificates, over TLS 1.2 (optionally offering one cipher only,
// by its OpenSSL name). Every request goes to an access log (requests()).

#include "support/loopback_daemon.h"
#include "support/temp_dir.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace framory::test {

class TestCertificates;

class NginxFileServer {
public:
    // `rate`: an nginx size ("512k", "4m").
    NginxFileServer(const std::string& root, const std::string& rate, const TestCertificates* certificates = nullptr,
                    const std::string& cipher = {});
    int port() const { return daemon_->port(); }
    std::string url(const std::string& path) const
    {
        return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port()) + path;
    }
    // The requests answered so far, one "GET /path 200" line each, in order;
    // nginx writes a line once the answer is sent, so a client that expects
    // `atLeast` lines waits for them.
    std::string accessLog(std::size_t atLeast = 0) const;
    std::vector<std::string> requests(std::size_t atLeast = 0) const;

private:
    bool tls_;
    TempDir dir_;
    std::unique_ptr<LoopbackDaemon> daemon_;
};

} // namespace framory::test
