#pragma once
// Peers of the HTTP tests, on the loopback address only:
//   TestCertificates  a CA and server certificates made by openssl now
//   ScriptedServer    tests/support/peers/scripted_server.py: scripted answers
//                     per request path, every request's bytes captured
//   NginxServer       nginx with a private prefix (config, pid, logs, temp
//                     folders), TLS with a given certificate, the SNI name of
//                     each request in its access log

#include "support/loopback_daemon.h"
#include "support/temp_dir.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace framory::test {

// RSA 2048 / SHA-256. "localhost" holds DNS:localhost and IP:127.0.0.1;
// "other" only DNS:other.test; both from ca.pem. "rogue" (localhost too)
// comes from another CA that nothing trusts.
class TestCertificates {
public:
    TestCertificates();
    // Only "ca": leaves come from makeLeaf (RSA keys cost time under load).
    struct CaOnly {};
    explicit TestCertificates(CaOnly);
    std::string ca() const { return dir_.file("ca.pem"); }
    std::string cert(const std::string& name) const { return dir_.file(name + ".pem"); }
    std::string key(const std::string& name) const { return dir_.file(name + ".key"); }

    // One more server certificate from `ca` ("ca" or "untrusted-ca") with the
    // given subjectAltName list ("DNS:a.test,DNS:*.a.test").
    void makeLeaf(const std::string& name, const std::string& ca, const std::string& altNames);

private:
    void makeCa(const std::string& name);

    TempDir dir_;
};

// One set per test program, its CA trusted through SSL_CERT_FILE (the
// default trust store's own override) from the first call on.
const TestCertificates& trustedCertificates();

class ScriptedServer {
public:
    struct Action {
        enum Kind { send, close, abort, stall } kind;
        std::string bytes;
    };
    using Scenario = std::map<std::string, std::vector<Action>>;   // path, or "*" for any

    static Action send(std::string bytes) { return {Action::send, std::move(bytes)}; }
    static Action close() { return {Action::close, {}}; }
    static Action abort() { return {Action::abort, {}}; }
    static Action stall() { return {Action::stall, {}}; }

    // Plain; with a certificate name of `certificates`, TLS (TLS 1.3 only
    // when `tls13Only`).
    explicit ScriptedServer(const Scenario& scenario, const TestCertificates* certificates = nullptr,
                            const std::string& certificate = "localhost", bool tls13Only = false);

    int port() const { return daemon_->port(); }
    // The bytes of the n-th request that reached the server (from 1); "" when
    // there is none.
    std::string request(int n) const;

private:
    TempDir dir_;
    std::unique_ptr<LoopbackDaemon> daemon_;
};

class NginxServer {
public:
    // TLS (1.2) with the certificate `certificate` of `certificates`; every
    // request gets 200 "served by nginx\n".
    NginxServer(const TestCertificates& certificates, const std::string& certificate);
    int port() const { return daemon_->port(); }
    // One line per request: "<SNI name or -> <status>", once `requests`
    // lines are written.
    std::string accessLog(std::size_t requests) const;
    // One line per request: "r" when its TLS session was resumed, else ".",
    // once `requests` lines are written.
    std::string sessionsLog(std::size_t requests) const;

private:
    TempDir dir_;
    std::unique_ptr<LoopbackDaemon> daemon_;
};

} // namespace framory::test
