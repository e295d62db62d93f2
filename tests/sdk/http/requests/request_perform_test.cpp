// HttpRequestPerformImpl: the response record for each kind of answer, the
// redirect filter, interruptOnHeaders, and two requests on one performer.

#include "orvane/http/http_context.h"
#include "orvane/http/http_error.h"
#include "orvane/http/http_request_perform.h"
#include "requests_harness.h"
#include "support/log_capture.h"

#include <boost/beast/http/error.hpp>
#include <gtest/gtest.h>

using namespace orvane::http;
using framory::test::ScriptedServer;
using boost::system::error_code;

namespace {

// Builds a raw HTTP/1.1 answer whose Content-Length is the body size; for example, a body of
// "hello" gives "Content-Length: 5". Each header in `headers` must end with CRLF, and the extra
// CRLF closes the header block.
ScriptedServer::Action answer(const std::string& status, const std::string& headers, const std::string& body)
{
    return ScriptedServer::send("HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\n" + headers + "\r\n" + body);
}

// With the default empty body the redirect carries "Content-Length: 0".
ScriptedServer::Action redirect(const std::string& location, const std::string& body = "")
{
    return answer("302 Found", "Location: " + location + "\r\n", body);
}

// The answers of the result table, plain and over TLS.
const ScriptedServer::Scenario& scenario()
{
    // A function-local static, built on the first call and shared by the plain and TLS servers.
    // /two reaches /ok through /redirect in two hops. /close-delimited has no length, so its body
    // ends when the connection aborts. /cut promises 100 bytes but sends 5 before aborting, and
    // /two-then-cut reaches /cut after two redirects.
    static const ScriptedServer::Scenario answers{
        {"/ok", {answer("200 OK", "Set-Cookie: a=1; Path=/\r\n", "hello")}},
        {"/404", {answer("404 Not Found", "", "not here")}},
        {"/redirect", {redirect("/ok", "moving")}},
        {"/two", {redirect("/redirect")}},
        {"/close-delimited", {ScriptedServer::send("HTTP/1.1 200 OK\r\n\r\nbody"), ScriptedServer::abort()}},
        {"/cut",
         {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhello"), ScriptedServer::abort()}},
        {"/two-then-cut", {redirect("/one-then-cut")}},
        {"/one-then-cut", {redirect("/cut")}},
    };
    return answers;
}

error_code httpStatus(int status)
{
    // Wraps a status code in the HTTP error category, the form in which the performer reports an
    // answer's status in response.error.
    return {status, get_http_error_category()};
}

// Sends a request with only the URL set and waits for its first delivery. If none comes it records
// a failure and returns a default response, so the remaining checks still run.
HttpSimpleResponse performOnce(const boost::shared_ptr<HttpRequestPerformImpl>& performer, const std::string& url)
{
    auto responses = std::make_shared<framory::test::Responses>();
    HttpSimpleRequest request;
    request.url = url;
    performer->perform(request, responses->callback());
    const auto delivery = responses->waitFor(0);
    if (!delivery) {
        ADD_FAILURE() << "no response for " << url;
        return {};
    }
    return delivery->response;
}

} // namespace

TEST(HttpRequestPerformImpl, ResponseRecordForEachKindOfAnswer)
{
    ScriptedServer plain(scenario());
    ScriptedServer tls(scenario(), &framory::test::trustedCertificates());
    HttpApplicationContext context;
    const std::string base = "http://127.0.0.1:" + std::to_string(plain.port());
    const std::string secure = "https://localhost:" + std::to_string(tls.port());

    int filterCalls = 0;
    // Used only by the /redirect case, so the final count of 1 shows the filter is asked once for
    // that single hop and never for answers that are not redirects.
    const HttpRequestPerformImpl::RedirectFilter refuse = [&](const HttpHeaders& headers) {
        ++filterCalls;
        EXPECT_EQ(headers.GetHeader("Location"), "/ok");
        return false;
    };
    struct Case {
        std::string url;
        bool refuseRedirects;
        bool interruptOnHeaders;
        error_code error;
        std::string content;
        std::string finalUrl;
        std::string cookie;   // value of "a"
    };
    // Cases that interrupt on headers get an empty body but still report the status and cookies.
    // /two ends at /ok after two followed hops, so it takes /ok's cookie.
    const std::vector<Case> cases{
        {base + "/ok", false, false, {}, "hello", base + "/ok", "1"},
        {base + "/404", false, false, httpStatus(404), "not here", base + "/404", ""},
        {base + "/two", false, false, {}, "hello", base + "/ok", "1"},
        // The refused redirect's own answer, reported for its target.
        {base + "/redirect", true, false, httpStatus(302), "moving", base + "/ok", ""},
        {base + "/ok", false, true, {}, "", base + "/ok", "1"},
        {base + "/404", false, true, httpStatus(404), "", base + "/404", ""},
        // End of stream, and a TLS peer that leaves without close_notify.
        {base + "/close-delimited", false, false, {}, "body", base + "/close-delimited", ""},
        {secure + "/close-delimited", false, false, {}, "body", secure + "/close-delimited", ""},
        {secure + "/ok", false, false, {}, "hello", secure + "/ok", "1"},
        // A cut body keeps what arrived; the error says it is incomplete.
        {base + "/cut", false, false, boost::beast::http::error::partial_message, "hello", base + "/cut", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // An empty RedirectFilter follows every redirect.
        const auto filter = c.refuseRedirects ? refuse : HttpRequestPerformImpl::RedirectFilter();
        // Each case gets a new performer, so the filter and interruptOnHeaders take effect only
        // for that case.
        auto performer = HttpRequestPerformImpl::create(context, filter, c.interruptOnHeaders);
        const HttpSimpleResponse response = performOnce(performer, c.url);
        EXPECT_EQ(response.error, c.error) << response.error.message();
        // On this path the status is reported in error, and httpError stays unset.
        EXPECT_FALSE(response.httpError);
        EXPECT_EQ(response.content, c.content);
        EXPECT_EQ(response.url, c.finalUrl);
        EXPECT_EQ(response.cookies.GetValue("a"), c.cookie);
    }
    EXPECT_EQ(filterCalls, 1);
}

TEST(HttpRequestPerformImpl, RedirectCountStartsAgainForEachRequest)
{
    framory::test::AppLogCapture log;
    ScriptedServer server(scenario());
    HttpApplicationContext context;
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    auto performer = HttpRequestPerformImpl::create(context, {}, false);
    // /two-then-cut is redirected twice before /cut fails, while the second request fetches /cut
    // directly; the log shows whether the count carried over.
    EXPECT_EQ(performOnce(performer, base + "/two-then-cut").error, boost::beast::http::error::partial_message);
    EXPECT_EQ(performOnce(performer, base + "/cut").error, boost::beast::http::error::partial_message);

    std::vector<std::string> finished;
    for (const std::string& record : log.records()) {
        const auto at = record.find(", url = ");
        // The part after ", " is kept. For example, "... finished with ec = X, url = U/cut,
        // redirected 2 times" gives "url = U/cut, redirected 2 times".
        if (record.find("finished with ec = ") != std::string::npos && at != std::string::npos)
            finished.push_back(record.substr(at + 2));
    }
    EXPECT_EQ(finished, (std::vector<std::string>{"url = " + base + "/cut, redirected 2 times",
                                                  "url = " + base + "/cut, redirected 0 times"}));
}

TEST(HttpRequestPerformImpl, SecondRequestWhileOneRunsKeepsItsOwnBody)
{
    framory::test::AppLogCapture log;
    framory::test::HeldServer server;
    HttpApplicationContext context;
    auto performer = HttpRequestPerformImpl::create(context, {}, false);
    auto first = std::make_shared<framory::test::Responses>();
    auto second = std::make_shared<framory::test::Responses>();

    HttpSimpleRequest request;
    request.url = server.url("/held/first");
    performer->perform(request, first->callback());
    // Waiting for the held request to arrive makes the second perform() overlap with the first.
    server.waitForArrivals(1);
    request.url = server.url("/second");
    performer->perform(request, second->callback());
    const auto secondDelivery = second->waitFor(0);
    ASSERT_TRUE(secondDelivery);
    EXPECT_EQ(secondDelivery->response.content, "/second");
    EXPECT_EQ(secondDelivery->response.url, server.url("/second"));

    server.release("/held/first");
    const auto firstDelivery = first->waitFor(0);
    ASSERT_TRUE(firstDelivery);
    EXPECT_EQ(firstDelivery->response.content, "/held/first");
    EXPECT_EQ(firstDelivery->response.url, server.url("/held/first"));
    EXPECT_EQ(first->count(), 1u);
    EXPECT_EQ(second->count(), 1u);

    const auto records = log.records();
    // The performer logs exactly one warning about the overlap, yet each caller still gets its own
    // URL and body.
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const std::string& r) {
                                return r.find("Performing new request when previous is not ended") != std::string::npos;
                            }),
              1);
}

TEST(HttpRequestPerformImpl, NeedsASharedOwner)
{
    HttpApplicationContext context;
    // The subclass only opens up the constructor so the performer can live on the stack, held by
    // no boost::shared_ptr.
    struct Unowned : HttpRequestPerformImpl {
        explicit Unowned(HttpApplicationContext& c) : HttpRequestPerformImpl(c, {}, false) {}
    } performer(context);
    // perform() takes a shared owner of its object, so without one it throws boost::bad_weak_ptr.
    EXPECT_THROW(performer.perform(HttpSimpleRequest{}, [](HttpSimpleResponse&&) {}), boost::bad_weak_ptr);
}
