/*
 * Runs one python fake per program through LoopbackDaemon, with a leaf certificate for the test
 * hosts that is signed by a CA trusted through SSL_CERT_FILE. The test side and the peer share two
 * files in a temporary folder. routes.json is replaced whole, with a rising generation, by
 * setRoutes(). requests.jsonl is the peer's request log, which readLog() parses again on every
 * call. requests() and refused() filter that log by kind, starting from index marks set by clear()
 * and forgetRefused(). Held answers are let go through a plain control request, and a global gtest
 * environment reports refusals after all tests.
 */
#include "support/fake_photo_service.h"

#include "support/file_contents.h"
#include "support/loopback_daemon.h"
#include "support/loopback_peers.h"
#include "support/temp_dir.h"
#include "support/test_service_hosts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/algorithm/string/predicate.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace framory::test {

namespace {

// The limit that waitForRequests() polls against before it fails the test.
constexpr auto waitDeadline = std::chrono::seconds(30);
// Every name the fake plays, and the loopback address of its media tunnels.
constexpr const char* serviceNames =
    "DNS:svc.test,DNS:www.svc.test,DNS:i.svc.test,DNS:*.svc.test,DNS:foreign.test";

// Set only at the end of a constructor that succeeded, so the teardown check never calls
// instance(), and so never starts the fake in a program that did not use it.
bool started = false;

// Headers become an array of [name, value] pairs, which keeps their order and duplicates, the same
// shape that headersOf() reads back.
nlohmann::json toJson(const FakeHeaders& headers)
{
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [name, value] : headers)
        list.push_back({name, value});
    return list;
}

FakeHeaders headersOf(const nlohmann::json& list)
{
    // at(0) and at(1) throw when an entry has fewer than two elements.
    FakeHeaders headers;
    for (const auto& pair : list)
        headers.emplace_back(pair.at(0).get<std::string>(), pair.at(1).get<std::string>());
    return headers;
}

nlohmann::json toJson(const FakeAnswer& answer)
{
    nlohmann::json json{{"status", answer.status}, {"headers", toJson(answer.headers)},
                        {"cookies", answer.setCookies}, {"delayMs", answer.delayMs},
                        {"close", answer.close},        {"repeat", answer.repeat}};
    // A non-empty bodyFile wins over body, and only one of the two keys is written; hold and cutAt
    // appear only when set, so the peer sees no key otherwise.
    if (!answer.bodyFile.empty())
        json["bodyFile"] = answer.bodyFile;
    else
        json["body"] = answer.body;
    if (!answer.hold.empty())
        json["hold"] = answer.hold;
    if (answer.cutAt)
        json["cutAt"] = *answer.cutAt;
    return json;
}

std::optional<std::string> firstOf(const FakeHeaders& pairs, const std::string& name, bool anyCase)
{
    // Returns the first match in list order; header names are compared in any case, cookie names
    // exactly.
    for (const auto& [key, value] : pairs) {
        if (anyCase ? boost::algorithm::iequals(key, name) : key == name)
            return value;
    }
    return std::nullopt;
}

// One plain request straight to the fake (not proxied): its control port.
void control(int port, const std::string& target)
{
    // Throws only when the socket or the connect fails; the result of send is not checked.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("the fake photo service does not answer");
    }
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[256];
    // Blocks until the peer closes the connection or recv fails.
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    ::close(fd);
}

std::string urlEncode(const std::string& text)
{
    std::string out;
    for (const unsigned char c : text) {
        // Letters, digits, '-', '_' and '.' pass through, and every other byte becomes %XX in
        // upper-case hex: "a b/" becomes "a%20b%2F". Four chars hold '%', two hex digits and the
        // terminator.
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

// Fails the program when a test let a connection go beyond the fake's hosts.
class NothingRefused : public testing::Environment {
public:
    // Runs once after all tests; it lists only the refusals since the last forgetRefused().
    void TearDown() override
    {
        if (!started)
            return;
        for (const FakeRequest& request : FakePhotoService::instance().refused())
            ADD_FAILURE() << "the fake photo service refused " << request.method << " " << request.url;
    }
};

// Registers the environment while static objects are initialised; gtest takes ownership of it. The
// constructor reads this variable, so the variable is used.
const bool environmentAdded = (testing::AddGlobalTestEnvironment(new NothingRefused), true);

} // namespace

FakeAnswer FakeAnswer::ok(std::string body, std::string contentType)
{
    // The status stays at the default 200.
    FakeAnswer answer;
    answer.headers = {{"Content-Type", std::move(contentType)}};
    answer.body = std::move(body);
    return answer;
}

FakeAnswer FakeAnswer::withStatus(int code, std::string body)
{
    FakeAnswer answer;
    answer.status = code;
    // The JSON content type is set even when the body is empty.
    answer.headers = {{"Content-Type", "application/json"}};
    answer.body = std::move(body);
    return answer;
}

// Closes the connection without answering, for `times` requests in a row.
FakeAnswer FakeAnswer::closed(int times)
{
    FakeAnswer answer;
    answer.close = true;
    answer.repeat = times;
    return answer;
}

std::optional<std::string> FakeRequest::header(const std::string& name) const
{
    return firstOf(headers, name, true);
}

std::optional<std::string> FakeRequest::cookie(const std::string& name) const
{
    return firstOf(cookies, name, false);
}

std::string peerPython()
{
    // Debian's own interpreter: the one its python3-* packages serve, even
    // where another python3 comes first in PATH.
    const char* const debian = "/usr/bin/python3";
    return ::access(debian, X_OK) == 0 ? debian : "python3";
}

// A function-local static: it is built on the first call, with initialisation that C++11 makes
// thread-safe, and destroyed at program exit.
FakePhotoService& FakePhotoService::instance()
{
    static FakePhotoService fake;
    return fake;
}

FakePhotoService::FakePhotoService()
    : dir_(std::make_unique<TempDir>()), certificates_(std::make_unique<TestCertificates>(TestCertificates::CaOnly()))
{
    (void)environmentAdded;
    // The hosts are switched, the leaf is made and SSL_CERT_FILE is overwritten in this process
    // before the peer starts, so each client built later trusts the test CA.
    useTestServiceHosts();
    certificates_->makeLeaf("service", "ca", serviceNames);
    if (::setenv("SSL_CERT_FILE", caFile().c_str(), 1) != 0)
        throw std::runtime_error("SSL_CERT_FILE");
    // Both files exist, with generation 0 and no routes, before the peer starts.
    writeFile(dir_->file("routes.json"), R"({"generation":0,"routes":[]})");
    writeFile(dir_->file("requests.jsonl"), "");
    const std::string script = std::string(FRAMORY_TEST_PEERS) + "/fake_photo_service.py";
    daemon_ = std::make_unique<LoopbackDaemon>([&](int port) {
        return std::vector<std::string>{peerPython(),
                                        script,
                                        std::to_string(port),
                                        certificates_->cert("service"),
                                        certificates_->key("service"),
                                        dir_->file("routes.json"),
                                        dir_->file("requests.jsonl")};
    });
    // If any earlier step throws, started stays false and the teardown check is skipped.
    started = true;
}

FakePhotoService::~FakePhotoService() = default;

int FakePhotoService::port() const
{
    return daemon_->port();
}

orvane::http::HttpProxySettings FakePhotoService::proxy() const
{
    orvane::http::HttpProxySettings proxy;
    // A plain HTTP proxy at the fake's loopback port; the fake itself opens the TLS for the test
    // hosts.
    proxy.type = orvane::http::ProxyType::HTTP;
    proxy.address = "127.0.0.1";
    proxy.port = std::to_string(port());
    return proxy;
}

std::string FakePhotoService::caFile() const
{
    return certificates_->ca();
}

void FakePhotoService::setRoutes(const std::vector<FakeRoute>& routes)
{
    nlohmann::json list = nlohmann::json::array();
    for (const FakeRoute& route : routes) {
        // Optional fields are written only when set, so an absent key tells the peer there is no
        // query match, password or custom refusal.
        nlohmann::json json{{"method", route.method}, {"host", route.host}, {"path", route.path},
                            {"fill", route.fill}, {"answers", nlohmann::json::array()}};
        if (route.query)
            json["query"] = *route.query;
        if (route.password)
            json["password"] = *route.password;
        if (route.refusal)
            json["refusal"] = toJson(*route.refusal);
        for (const FakeAnswer& answer : route.answers)
            json["answers"].push_back(toJson(answer));
        list.push_back(std::move(json));
    }
    // Written beside, then renamed: the fake never reads half a file.
    const std::string next = dir_->file("routes.json.next");
    // The first setRoutes() writes generation 1 over the initial 0, and each later call writes a
    // higher number.
    writeFile(next, nlohmann::json{{"generation", ++generation_}, {"routes", list}}.dump());
    if (std::rename(next.c_str(), dir_->file("routes.json").c_str()) != 0)
        throw std::runtime_error("routes.json");
    // Marks the current end of the log, so requests() drops everything logged before the new
    // routes; refusals are not affected.
    clear();
}

void FakePhotoService::release(const std::string& name) const
{
    control(port(), "/__control/release?name=" + urlEncode(name));
}

std::vector<FakeRequest> FakePhotoService::readLog() const
{
    std::vector<FakeRequest> entries;
    std::istringstream lines(readFile(dir_->file("requests.jsonl")));
    std::string line;
    while (std::getline(lines, line)) {
        // A line is written whole; one being written has no newline yet.
        if (lines.eof())
            break;
        // This parse throws on a malformed complete line; envelope is the only optional key, and
        // the other at() calls throw when their key is missing.
        const nlohmann::json json = nlohmann::json::parse(line);
        FakeRequest entry;
        entry.kind = json.at("kind").get<std::string>();
        entry.timeMs = json.at("time").get<long long>();
        entry.connect = json.at("connect").get<std::string>();
        entry.method = json.at("method").get<std::string>();
        entry.url = json.at("url").get<std::string>();
        entry.headers = headersOf(json.at("headers"));
        entry.cookies = headersOf(json.at("cookies"));
        entry.body = json.at("body").get<std::string>();
        entry.envelope = json.value("envelope", std::string());
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<FakeRequest> FakePhotoService::requests() const
{
    std::vector<FakeRequest> found;
    const auto entries = readLog();
    // requestsFrom_ counts every log entry, refused ones included, because clear() takes the full
    // log size.
    for (std::size_t i = requestsFrom_; i < entries.size(); ++i) {
        if (entries[i].kind != "refused")
            found.push_back(entries[i]);
    }
    return found;
}

std::vector<FakeRequest> FakePhotoService::waitForRequests(std::size_t count) const
{
    const auto deadline = std::chrono::steady_clock::now() + waitDeadline;
    for (;;) {
        auto found = requests();
        if (found.size() >= count)
            return found;
        // ADD_FAILURE does not stop the test, so the caller receives the shorter list and goes on.
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the fake photo service saw " << found.size() << " requests, not " << count;
            return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::vector<FakeRequest> FakePhotoService::unmatched() const
{
    std::vector<FakeRequest> found;
    // A subset of requests(), so it also starts from the last clear().
    for (auto& request : requests()) {
        if (request.kind == "unmatched")
            found.push_back(std::move(request));
    }
    return found;
}

void FakePhotoService::clear()
{
    requestsFrom_ = readLog().size();
}

std::vector<FakeRequest> FakePhotoService::refused() const
{
    std::vector<FakeRequest> found;
    const auto entries = readLog();
    for (std::size_t i = refusedFrom_; i < entries.size(); ++i) {
        if (entries[i].kind == "refused")
            found.push_back(entries[i]);
    }
    return found;
}

void FakePhotoService::forgetRefused()
{
    // Later refused() calls, and the teardown check, see only the refusals logged after this call.
    refusedFrom_ = readLog().size();
}

} // namespace framory::test
