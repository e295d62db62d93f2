// AsioHttpRequestPerform: delivery on the default pool or, once the Asio
// context is gone, on the system executor; the session's cookies; the
// coroutine form.

#include "orvane/AsioHttpRequestPerform.h"
#include "orvane/http/cookie_store.h"
#include "orvane/http/http_context.h"
#include "orvane/http/session_emulator.h"
#include "requests_harness.h"

#include <boost/asio/spawn.hpp>
#include <gtest/gtest.h>

#include <future>

using namespace orvane;
using namespace orvane::http;
using framory::test::get;
using framory::test::HeldServer;
using framory::test::Responses;
using framory::test::ScriptedServer;

namespace {

// Posts a task onto the HTTP context's io_context and waits on the future, so the id returned is
// that of a thread that runs the context's handlers.
std::thread::id ioThreadOf(HttpApplicationContext& http)
{
    std::promise<std::thread::id> id;
    // The promise can be captured by reference because get() below waits until the lambda has set
    // it, before this frame ends.
    boost::asio::post(http.ioContext(), [&] { id.set_value(std::this_thread::get_id()); });
    return id.get_future().get();
}

} // namespace

TEST(AsioHttpRequestPerform, DeliversOnTheDefaultPoolOrTheSystemExecutor)
{
    HeldServer server;
    HttpApplicationContext http;
    // Without an Asio context create() yields an empty pointer rather than a performer.
    EXPECT_FALSE(AsioHttpRequestPerform::create(nullptr, http, false));

    auto asio = std::make_shared<AsioContext>(AsioContext::ThreadsConfig(1));
    auto performer = AsioHttpRequestPerform::create(asio, http, false);
    std::promise<bool> onDefaultPool;
    // The callback checks which io_context runs it and passes the answer back through the promise,
    // so the test thread waits for the delivery and reads the result.
    performer->perform(get(server.url("/pooled")), [&](HttpSimpleResponse&& response) {
        EXPECT_EQ(response.content, "/pooled");
        boost::asio::io_context& pool = asio->ioContext(AsioContext::DEFAULT_POOL_NAME);
        onDefaultPool.set_value(pool.get_executor().running_in_this_thread());
    });
    // Waiting here also makes sure the first delivery is over before the held request is sent.
    EXPECT_TRUE(onDefaultPool.get_future().get());

    // The Asio context goes while the request waits.
    auto responses = std::make_shared<Responses>();
    performer->perform(get(server.url("/held/late")), responses->callback());
    // The count covers /pooled as well, so two arrivals mean /held/late has reached the server and
    // is being held there.
    server.waitForArrivals(2);
    asio.reset();
    server.release("/held/late");
    // Index 0 is the first delivery into this Responses object, the only one it gets.
    const auto delivery = responses->waitFor(0);
    ASSERT_TRUE(delivery);
    EXPECT_EQ(delivery->response.content, "/held/late");
    // ioThreadOf runs after the delivery, so the HTTP context is still running; the callback ran
    // on neither its thread nor the test thread.
    EXPECT_NE(delivery->thread, ioThreadOf(http));
    EXPECT_NE(delivery->thread, std::this_thread::get_id());
}

TEST(AsioHttpRequestPerform, SessionCookiesGoUnderTheRequestsOwnAndTakeTheResponses)
{
    // /set answers with two session cookies, a and b; /echo answers with a plain body, so its
    // recorded request shows which cookies were sent.
    ScriptedServer server({
        {"/set", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nSet-Cookie: a=session; Path=/\r\n"
                                       "Set-Cookie: b=session; Path=/\r\n\r\n")}},
        {"/echo", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\necho")}},
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    HttpApplicationContext http;
    // The session emulator keeps the cookies that responses set and adds them to later requests
    // made through perform().
    http.session(HttpSessionEmulator::createExt(cookie_store()));
    auto asio = std::make_shared<AsioContext>(AsioContext::ThreadsConfig(1));
    auto performer = AsioHttpRequestPerform::create(asio, http, false);
    auto responses = std::make_shared<Responses>();

    performer->perform(get(base + "/set"), responses->callback());
    // Waiting for /set makes sure the session holds a and b before /echo goes out.
    ASSERT_TRUE(responses->waitFor(0));
    HttpSimpleRequest echo = get(base + "/echo");
    echo.cookies.SetCookie("a", "request");
    performer->perform(echo, responses->callback());
    ASSERT_TRUE(responses->waitFor(1));
    // Requests are counted from 1, so request 2 is /echo.
    const std::string sent = server.request(2);
    const std::size_t at = sent.find("Cookie: ");
    const std::string cookie = sent.substr(at, sent.find("\r\n", at) - at);
    // The order of the two cookies is not fixed; a comes from the request and replaces the
    // session's a, and b comes from the session.
    EXPECT_TRUE(cookie == "Cookie: a=request; b=session" || cookie == "Cookie: b=session; a=request") << cookie;

    // Without the session's cookies.
    performer->performRequestWithHandler(get(base + "/echo"), responses->callback());
    ASSERT_TRUE(responses->waitFor(2));
    // The session still holds a and b, so a missing Cookie header shows this call bypassed it.
    EXPECT_EQ(server.request(3).find("Cookie:"), std::string::npos);
}

TEST(AsioHttpRequestPerform, PerformAsyncInsideACoroutine)
{
    HeldServer server;
    HttpApplicationContext http;
    auto asio = std::make_shared<AsioContext>(AsioContext::ThreadsConfig(1));
    auto performer = AsioHttpRequestPerform::create(asio, http, false);

    // The coroutine runs on its own io_context, apart from the Asio context's pool that performs
    // the transfers.
    boost::asio::io_context io;
    HttpSimpleResponse first, second;
    boost::asio::spawn(
        io,
        [&](boost::asio::yield_context yield) {
            // performAsync suspends the coroutine through yield until the response arrives, then
            // returns it.
            first = performer->performAsync(get(server.url("/first")), yield);
            HttpHeaders headers{{"X-One", "1"}};
            // This overload takes the URL, cookies and headers separately instead of a request
            // record.
            second = performer->performAsync(server.url("/second"), HttpCookies(), headers, yield);
        },
        [](std::exception_ptr error) {
            // An exception thrown inside the coroutine is rethrown here, so it escapes from
            // io.run() and fails the test.
            if (error)
                std::rethrow_exception(error);
        });
    // The pending request keeps run() going until the coroutine ends.
    io.run();
    // Both assignments have happened once run() returns, since the coroutine has ended by then.
    EXPECT_EQ(first.content, "/first");
    EXPECT_EQ(second.content, "/second");
    EXPECT_FALSE(second.error);
}
