#pragma once
// FakePhotoService: the photo service as the tests see it. One python3 fake
// (peers/fake_photo_service.py) per test program, started on first use on a
// free 127.0.0.1 port: an HTTP CONNECT proxy that speaks TLS itself for the
// test host family (svc.test, www.svc.test, i.svc.test, *.svc.test,
// foreign.test) with a certificate of the test CA, which it makes trusted
// through SSL_CERT_FILE. Starting it also sets the service hosts to the test
// family. A CONNECT to 127.0.0.1:<port> is a plain tunnel (nginx with media
// over TLS); any other target, and plain proxy requests, get 403 and are
// listed by refused(). A gtest environment fails the program when anything
// was refused. Name the suites that use it *OnTheWire* and declare the area
// with framory_test_area(LOOPBACK_ONLY ...): they then run under strace,
// which fails on any connection beyond loopback.
//
//   auto& fake = FakePhotoService::instance();
//   context->getHttpContext().connectionSettings()->proxy = fake.proxy();
//   FakeRoute page{"GET", "www.svc.test", "/"};
//   page.answers.push_back(FakeAnswer::ok(R"({"viewer":{"username":"u"}})"));
//   page.answers.back().setCookies = {"csrftoken=abc; Path=/"};
//   fake.setRoutes({page});          // also clear()s the request list
//   ... send ...
//   fake.waitForRequests(1)[0].header("x-ig-app-id");
//
// Body files may hold {{PUBLIC_KEY_HEX}} and {{KEY_ID}} (87): the fake's
// password key, made at start-up, which opens the password envelopes.
//
// Routes: method, host, path (exact, or a prefix ending in "*") and
// optionally the exact query. Their answers play in order, each `repeat`
// times, the last for ever. An answer may wait `delayMs`, wait for
// release(hold), or close the connection without answering. Requests that
// match no route get 404 and are listed by unmatched() as well.

#include "orvane/http/http_context.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace framory::test {

class LoopbackDaemon;
class TempDir;
class TestCertificates;

using FakeHeaders = std::vector<std::pair<std::string, std::string>>;

struct FakeAnswer {
    int status = 200;
    FakeHeaders headers;                  // in this order
    std::vector<std::string> setCookies;  // one Set-Cookie header each
    std::string body;
    std::string bodyFile;                 // instead of body; {{NAME}} from the route's fill
    int delayMs = 0;
    std::string hold;                     // waits for release(hold)
    bool close = false;                   // closes the connection, no answer
    std::optional<int> cutAt;             // the body cut after this many bytes, then closed
    int repeat = 1;

    static FakeAnswer ok(std::string body, std::string contentType = "application/json");
    static FakeAnswer withStatus(int code, std::string body = {});
    static FakeAnswer closed(int times = 1);
};

// Every member has an initialiser, so tables of routes may leave out the
// last ones (clang warns about an omitted member that has none).
struct FakeRoute {
    std::string method = "GET";
    std::string host{};
    std::string path{};
    std::optional<std::string> query{};
    std::map<std::string, std::string> fill{};
    std::vector<FakeAnswer> answers{};
    // A login route: the answers play only when the request's enc_password
    // opens to this password; otherwise `refusal` (default a 400).
    std::optional<std::string> password{};
    std::optional<FakeAnswer> refusal{};
};

struct FakeRequest {
    std::string kind;      // "request", "unmatched" or "refused"
    long long timeMs = 0;  // since the fake started
    std::string connect;   // the CONNECT target ("www.svc.test:443")
    std::string method;
    std::string url;       // absolute
    FakeHeaders headers;   // as sent, in order
    FakeHeaders cookies;   // of the Cookie headers, in order
    std::string body;
    std::string envelope;  // a login route's check: "ok" or what failed

    // The first header of that name (any case); nullopt when none.
    std::optional<std::string> header(const std::string& name) const;
    std::optional<std::string> cookie(const std::string& name) const;
};

// The interpreter of the python peers (python3-nacl, python3-cryptography).
std::string peerPython();

class FakePhotoService {
public:
    // The program's fake, started on first use (from the test's main thread).
    static FakePhotoService& instance();
    ~FakePhotoService();

    int port() const;
    // The HTTP proxy setting that sends every request through the fake.
    orvane::http::HttpProxySettings proxy() const;
    // The CA and the "service" leaf; tests add leaves of their own.
    TestCertificates& certificates() { return *certificates_; }
    std::string caFile() const;

    // Replaces every route (answers start over) and clear()s the requests.
    void setRoutes(const std::vector<FakeRoute>& routes);
    // Lets the answers held under `name` go, now and later.
    void release(const std::string& name) const;

    // The requests since the last clear(), unmatched ones included.
    std::vector<FakeRequest> requests() const;
    // requests() once it holds at least `count` (fails the test after 30 s).
    std::vector<FakeRequest> waitForRequests(std::size_t count) const;
    std::vector<FakeRequest> unmatched() const;
    void clear();
    // Every refused request since the start (or forgetRefused()).
    std::vector<FakeRequest> refused() const;
    // For the harness's own check of refusals.
    void forgetRefused();

private:
    FakePhotoService();
    std::vector<FakeRequest> readLog() const;

    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<TestCertificates> certificates_;
    std::unique_ptr<LoopbackDaemon> daemon_;
    int generation_ = 0;
    std::size_t requestsFrom_ = 0;
    std::size_t refusedFrom_ = 0;
};

} // namespace framory::test
