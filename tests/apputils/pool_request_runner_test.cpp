// The base library's GET through the application's request pool: status and
// body as the crash settings need them, 0 for a transfer that failed; its
// redirects stay on https (the crash settings have no address rule of
// their own).

#include "AppUtils/PoolRequestRunner.h"
#include "orvane/http/http_context.h"
#include "orvane/http/http_requests_pool.h"
#include "support/loopback_peers.h"

#include <gtest/gtest.h>

#include <future>

using framory::test::ScriptedServer;

namespace {

// Blocks on a promise until the runner's callback answers. After 30 s it records a failure and
// returns a default Response, so a lost answer does not hang the test.
Base::RequestRunner::Response fetch(AppUtils::PoolRequestRunner& runner, const QString& url)
{
    std::promise<Base::RequestRunner::Response> answered;
    runner.get(QUrl(url), [&](const Base::RequestRunner::Response& r) { answered.set_value(r); });
    auto future = answered.get_future();
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "no answer from " << url.toStdString();
        return {};
    }
    return future.get();
}

} // namespace

TEST(PoolRequestRunner, AnswersCarryTheStatusAndTheBody)
{
    // Three scripted answers: 200 with an 11-byte body, 404 with a body, and a reply that promises
    // 50 bytes but sends 5, then closes.
    ScriptedServer server({
        {"/settings.json", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n{\"a\": true}")}},
        {"/missing", {ScriptedServer::send("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope")}},
        {"/cut", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nshort"), ScriptedServer::close()}},
    });
    orvane::http::HttpApplicationContext context;
    AppUtils::PoolRequestRunner runner(QSharedPointer<orvane::http::HttpRequestsPool>::create(context, 20));
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());

    // A path, with the status and body expected for it.
    struct Case {
        const char* path;
        int status;
        QByteArray body;
    };
    // The cut transfer gives status 0 and an empty body, not the partial "short".
    const Case cases[] = {
        {"/settings.json", 200, "{\"a\": true}"},
        {"/missing", 404, "nope"},
        {"/cut", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto response = fetch(runner, base + c.path);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
    }
}

TEST(PoolRequestRunner, RedirectsStayOnHttps)
{
    // The target answers any path with 200, so any request reaching it would succeed.
    const ScriptedServer target({{"*", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}")}}});
    // Both servers redirect to plain http on the target.
    const std::string moved = "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(target.port()) +
                              "/settings.json\r\nContent-Length: 0\r\n\r\n";
    const ScriptedServer plain({{"*", {ScriptedServer::send(moved)}}});
    // The certificates are trusted, so the https request itself succeeds and only its redirect is
    // tested.
    const ScriptedServer secure({{"*", {ScriptedServer::send(moved)}}}, &framory::test::trustedCertificates());
    orvane::http::HttpApplicationContext context;
    AppUtils::PoolRequestRunner runner(QSharedPointer<orvane::http::HttpRequestsPool>::create(context, 20));
    for (const QString& url : {QStringLiteral("https://localhost:%1/crash.json").arg(secure.port()),
                               QStringLiteral("http://127.0.0.1:%1/crash.json").arg(plain.port())}) {
        SCOPED_TRACE(url.toStdString());
        // The 302 comes back to the caller instead of being followed, for the https start as well
        // as the http one.
        EXPECT_EQ(fetch(runner, url).status, 302);
    }
    // The target must have recorded no request from a redirect.
    EXPECT_EQ(target.request(1), "") << "a refused redirect reached its target";
}
