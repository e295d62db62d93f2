// The base library's GET through the application's request pool: status and
// body as the crash settings need them, 0 for a transfer that failed.

#include "AppUtils/PoolRequestRunner.h"
#include "orvane/http/http_context.h"
#include "orvane/http/http_requests_pool.h"
#include "support/loopback_peers.h"

#include <gtest/gtest.h>

#include <future>

using framory::test::ScriptedServer;

TEST(PoolRequestRunner, AnswersCarryTheStatusAndTheBody)
{
    ScriptedServer server({
        {"/settings.json", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n{\"a\": true}")}},
        {"/missing", {ScriptedServer::send("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope")}},
        {"/cut", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nshort"), ScriptedServer::close()}},
    });
    orvane::http::HttpApplicationContext context;
    AppUtils::PoolRequestRunner runner(QSharedPointer<orvane::http::HttpRequestsPool>::create(context, 20));
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());

    struct Case {
        const char* path;
        int status;
        QByteArray body;
    };
    const Case cases[] = {
        {"/settings.json", 200, "{\"a\": true}"},
        {"/missing", 404, "nope"},
        {"/cut", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::promise<Base::RequestRunner::Response> answered;
        runner.get(QUrl(base + c.path), [&](const Base::RequestRunner::Response& r) { answered.set_value(r); });
        auto future = answered.get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        const auto response = future.get();
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
    }
}
