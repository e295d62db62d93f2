#pragma once
// Proxies of the HTTP tests, on the loopback address only, each with a
// private configuration and run folder (writable by the user a daemon drops
// to when the tests run as root):
//   ScriptedProxy  tests/support/peers/scripted_proxy.py: byte-exact
//                  exchanges, every byte it read captured
//   SquidProxy     squid, Basic credentials checked by its NCSA helper
//   TinyProxy      tinyproxy with BasicAuth
//   DanteServer    danted, SOCKS4 and SOCKS5 without authentication
//   MicroSocks     microsocks, SOCKS5 with user name and password
//   DelayingProxy  tests/support/peers/delaying_proxy.py: a network's round
//                  trip in front of another proxy, for the benchmarks

#include "support/loopback_daemon.h"
#include "support/temp_dir.h"

#include <memory>
#include <string>
#include <vector>

namespace framory::test {

class ScriptedProxy {
public:
    struct Step {
        std::string kind;   // read, head, send, text, relay, stall, close
        std::string text;
        int number = 0;
    };
    static Step read(int bytes) { return {"read", {}, bytes}; }
    static Step head() { return {"head", {}, 0}; }
    static Step send(std::string hex) { return {"send", std::move(hex), 0}; }
    static Step text(std::string text) { return {"text", std::move(text), 0}; }
    static Step relay(int port) { return {"relay", {}, port}; }
    static Step stall() { return {"stall", {}, 0}; }
    static Step close() { return {"close", {}, 0}; }

    explicit ScriptedProxy(const std::vector<Step>& steps);
    int port() const { return daemon_->port(); }
    // What the n-th connection (from 1) sent, as "05 02 00 02"; "" for none.
    std::string received(int n) const;
    // The same as raw bytes.
    std::string receivedBytes(int n) const;

private:
    TempDir dir_;
    std::unique_ptr<LoopbackDaemon> daemon_;
};

// The user name and password the authenticating proxies accept.
struct ProxyCredentials {
    std::string user;
    std::string password;
};

class SquidProxy {
public:
    // CONNECT allowed to `connectPort` only.
    SquidProxy(const ProxyCredentials& credentials, int connectPort);
    int port() const { return daemon_->port(); }

private:
    TempDir dir_;
    std::unique_ptr<LoopbackDaemon> daemon_;
};

class TinyProxy {
public:
    TinyProxy(const ProxyCredentials& credentials, int connectPort);
    int port() const { return daemon_->port(); }

private:
    TempDir dir_;
    std::unique_ptr<LoopbackDaemon> daemon_;
};

class DanteServer {
public:
    // Connections to 127.0.0.1:`blockedPort` are refused by a rule.
    explicit DanteServer(int blockedPort);
    int port() const { return daemon_->port(); }

private:
    TempDir dir_;
    std::unique_ptr<LoopbackDaemon> daemon_;
};

class MicroSocks {
public:
    explicit MicroSocks(const ProxyCredentials& credentials);
    int port() const { return daemon_->port(); }

private:
    std::unique_ptr<LoopbackDaemon> daemon_;
};

// Relays every connection to 127.0.0.1:`upstream`, joining it `connectMs`
// after it was accepted and handing every answer byte over `answerMs` after
// it arrived (what the client sends goes on at once).
class DelayingProxy {
public:
    DelayingProxy(int upstream, int connectMs, int answerMs);
    int port() const { return daemon_->port(); }

private:
    std::unique_ptr<LoopbackDaemon> daemon_;
};

} // namespace framory::test
