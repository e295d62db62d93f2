// AsyncHttpRequestPerform and AsyncHttpRequestSession: delivery on the
// working pool, responses dropped once the context goes, the session's part
// in requests, redirects and responses; trimSize and dump.

#include "orvane/AsyncContext.h"
#include "orvane/AsyncHttpRequestPerform.h"
#include "orvane/http/cookie_store.h"
#include "orvane/http/http_context.h"
#include "orvane/http/http_error.h"
#include "orvane/http/session_emulator.h"
#include "support/log_capture.h"
#include "requests_harness.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

using namespace orvane;
using namespace orvane::http;
using framory::test::get;
using framory::test::HeldServer;
using framory::test::Responses;
using framory::test::ScriptedServer;

namespace {

std::thread::id workingThreadOf(const boost::shared_ptr<AsyncContext>& context)
{
    std::promise<std::thread::id> id;
    context->runAsync([&] { id.set_value(std::this_thread::get_id()); });
    return id.get_future().get();
}

// A session that records what it is asked and answers redirects with
// `follow`; `failResponse` makes processResponse throw.
class ScriptedSession : public HttpSessionEmulator {
public:
    explicit ScriptedSession(bool follow, bool failResponse = false) : follow_(follow), failResponse_(failResponse) {}

    boost::shared_ptr<HttpSessionEmulator> clone() const override
    {
        return boost::make_shared<ScriptedSession>(follow_, failResponse_);
    }

    std::atomic<int> redirectsAsked{0};
    std::atomic<int> responsesTaken{0};

protected:
    void processResponseImpl(const HttpSimpleResponse&) override
    {
        ++responsesTaken;
        if (failResponse_)
            throw std::range_error("can't split range");
    }
    void updateRequestImpl(HttpSimpleRequest& request) override { request.headers.SetHeader("X-Session", "yes"); }
    void resetImpl() override {}
    bool processRedirectImpl(const HttpHeaders&) override
    {
        ++redirectsAsked;
        return follow_;
    }

private:
    const bool follow_;
    const bool failResponse_;
};

} // namespace

TEST(AsyncHttpRequestPerform, DeliversOnTheWorkingPoolAlsoWhenReleasedRightAfterPerform)
{
    HeldServer server;
    auto context = boost::make_shared<AsyncContext>(AsyncContext::ErrorHandler());
    const std::thread::id working = workingThreadOf(context);
    auto responses = std::make_shared<Responses>();

    auto performer = AsyncHttpRequestPerform::create(context);
    performer->perform(get(server.url("/page")), responses->callback());
    performer.reset();

    const auto delivery = responses->waitFor(0);
    ASSERT_TRUE(delivery);
    EXPECT_EQ(delivery->thread, working);
    EXPECT_FALSE(delivery->response.error);
    EXPECT_EQ(delivery->response.content, "/page");
    context->dispose();
}

// Once the context is disposing, disposed or gone, a response is dropped and
// a new request starts nothing.
TEST(AsyncHttpRequestPerform, ResponsesAfterTheContextEndsAreDropped)
{
    HeldServer server;
    HttpApplicationContext http;   // outlives the context, so the transfers finish
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "disposed");
        auto context = boost::make_shared<AsyncContext>(AsyncContext::ErrorHandler());
        auto responses = std::make_shared<Responses>();
        auto performer = AsyncHttpRequestPerform::create(context, http, {});
        const std::string path = destroy ? "/held/destroyed" : "/held/disposed";
        performer->perform(get(server.url(path)), responses->callback());
        const std::size_t before = server.waitForArrivals(destroy ? 2 : 1).arrived.size();
        if (destroy)
            context.reset();
        else
            context->dispose();

        // The completion holds the performer: once that is gone, it has run.
        const boost::weak_ptr<AsyncHttpRequestPerform> watched = performer;
        performer.reset();
        server.release(path);
        EXPECT_TRUE(framory::test::eventually([&] { return watched.expired(); }));
        EXPECT_EQ(responses->count(), 0u);

        if (!destroy) {
            // A performer made before dispose(), on the disposed context's own
            // HTTP context (which is gone): nothing starts.
            context = boost::make_shared<AsyncContext>(AsyncContext::ErrorHandler());
            auto own = AsyncHttpRequestPerform::create(context);
            context->dispose();
            own->perform(get(server.url("/never")), responses->callback());
            EXPECT_EQ(server.state().arrived.size(), before);
            EXPECT_THROW(AsyncHttpRequestPerform::create(context), std::runtime_error);
        }
        EXPECT_EQ(responses->count(), 0u);
    }
}

// dispose() while responses keep arriving: each is delivered or dropped,
// nothing touches the torn-down pools, and dispose() returns.
TEST(AsyncHttpRequestPerform, DisposeWhilePerformersDeliver)
{
    HeldServer server;
    HttpApplicationContext http;
    auto context = boost::make_shared<AsyncContext>(AsyncContext::ErrorHandler());
    auto responses = std::make_shared<Responses>();
    std::atomic<int> started{0};
    // Each delivery starts the performer's next request, so deliveries go on
    // until the context refuses them.
    struct Chain {
        static void next(const boost::shared_ptr<AsyncHttpRequestPerform>& performer, const std::string& url,
                         const std::shared_ptr<Responses>& responses, std::atomic<int>& started)
        {
            ++started;
            auto record = responses->callback();
            performer->perform(get(url), [performer, url, responses, record, &started](HttpSimpleResponse&& response) {
                record(std::move(response));
                next(performer, url, responses, started);
            });
        }
    };
    std::vector<boost::weak_ptr<AsyncHttpRequestPerform>> performers;
    for (int n = 0; n < 8; ++n) {
        auto performer = AsyncHttpRequestPerform::create(context, http, {});
        performers.push_back(performer);
        Chain::next(performer, server.url("/chain"), responses, started);
    }
    ASSERT_TRUE(responses->waitFor(40));
    context->dispose();
    const std::size_t delivered = responses->count();
    // A chain ends when a request of it is refused or its answer dropped: then
    // nothing holds its performer any more.
    EXPECT_TRUE(framory::test::eventually([&] {
        return std::all_of(performers.begin(), performers.end(), [](const auto& p) { return p.expired(); });
    }));
    EXPECT_EQ(responses->count(), delivered);
    EXPECT_LE(delivered, static_cast<std::size_t>(started.load()));
}

TEST(AsyncHttpRequestSession, SessionCompletesRequestsDecidesRedirectsAndTakesResponses)
{
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nSet-Cookie: sid=abc; Path=/\r\n\r\nok";
    ScriptedServer server({
        {"/set", {ScriptedServer::send(ok)}},
        {"/echo", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\necho")}},
        {"/moved", {ScriptedServer::send("HTTP/1.1 302 Found\r\nLocation: /set\r\nContent-Length: 5\r\n\r\nmoved")}},
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    auto context = boost::make_shared<AsyncContext>(AsyncContext::ErrorHandler());

    // A cookie that a response sets is sent by a request made in its callback.
    auto session = AsyncHttpRequestSession::create(context, HttpSessionEmulator::createExt(cookie_store()));
    auto responses = std::make_shared<Responses>();
    auto next = responses->callback();
    session->perform(get(base + "/set"), [session, next, base](HttpSimpleResponse&& response) {
        session->perform(get(base + "/echo"), next);
        next(std::move(response));
    });
    ASSERT_TRUE(responses->waitFor(1));
    EXPECT_EQ(server.request(1).find("Cookie:"), std::string::npos);
    EXPECT_NE(server.request(2).find("Cookie: sid=abc\r\n"), std::string::npos) << server.request(2);

    struct Case {
        boost::shared_ptr<ScriptedSession> session;
        boost::system::error_code error;
        std::string content;
        std::string url;
    };
    const boost::system::error_code found(302, get_http_error_category());
    for (const Case& c : {Case{nullptr, {}, "ok", base + "/set"},
                          Case{boost::make_shared<ScriptedSession>(false), found, "moved", base + "/set"},
                          Case{boost::make_shared<ScriptedSession>(true), {}, "ok", base + "/set"},
                          // A session that throws on the response still lets the callback run.
                          Case{boost::make_shared<ScriptedSession>(true, true), {}, "ok", base + "/set"}}) {
        auto caseResponses = std::make_shared<Responses>();
        AsyncHttpRequestSession::create(context, c.session)->perform(get(base + "/moved"), caseResponses->callback());
        const auto delivery = caseResponses->waitFor(0);
        ASSERT_TRUE(delivery);
        EXPECT_EQ(delivery->response.error, c.error);
        EXPECT_EQ(delivery->response.content, c.content);
        EXPECT_EQ(delivery->response.url, c.url);
        if (c.session) {
            EXPECT_EQ(c.session->redirectsAsked, 1);
            EXPECT_EQ(c.session->responsesTaken, 1);
        }
    }
    // The session's request headers went out; without a session none.
    int withSessionHeader = 0;
    for (int n = 3; !server.request(n).empty(); ++n)
        withSessionHeader += server.request(n).find("X-Session: yes\r\n") != std::string::npos;
    EXPECT_EQ(withSessionHeader, 3 + 2);   // three /moved and the two followed /set

    // Through the session an empty callback is simply skipped.
    auto counting = boost::make_shared<ScriptedSession>(true);
    AsyncHttpRequestSession::create(context, counting)->perform(get(base + "/echo"), {});
    EXPECT_TRUE(framory::test::eventually([&] { return counting->responsesTaken == 1; }));
    context->dispose();
}

TEST(AsyncHttpRequestDiagnostics, TrimSizeAndDump)
{
    EXPECT_EQ(trimSize(std::string(1000, 'x')), std::string(1000, 'x'));
    EXPECT_EQ(trimSize(std::string(1001, 'x')), std::string(1000, 'x'));
    EXPECT_EQ(trimSize(""), "");

    framory::test::StreamCapture out(std::cout);
    HttpSimpleRequest request;
    request.method = boost::beast::http::verb::post;
    request.url = "http://h/p";
    request.cookies.SetCookie("sid", "secret");
    request.headers = {{"A", "1"}, {"Authorization", "Basic abc"}};
    dump(request);
    request.headers.clear();
    request.cookies.clear();
    request.content = std::string(1200, 'b');
    dump(request);
    HttpSimpleResponse response({404, get_http_error_category()}, {}, {{"Server", "s"}}, "gone", "http://h/q");
    dump(response);
    EXPECT_EQ(out.text(),
              "REQUEST: POST\nhttp://h/p\nCookie:sid=***\nA: 1\nAuthorization: ***\nCONTENT: \n\n"
              "REQUEST: POST\nhttp://h/p\nCONTENT: " + std::string(1000, 'b') + "\n\n"
              "RESPONSE: (http://h/q)\nCODE: orvane.http:404\nServer: s\nCONTENT: gone\n\n");
}
