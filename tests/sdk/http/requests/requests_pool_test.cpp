// HttpRequestsPool: the bound on downloads in flight and the order behind
// it, destruction with a waiting worker, and the response record of both
// paths.

#include "orvane/http/http_context.h"
#include "orvane/http/http_error.h"
#include "orvane/http/http_requests_pool.h"
#include "orvane/http/session_emulator.h"
#include "orvane/utils/concurrent_set.h"
#include "requests_harness.h"

#include <boost/optional/optional_io.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

using namespace orvane::http;
using framory::test::get;
using framory::test::HeldServer;
using framory::test::Responses;
using framory::test::ScriptedServer;
using boost::system::error_code;

namespace {

// For example, held(3) is "/held/3". The server keeps the request open until that path is
// released, and the path doubles as the expected body because the server echoes it.
std::string held(int n)
{
    return "/held/" + std::to_string(n);
}

} // namespace

TEST(ConcurrentSet, DuplicatesAddNothingAndEmptyRemovesReportFalse)
{
    // The argument bounds the size. Once the set holds {2, 3} it is full, so further inserts
    // block.
    orvane::utils::ConcurrentSet<int> set(2);
    EXPECT_FALSE(set.remove(1));
    set.insert(1);
    set.insert(1);
    EXPECT_EQ(set.size(), 1u);
    set.insert(2);
    EXPECT_FALSE(set.remove(3));
    EXPECT_TRUE(set.remove(1));
    EXPECT_EQ(set.size(), 1u);

    // A full set holds an inserter until a remove makes room; a stop
    // condition releases it without inserting.
    set.insert(3);
    std::atomic<bool> stop{false};
    // insertUnless gives false when its condition stops the wait without an insert.
    std::thread blocked([&] { EXPECT_FALSE(set.insertUnless(4, [&] { return stop.load(); })); });
    std::thread waiting([&] { set.insert(5); });
    // stop is set before wake(), so the woken inserter's condition already sees it.
    stop = true;
    set.wake();
    // blocked is joined before the remove, so the slot freed next can only go to the waiting
    // insert(5), not to 4.
    blocked.join();
    EXPECT_TRUE(set.remove(2));
    // waiting can finish only after remove(2) made room, so it is joined here and not earlier.
    waiting.join();
    // The set now holds {3, 5}.
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(set.remove(5));
}

TEST(HttpRequestsPool, AtMostTwentyInFlightAndLaterRequestsStartInPostingOrder)
{
    HeldServer server;
    HttpApplicationContext context;
    auto responses = std::make_shared<Responses>();
    // The second argument is the bound on downloads in flight; 25 requests are posted, so 5 must
    // queue.
    HttpRequestsPool pool(context, 20);
    // The second argument of performRequest is the async flag, the same flag that
    // ResponseRecordOfBothPaths varies.
    for (int n = 1; n <= 25; ++n)
        pool.performRequest(get(server.url(held(n))), true, responses->poolCallback());

    HeldServer::State state = server.waitForArrivals(20);
    ASSERT_EQ(state.arrived.size(), 20u);
    // The first 20 are compared as a set, because the workers may reach the server in any order
    // among themselves.
    std::set<std::string> first(state.arrived.begin(), state.arrived.end());
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(first.count(held(n)), 1u) << held(n);

    // Each answer frees one slot, which the next request in posting order takes.
    const int releaseOrder[] = {7, 1, 20, 13, 2};
    // The release order is scrambled, so the next start must follow posting order, not which
    // answer finished. For example, releasing /held/7 must bring /held/21 as the 21st arrival, and
    // then /held/1 must bring /held/22.
    for (int k = 0; k < 5; ++k) {
        server.release(held(releaseOrder[k]));
        state = server.waitForArrivals(21 + k);
        ASSERT_EQ(state.arrived.size(), 21u + k);
        EXPECT_EQ(state.arrived.back(), held(21 + k));
    }
    // All 25 paths are released, including the five already answered, so every held request
    // completes.
    for (int n = 1; n <= 25; ++n)
        server.release(held(n));
    // Index 24 is the 25th delivery, so all held requests have answered.
    ASSERT_TRUE(responses->waitFor(24));

    // An empty callback still runs its request.
    pool.performRequest(get(server.url("/fire-and-forget")), true);
    EXPECT_EQ(server.waitForArrivals(26).arrived.back(), "/fire-and-forget");
    // peak counts the connections open at once, so equal to 20 means the bound was reached and
    // never exceeded.
    EXPECT_LE(server.state().peak, 20);
    EXPECT_EQ(server.state().peak, 20);

    std::set<std::string> bodies;
    // All 25 deliveries are present, so each waitFor returns at once. The bodies are distinct
    // because each echoes its own path.
    for (std::size_t i = 0; i < 25; ++i) {
        const auto delivery = responses->waitFor(i);
        EXPECT_FALSE(delivery->response.error);
        EXPECT_EQ(delivery->response.httpError, error_code());
        bodies.insert(delivery->response.content);
    }
    EXPECT_EQ(bodies.size(), 25u);
    EXPECT_EQ(responses->count(), 25u);
}

TEST(HttpRequestsPool, DestructionReleasesAWaitingWorkerAndDropsQueuedRequests)
{
    HeldServer server;
    HttpApplicationContext context;
    auto responses = std::make_shared<Responses>();
    // With a bound of one, /held/running takes the only slot, /held/waiting waits for it in a
    // worker, and /held/queued stays queued.
    auto pool = std::make_unique<HttpRequestsPool>(context, 1);
    pool->performRequest(get(server.url("/held/running")), true, responses->poolCallback());
    pool->performRequest(get(server.url("/held/waiting")), true, responses->poolCallback());
    pool->performRequest(get(server.url("/held/queued")), true, responses->poolCallback());
    // Only the first request can arrive while the single slot is held.
    server.waitForArrivals(1);

    const auto start = std::chrono::steady_clock::now();
    // Destruction must not wait for the held download: it must finish in under a second even
    // though the server still holds /held/running.
    pool.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    // The download in flight still answers; the other two never start.
    server.release("/held/running");
    const auto delivery = responses->waitFor(0);
    ASSERT_TRUE(delivery);
    EXPECT_EQ(delivery->response.content, "/held/running");
    // Only the running request ever reached the server.
    EXPECT_EQ(server.state().arrived, std::vector<std::string>{"/held/running"});
    EXPECT_EQ(responses->count(), 1u);
}

// The same scenarios are served in plain text and over TLS, and each is requested both
// synchronously and asynchronously.
TEST(HttpRequestsPool, ResponseRecordOfBothPaths)
{
    const ScriptedServer::Scenario scenario{
        {"/ok", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nSet-Cookie: a=1\r\n\r\nhello")}},
        {"/404",
         {ScriptedServer::send("HTTP/1.1 404 Not Found\r\nContent-Length: 8\r\nSet-Cookie: b=2\r\n\r\nnot here")}},
        {"/moved", {ScriptedServer::send("HTTP/1.1 302 Found\r\nLocation: /ok\r\nContent-Length: 0\r\n\r\n")}},
        {"/close-delimited", {ScriptedServer::send("HTTP/1.1 200 OK\r\n\r\nbody"), ScriptedServer::abort()}},
    };
    ScriptedServer plain(scenario);
    ScriptedServer tls(scenario, &framory::test::trustedCertificates());
    const std::string base = "http://127.0.0.1:" + std::to_string(plain.port());
    const std::string secure = "https://localhost:" + std::to_string(tls.port());
    HttpApplicationContext context;
    HttpRequestsPool pool(context, 20);
    // A 404 is compared as an error_code in the HTTP error category.
    const error_code notFound(404, get_http_error_category());

    struct Case {
        std::string url;
        bool async;
        error_code error;
        boost::optional<error_code> httpError;
        std::string content;
        std::string cookie;   // "name=value" of the Set-Cookie header, or ""
    };
    // The two paths differ on a 404. The synchronous path reports the 404 in error, with empty
    // content and no httpError. The asynchronous path leaves error empty, puts 404 in httpError
    // and keeps the body.
    const std::vector<Case> cases{
        {base + "/ok", false, {}, boost::none, "hello", "a=1"},
        {base + "/ok", true, {}, error_code(), "hello", "a=1"},
        {base + "/404", false, notFound, boost::none, "", "b=2"},
        {base + "/404", true, {}, notFound, "not here", "b=2"},
        // Redirected: the URL asked for is reported.
        {base + "/moved", false, {}, boost::none, "hello", "a=1"},
        {base + "/moved", true, {}, error_code(), "hello", "a=1"},
        // End of stream, and a TLS peer that leaves without close_notify.
        {base + "/close-delimited", false, {}, boost::none, "body", ""},
        {base + "/close-delimited", true, {}, error_code(), "body", ""},
        {secure + "/close-delimited", false, {}, boost::none, "body", ""},
        {secure + "/close-delimited", true, {}, error_code(), "body", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + (c.async ? " async" : " sync"));
        // A fresh collector per case makes waitFor(0) this case's own response.
        auto responses = std::make_shared<Responses>();
        pool.performRequest(get(c.url), c.async, responses->poolCallback());
        const auto delivery = responses->waitFor(0);
        ASSERT_TRUE(delivery);
        const HttpSimpleResponse& response = delivery->response;
        EXPECT_EQ(response.error, c.error) << response.error.message();
        EXPECT_EQ(response.httpError, c.httpError);
        EXPECT_EQ(response.content, c.content);
        EXPECT_EQ(response.url, c.url);
        // Only the first cookie is compared, since each scenario sets at most one.
        const std::string cookie = response.cookies.empty()
                                       ? ""
                                       : response.cookies.begin()->first + "=" + response.cookies.begin()->second;
        EXPECT_EQ(cookie, c.cookie);
        // A synchronous request is delivered on the calling thread, and an asynchronous one on
        // another thread.
        EXPECT_EQ(delivery->thread == std::this_thread::get_id(), !c.async);
    }
    // A bound of zero is rejected at construction.
    EXPECT_THROW(HttpRequestsPool(context, 0), std::invalid_argument);
}

// A session that refuses a response (a hostile Set-Cookie) neither costs the
// caller its answer nor leaks one of the slots.
TEST(HttpRequestsPool, SessionThatThrowsStillAnswers)
{
    class Refusing : public HttpSessionEmulator {
    public:
        // clone gives a new Refusing, so any copy the pool makes also throws.
        boost::shared_ptr<HttpSessionEmulator> clone() const override { return boost::make_shared<Refusing>(); }

    protected:
        // Every response this session sees makes processResponseImpl throw.
        void processResponseImpl(const HttpSimpleResponse&) override { throw std::range_error("can't split range"); }
        void updateRequestImpl(HttpSimpleRequest&) override {}
        void resetImpl() override {}
    };
    HeldServer server;
    HttpApplicationContext context;
    context.session(boost::make_shared<Refusing>());
    auto responses = std::make_shared<Responses>();
    // There is a single slot, so if the first request's throw kept that slot, /second would never
    // start and waitFor(1) would time out.
    HttpRequestsPool pool(context, 1);
    pool.performRequest(get(server.url("/first")), true, responses->poolCallback());
    pool.performRequest(get(server.url("/second")), true, responses->poolCallback());
    // Index 1 exists only once both requests have delivered, so the first also answered despite
    // the throw.
    const auto second = responses->waitFor(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->response.content, "/second");
}
