/*
 * Makes throwaway certificates with the openssl command line and starts TLS or plain peers through
 * LoopbackDaemon: a Python script that plays a JSON scenario per path and records each request,
 * and an nginx set up inside a temporary folder. Each command line is built in a callback so every
 * retry gets its own port.
 */
#include "support/loopback_peers.h"

#include "support/file_contents.h"
#include "support/run_process.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <stdexcept>

namespace framory::test {

namespace {

void openssl(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"openssl"};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProcessResult result = runProcess(argv);
    // A non-zero exit throws with openssl's error output, so setup stops there.
    if (result.exitCode != 0)
        throw std::runtime_error("openssl failed: " + result.errors);
}

} // namespace

TestCertificates::TestCertificates()
{
    // The CAs come first because each leaf is signed with its CA's certificate and key; "rogue"
    // carries the same names as "localhost" but chains to the other CA.
    makeCa("ca");
    makeCa("untrusted-ca");
    makeLeaf("localhost", "ca", "DNS:localhost,IP:127.0.0.1");
    makeLeaf("other", "ca", "DNS:other.test");
    makeLeaf("rogue", "untrusted-ca", "DNS:localhost,IP:127.0.0.1");
}

TestCertificates::TestCertificates(CaOnly)
{
    makeCa("ca");
}

void TestCertificates::makeCa(const std::string& name)
{
    // A self-signed certificate with an unencrypted key (-nodes), valid for 2 days, marked as a CA
    // allowed to sign certificates and CRLs.
    openssl({"req", "-x509", "-newkey", "rsa:2048", "-sha256", "-nodes", "-days", "2", "-keyout", key(name), "-out",
             cert(name), "-subj", "/CN=Framory test " + name, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
             "keyUsage=critical,keyCertSign,cRLSign"});
}

void TestCertificates::makeLeaf(const std::string& name, const std::string& ca, const std::string& altNames)
{
    const std::string request = dir_.file(name + ".csr");
    const std::string extensions = dir_.file(name + ".ext");
    // The extension file gives the leaf its alternative names and marks it as a non-CA server
    // certificate; x509 -req applies it when the CA signs.
    writeFile(extensions, "subjectAltName=" + altNames +
                              "\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                              "extendedKeyUsage=serverAuth\n");
    openssl({"req", "-new", "-newkey", "rsa:2048", "-sha256", "-nodes", "-keyout", key(name), "-out", request, "-subj",
             "/CN=" + name});
    openssl({"x509", "-req", "-in", request, "-CA", cert(ca), "-CAkey", key(ca), "-CAcreateserial", "-days", "2",
             "-sha256", "-extfile", extensions, "-out", cert(name)});
}

const TestCertificates& trustedCertificates()
{
    // Both statics are set up once per process: the certificates are made on the first call and
    // SSL_CERT_FILE then points at their CA; a failed setenv makes every call throw.
    static const TestCertificates made;
    static const bool trusted = ::setenv("SSL_CERT_FILE", made.ca().c_str(), 1) == 0;
    if (!trusted)
        throw std::runtime_error("SSL_CERT_FILE could not be set");
    return made;
}

ScriptedServer::ScriptedServer(const Scenario& scenario, const TestCertificates* certificates,
                               const std::string& certificate, bool tls13Only)
{
    nlohmann::json routes = nlohmann::json::object();
    for (const auto& [path, actions] : scenario) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& action : actions) {
            // The name is looked up by action.kind's value, so this order must match the order of
            // Action's kinds.
            static const char* const names[] = {"send", "close", "abort", "stall"};
            // Bytes travel as latin-1 text: one character per byte.
            std::string text;
            for (const unsigned char byte : action.bytes) {
                if (byte < 0x80) {
                    text += static_cast<char>(byte);
                } else {
                    // Bytes from 0x80 up become two-byte UTF-8 for code points U+0080 to U+00FF:
                    // 0xE9 gives 0xC3 0xA9.
                    text += static_cast<char>(0xC0 | (byte >> 6));
                    text += static_cast<char>(0x80 | (byte & 0x3F));
                }
            }
            list.push_back({{names[action.kind], action.kind == Action::send ? nlohmann::json(text) : nlohmann::json(true)}});
        }
        routes[path] = list;
    }
    const std::string scenarioFile = dir_.file("scenario.json");
    writeFile(scenarioFile, routes.dump());
    const std::string script = std::string(FRAMORY_TEST_PEERS) + "/scripted_server.py";
    const std::string captureDir = dir_.path().string();
    daemon_ = std::make_unique<LoopbackDaemon>([&](int port) {
        std::vector<std::string> argv{"python3", script, std::to_string(port), scenarioFile, captureDir};
        // Without certificates the script gets only port, scenario and capture folder; the
        // certificate pair and the tls13 flag are added only together.
        if (certificates) {
            argv.push_back(certificates->cert(certificate));
            argv.push_back(certificates->key(certificate));
            if (tls13Only)
                argv.push_back("tls13");
        }
        return argv;
    });
}

std::string ScriptedServer::request(int n) const
{
    return readFile(dir_.file(std::to_string(n) + ".req"));
}

NginxServer::NginxServer(const TestCertificates& certificates, const std::string& certificate)
{
    const std::string prefix = dir_.path().string();
    daemon_ = std::make_unique<LoopbackDaemon>([&](int port) {
        // The configuration is rewritten on every attempt because its listen line carries that
        // attempt's port.
        const std::string conf = dir_.file("nginx.conf");
        // With daemon and master_process off, nginx runs as the one forked process that SIGTERM
        // stops; every log, pid and temp path set here lies under the prefix.
        writeFile(conf, "daemon off;\nmaster_process off;\npid " + prefix + "/nginx.pid;\nerror_log " + prefix +
                            "/error.log warn;\nevents { worker_connections 64; }\nhttp {\n"
                            "  log_format sni '$ssl_server_name $status';\n"
                            "  access_log " + prefix + "/access.log sni;\n"
                            "  log_format reused '$ssl_session_reused';\n"
                            "  access_log " + prefix + "/sessions.log reused;\n"
                            "  client_body_temp_path " + prefix + "/client_body;\n"
                            "  proxy_temp_path " + prefix + "/proxy;\n"
                            "  fastcgi_temp_path " + prefix + "/fastcgi;\n"
                            "  uwsgi_temp_path " + prefix + "/uwsgi;\n"
                            "  scgi_temp_path " + prefix + "/scgi;\n"
                            "  server {\n    listen 127.0.0.1:" + std::to_string(port) + " ssl;\n"
                            "    ssl_protocols TLSv1.2;\n"
                            "    ssl_certificate " + certificates.cert(certificate) + ";\n"
                            "    ssl_certificate_key " + certificates.key(certificate) + ";\n"
                            "    location / { return 200 \"served by nginx\\n\"; }\n  }\n}\n");
        return std::vector<std::string>{"nginx", "-p", prefix, "-c", conf, "-e", prefix + "/error.log"};
    });
}

std::string NginxServer::accessLog(std::size_t requests) const
{
    // Each request adds one line, the SNI name and status, so waiting for `requests` lines waits
    // until that many requests are logged.
    return readFileOnceItHasLines(dir_.file("access.log"), requests);
}

std::string NginxServer::sessionsLog(std::size_t requests) const
{
    return readFileOnceItHasLines(dir_.file("sessions.log"), requests);
}

} // namespace framory::test
