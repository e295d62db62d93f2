/*
 * Starts the proxies of proxy_peers.h, each from its own temporary folder. Each constructor writes
 * whatever does not need a port, then gives LoopbackDaemon a lambda that, given a loopback port,
 * writes the configuration and returns the command line. The scripted proxy reads its steps as
 * JSON and leaves what each connection sent in "<n>.bin" files in that same folder, which
 * receivedBytes reads raw and received turns into spaced hex. The squid, tinyproxy and danted
 * folders are opened to everyone, and under root their configurations name a less privileged user
 * for the daemon to switch to.
 */
#include "support/proxy_peers.h"

#include "support/file_contents.h"
#include "support/run_process.h"

#include <nlohmann/json.hpp>

#include <boost/filesystem/operations.hpp>

#include <unistd.h>

#include <stdexcept>

namespace framory::test {

namespace {

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// A daemon that drops to another user still writes its logs and pid here.
void openToEveryone(const TempDir& dir)
{
    // all_all grants read, write and execute to owner, group and others, so the user the daemon
    // switches to can write there.
    boost::filesystem::permissions(dir.path(), boost::filesystem::all_all);
}

std::string hexOf(const std::string& bytes)
{
    // Two lowercase digits per byte, space-separated: "\x05\x02" gives "05 02", and no bytes give
    // "".
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : bytes) {
        if (!hex.empty())
            hex += ' ';
        // High nibble first, then low: 0xA5 gives 'a' then '5'.
        hex += digits[byte >> 4];
        hex += digits[byte & 0xf];
    }
    return hex;
}

} // namespace

ScriptedProxy::ScriptedProxy(const std::vector<Step>& steps)
{
    // One single-key object per step: read(4) becomes {"read":4}, send("0500") becomes
    // {"send":"0500"}, and any kind without a value, unknown ones included, becomes {kind:true}.
    nlohmann::json list = nlohmann::json::array();
    for (const Step& step : steps) {
        if (step.kind == "read" || step.kind == "relay")
            list.push_back({{step.kind, step.number}});
        else if (step.kind == "send" || step.kind == "text")
            list.push_back({{step.kind, step.text}});
        else
            list.push_back({{step.kind, true}});
    }
    const std::string scenarioFile = dir_.file("scenario.json");
    writeFile(scenarioFile, list.dump());
    // The folder of the peer scripts comes from the FRAMORY_TEST_PEERS macro.
    const std::string script = std::string(FRAMORY_TEST_PEERS) + "/scripted_proxy.py";
    const std::string captureDir = dir_.path().string();
    daemon_ = std::make_unique<LoopbackDaemon>([&](int port) {
        return std::vector<std::string>{"python3", script, std::to_string(port), scenarioFile, captureDir};
    });
}

std::string ScriptedProxy::receivedBytes(int n) const
{
    return readFile(dir_.file(std::to_string(n) + ".bin"));
}

std::string ScriptedProxy::received(int n) const
{
    return hexOf(receivedBytes(n));
}

SquidProxy::SquidProxy(const ProxyCredentials& credentials, int connectPort)
{
    openToEveryone(dir_);
    const std::string run = dir_.path().string();
    // An apr1 hash is the form the NCSA helper checks. A failure throws before any daemon starts,
    // and the output is written after "user:" as it stands.
    const ProcessResult hash = runProcess({"openssl", "passwd", "-apr1", credentials.password});
    if (hash.exitCode != 0)
        throw std::runtime_error("openssl passwd failed: " + hash.errors);
    writeFile(dir_.file("passwd"), credentials.user + ":" + hash.output);
    daemon_ = std::make_unique<LoopbackDaemon>([&](int port) {
        const std::string conf = dir_.file("squid.conf");
        // Everything except CONNECT to connectPort needs the Basic credentials; "cache deny all"
        // sends each request upstream and a zero shutdown_lifetime lets squid stop at once.
        std::string text = "http_port 127.0.0.1:" + std::to_string(port) +
                           "\npid_filename " + run + "/squid.pid"
                           "\ncache_log " + run + "/cache.log"
                           "\naccess_log stdio:" + run + "/access.log"
                           "\ncache_store_log none\ncache deny all\ncoredump_dir " + run +
                           "\npinger_enable off\nnetdb_filename none\nshutdown_lifetime 0 seconds"
                           "\nauth_param basic program /usr/lib/squid/basic_ncsa_auth " + run + "/passwd"
                           "\nauth_param basic realm framory-test"
                           "\nacl authenticated proxy_auth REQUIRED"
                           "\nacl SSL_ports port " + std::to_string(connectPort) +
                           "\nacl CONNECT method CONNECT"
                           "\nhttp_access deny CONNECT !SSL_ports"
                           "\nhttp_access allow authenticated"
                           "\nhttp_access deny all\n";
        if (runningAsRoot())
            text += "cache_effective_user proxy\n";
        writeFile(conf, text);
        // -N keeps squid in the foreground instead of detaching.
        return std::vector<std::string>{"squid", "-N", "-f", conf};
    });
}

TinyProxy::TinyProxy(const ProxyCredentials& credentials, int connectPort)
{
    openToEveryone(dir_);
    const std::string run = dir_.path().string();
    daemon_ = std::make_unique<LoopbackDaemon>([&](int port) {
        const std::string conf = dir_.file("tinyproxy.conf");
        // ConnectPort limits CONNECT to that one port; BasicAuth takes the password in plain text.
        std::string text = "Listen 127.0.0.1\nPort " + std::to_string(port) + "\nTimeout 60\nPidFile \"" + run +
                           "/tinyproxy.pid\"\nLogFile \"" + run + "/tinyproxy.log\"\nLogLevel Info\nMaxClients 16"
                           "\nConnectPort " + std::to_string(connectPort) +
                           "\nBasicAuth " + credentials.user + " " + credentials.password + "\n";
        if (runningAsRoot())
            text += "User nobody\nGroup nogroup\n";
        writeFile(conf, text);
        // -d keeps tinyproxy in the foreground.
        return std::vector<std::string>{"tinyproxy", "-d", "-c", conf};
    });
}

DanteServer::DanteServer(int blockedPort)
{
    openToEveryone(dir_);
    const std::string run = dir_.path().string();
    daemon_ = std::make_unique<LoopbackDaemon>([&](int port) {
        const std::string conf = dir_.file("danted.conf");
        // socksmethod and clientmethod "none" accept SOCKS clients without any authentication.
        std::string text = "logoutput: " + run + "/danted.log\ninternal: 127.0.0.1 port = " + std::to_string(port) +
                           "\nexternal: 127.0.0.1\nsocksmethod: none\nclientmethod: none\n";
        if (runningAsRoot())
            text += "user.privileged: root\nuser.unprivileged: nobody\n";
        text += "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
                "socks block {\n  from: 0.0.0.0/0 to: 127.0.0.1/32 port = " + std::to_string(blockedPort) +
                "\n}\nsocks pass {\n  from: 0.0.0.0/0 to: 0.0.0.0/0\n}\n";
        writeFile(conf, text);
        return std::vector<std::string>{"danted", "-f", conf, "-N", "1", "-p", run + "/danted.pid"};
    });
}

MicroSocks::MicroSocks(const ProxyCredentials& credentials)
{
    daemon_ = std::make_unique<LoopbackDaemon>([&](int port) {
        // -u and -P make microsocks demand SOCKS5 user name and password authentication; nothing
        // is written, so no folder is kept.
        return std::vector<std::string>{"microsocks", "-i", "127.0.0.1", "-p", std::to_string(port),
                                        "-u", credentials.user, "-P", credentials.password};
    });
}

DelayingProxy::DelayingProxy(int upstream, int connectMs, int answerMs)
{
    const std::string script = std::string(FRAMORY_TEST_PEERS) + "/delaying_proxy.py";
    daemon_ = std::make_unique<LoopbackDaemon>([&](int port) {
        // Arguments: listening port, upstream port, connect delay and answer delay, both in
        // milliseconds.
        return std::vector<std::string>{"python3", script, std::to_string(port), std::to_string(upstream),
                                        std::to_string(connectMs), std::to_string(answerMs)};
    });
}

} // namespace framory::test
