// The fake photo service checked with curl as the client: every answer
// feature, unmatched and refused requests, a tunnel to nginx, and the log
// line of each request against what curl sent.
#include "support/fake_photo_service.h"
#include "support/file_contents.h"
#include "support/loopback_peers.h"
#include "support/nginx_file_server.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

using namespace framory::test;

namespace {

// curl through the fake; the output ends with "\n<status> <seconds>".
ProcessResult curl(const std::vector<std::string>& arguments)
{
    auto& fake = FakePhotoService::instance();
    // The fake is used as an HTTP proxy, so curl tunnels each https URL through it and trusts the
    // fake's CA file for the certificate it is shown there. "-sS" keeps curl quiet except for
    // errors, and "--max-time 30" caps each run. "-w" appends a newline, the status code and the
    // total time after the body, and the helpers below cut the output at that newline.
    std::vector<std::string> argv{"curl", "-sS", "--max-time", "30", "--proxy",
                                  "http://127.0.0.1:" + std::to_string(fake.port()), "--cacert", fake.caFile(),
                                  "-w", "\n%{http_code} %{time_total}"};
    // The caller's options and URL go after the fixed ones, so every call runs through the same
    // proxy and the same trust settings.
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProcess(argv);
}

std::string bodyOf(const ProcessResult& result)
{
    // The cut is at the last newline, which is always the one "-w" wrote, so a body that has
    // newlines of its own stays whole; with "-D -" the response headers are part of this text too.
    return result.output.substr(0, result.output.rfind('\n'));
}

int statusOf(const ProcessResult& result)
{
    // Reads the text after the last newline, and stoi stops at the space: "posted\n200 0.012"
    // gives 200.
    return std::stoi(result.output.substr(result.output.rfind('\n') + 1));
}

double secondsOf(const ProcessResult& result)
{
    // Reads the text after the last space, which is the time field of "-w": "late\n200 0.31" gives
    // 0.31.
    return std::stod(result.output.substr(result.output.rfind(' ') + 1));
}

FakeRoute route(std::string path, std::vector<FakeAnswer> answers, std::string method = "GET")
{
    FakeRoute made;
    made.method = std::move(method);
    made.host = "www.svc.test";
    made.path = std::move(path);
    made.answers = std::move(answers);
    return made;
}

} // namespace

TEST(FakePhotoServiceOnTheWire, PlaysStatusHeadersCookiesAndBodiesAndLogsWhatCurlSent)
{
    auto& fake = FakePhotoService::instance();
    const TempDir dir;
    writeFile(dir.file("page.html"), "<p>{{NAME}} and {{NAME}}</p>");
    FakeAnswer answer = FakeAnswer::ok("first", "text/plain");
    answer.headers.emplace_back("X-B", "2");
    answer.headers.emplace_back("X-A", "1");
    answer.setCookies = {"sessionid=s1; Path=/", "csrftoken=c1; Path=/"};
    FakeAnswer file;
    file.bodyFile = dir.file("page.html");
    FakeRoute filled = route("/files/*", {file});
    filled.fill = {{"NAME", "viewer"}};
    FakeRoute queried = route("/q", {FakeAnswer::ok("with query")});
    // With a query set, only that exact query matches: "?a=1&b=2" is answered, while "?a=1" gets a
    // 404 and is logged as unmatched.
    queried.query = "a=1&b=2";
    fake.setRoutes({route("/page", {answer}), filled, queried, route("/form", {FakeAnswer::ok("posted")}, "POST")});

    // "-D -" writes the response headers to stdout ahead of the body, so the output holds both;
    // "-b" sends the two cookies in one Cookie header.
    const ProcessResult page = curl({"-D", "-", "-H", "X-Test: yes", "-b", "a=1; b=2", "https://www.svc.test/page"});
    ASSERT_EQ(page.exitCode, 0) << page.errors;
    EXPECT_EQ(statusOf(page), 200);
    const std::string head = page.output;
    EXPECT_LT(head.find("X-B: 2"), head.find("X-A: 1"));
    EXPECT_NE(head.find("Set-Cookie: sessionid=s1; Path=/"), std::string::npos);
    EXPECT_NE(head.find("Set-Cookie: csrftoken=c1; Path=/"), std::string::npos);
    // The body starts after the last blank line of the headers; the 4 skips the "\r\n\r\n" itself.
    EXPECT_EQ(head.substr(head.rfind("\r\n\r\n") + 4, 5), "first");

    EXPECT_EQ(bodyOf(curl({"https://www.svc.test/files/a.html"})), "<p>viewer and viewer</p>");
    EXPECT_EQ(bodyOf(curl({"https://www.svc.test/q?a=1&b=2"})), "with query");
    EXPECT_EQ(statusOf(curl({"https://www.svc.test/q?a=1"})), 404);
    // "-d" makes curl send a POST with a form content type, and the body goes out exactly as
    // given, "%20" included.
    EXPECT_EQ(bodyOf(curl({"-d", "user=u&x=%20", "https://www.svc.test/form"})), "posted");

    const auto requests = fake.requests();
    // The log is in sending order: page, file, matched query, unmatched query, form. The unmatched
    // one is logged here as well as in unmatched().
    ASSERT_EQ(requests.size(), 5u);
    const FakeRequest& first = requests[0];
    EXPECT_EQ(first.kind, "request");
    // connect holds the CONNECT target of the tunnel that carried the request.
    EXPECT_EQ(first.connect, "www.svc.test:443");
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(first.url, "https://www.svc.test/page");
    ASSERT_GE(first.headers.size(), 4u);
    EXPECT_EQ(first.headers[0], (std::pair<std::string, std::string>("Host", "www.svc.test")));
    // rfind from position 0 is a prefix test for "curl/"; value_or("") turns a missing header into
    // a failed check rather than an empty optional.
    EXPECT_EQ(first.header("user-agent").value_or("").rfind("curl/", 0), 0u);
    // The lookup ignores letter case, so "X-TEST" finds the "X-Test" header that curl sent.
    EXPECT_EQ(first.header("X-TEST"), "yes");
    EXPECT_EQ(first.cookies, (FakeHeaders{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(requests[2].url, "https://www.svc.test/q?a=1&b=2");
    EXPECT_EQ(requests[3].kind, "unmatched");
    EXPECT_EQ(requests[4].method, "POST");
    EXPECT_EQ(requests[4].body, "user=u&x=%20");
    EXPECT_EQ(requests[4].header("Content-Type"), "application/x-www-form-urlencoded");
    ASSERT_EQ(fake.unmatched().size(), 1u);
    EXPECT_EQ(fake.unmatched()[0].url, "https://www.svc.test/q?a=1");
    EXPECT_TRUE(fake.refused().empty());
}

TEST(FakePhotoServiceOnTheWire, PlaysARunOfAnswersDelaysClosesAndHolds)
{
    auto& fake = FakePhotoService::instance();
    FakeAnswer limited = FakeAnswer::withStatus(429, "slow down");
    // The answer is played twice before the route moves on, and the last answer keeps being
    // played, which gives 429, 429, 200, 200.
    limited.repeat = 2;
    FakeAnswer slow = FakeAnswer::ok("late");
    slow.delayMs = 300;
    FakeAnswer held = FakeAnswer::ok("released");
    // An answer with a hold name is kept back until release is called with that name.
    held.hold = "gate";
    fake.setRoutes({route("/limited", {limited, FakeAnswer::ok("fine")}), route("/slow", {slow}),
                    route("/closed", {FakeAnswer::closed()}), route("/held", {held})});

    std::vector<int> statuses;
    for (int i = 0; i < 4; ++i)
        statuses.push_back(statusOf(curl({"https://www.svc.test/limited"})));
    EXPECT_EQ(statuses, (std::vector<int>{429, 429, 200, 200}));

    const ProcessResult late = curl({"https://www.svc.test/slow"});
    EXPECT_EQ(bodyOf(late), "late");
    EXPECT_GE(secondsOf(late), 0.3);

    // curl: "Empty reply from server".
    EXPECT_EQ(curl({"https://www.svc.test/closed"}).exitCode, 52);

    // Clearing the log means waitForRequests(1) can only be satisfied by the held request.
    fake.clear();
    // launch::async runs curl on its own thread, so this thread can watch it wait and then release
    // it.
    auto waiting = std::async(std::launch::async, [] { return curl({"https://www.svc.test/held"}); });
    ASSERT_EQ(fake.waitForRequests(1).size(), 1u);
    // A zero wait that times out shows curl has not yet received an answer while the gate is shut.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    fake.release("gate");
    EXPECT_EQ(bodyOf(waiting.get()), "released");
}

TEST(FakePhotoServiceOnTheWire, RefusesOtherTargetsAndTunnelsToLoopbackNginx)
{
    auto& fake = FakePhotoService::instance();
    // With no routes, only the tunnel to loopback and the refusals are under test.
    fake.setRoutes({});
    const TempDir media;
    writeFile(media.file("photo.jpg"), std::string(70000, 'j'));
    TestCertificates& certificates = fake.certificates();
    certificates.makeLeaf("localhost", "ca", "DNS:localhost,IP:127.0.0.1");
    const NginxFileServer nginx(media.path().string(), "10m", &certificates);

    // The loopback URL is tunnelled straight through to nginx rather than being played from
    // routes; the 70000 bytes are compared whole.
    const ProcessResult tunnelled = curl({nginx.url("/photo.jpg")});
    ASSERT_EQ(tunnelled.exitCode, 0) << tunnelled.errors;
    EXPECT_EQ(bodyOf(tunnelled), std::string(70000, 'j'));

    // An unknown host and the service host on another port are both refused at CONNECT, so curl
    // fails; plain http to the service gets a 403 and is logged with its URL.
    EXPECT_NE(curl({"https://service.example:443/"}).exitCode, 0);
    EXPECT_NE(curl({"https://www.svc.test:8443/"}).exitCode, 0);
    EXPECT_EQ(statusOf(curl({"http://www.svc.test/plain"})), 403);
    const auto refused = fake.refused();
    ASSERT_EQ(refused.size(), 3u);
    EXPECT_EQ(refused[0].connect, "service.example:443");
    EXPECT_EQ(refused[1].connect, "www.svc.test:8443");
    EXPECT_EQ(refused[2].url, "http://www.svc.test/plain");
    // Neither the refused requests nor the tunnelled one enter the request log.
    EXPECT_TRUE(fake.requests().empty());
    // The service is one shared instance, so the refusals are dropped here to keep them out of the
    // checks of later tests.
    fake.forgetRefused();
}
