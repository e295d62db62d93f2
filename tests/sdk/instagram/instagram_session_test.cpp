// InstagramSession: request decoration, answer watching (new session,
// relogin, challenge, success), reset, clone, the details helpers; then the
// decorated requests on the wire through the fake service.
#include "orvane/AsyncContext.h"
#include "orvane/AsyncHttpRequestPerform.h"
#include "orvane/http/cookie_store.h"
#include "orvane/http/http_error.h"
#include "orvane/http/http_utils.h"
#include "orvane/instagram/instagram_session.h"
#include "orvane/make_shared_helper.h"
#include "support/fake_photo_service.h"
#include "support/test_service_hosts.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

using namespace orvane;
using namespace orvane::http;
using namespace orvane::instagram;
using framory::test::FakeAnswer;
using framory::test::FakePhotoService;
using framory::test::FakeRoute;

namespace {

const bool kSessionHosts = (framory::test::useTestServiceHosts(), true);

// What the four callbacks heard.
struct Events {
    std::vector<std::string> relogins, sessions, challenges;
    int successes = 0;
};

// Each session gets a fresh cookie store unless one is passed in. The callbacks capture events by
// reference, so events must outlive the session.
boost::shared_ptr<InstagramSession> sessionFor(Events& events,
                                               std::shared_ptr<cookie_store> store = std::make_shared<cookie_store>())
{
    return InstagramSession::create(
        store, [&events](const std::string& m) { events.relogins.push_back(m); },
        [&events](const std::string& id) { events.sessions.push_back(id); },
        [&events](const std::string& c) { events.challenges.push_back(c); }, [&events] { ++events.successes; });
}

// A response with no error, its cookies parsed from the Set-Cookie headers, and url as the URL it
// came from.
HttpSimpleResponse answer(const std::string& url, HttpHeaders headers, std::string body = {})
{
    HttpSimpleResponse response(boost::system::error_code(), ParseHttpCookies(headers), headers, std::move(body), url);
    return response;
}

// A GET by default, with no cookies and no content.
HttpSimpleRequest request(const std::string& url, HttpHeaders headers = {},
                          boost::beast::http::verb method = boost::beast::http::verb::get)
{
    HttpSimpleRequest made;
    made.url = url;
    made.headers = std::move(headers);
    made.method = method;
    return made;
}

HttpSimpleRequest decorated(const boost::shared_ptr<InstagramSession>& session, HttpSimpleRequest made)
{
    session->updateRequest(made);
    return made;
}

// The app identifier that the session writes into X-IG-App-ID.
const char* const kAppId = "936619743392459";

} // namespace

TEST(InstagramSession, DecoratesOnlyRequestsToTheService)
{
    ASSERT_TRUE(kSessionHosts);
    Events events;
    auto session = sessionFor(events);
    // The csrftoken is stored for the domain svc.test, so it goes to every host under it and fills
    // x-csrftoken.
    session->processResponse(answer("https://www.svc.test/", {{"Set-Cookie", "csrftoken=tok; Path=/; Domain=svc.test"}}));

    struct Row {
        const char* url;
        HttpHeaders given;
        HttpHeaders expected;
    };
    // Web hosts of the service get the four headers. The upload path, lookalike hosts and text
    // that is no URL get none. On i.svc.test there is no X-Requested-With, and an app ID of the
    // request's own is kept, unless the request is marked as XMLHttpRequest.
    const std::vector<Row> rows = {
        {"https://www.svc.test/",
         {},
         {{"X-Requested-With", "XMLHttpRequest"}, {"x-ig-www-claim", "0"}, {"X-IG-App-ID", kAppId},
          {"x-csrftoken", "tok"}}},
        // Labels fold in ASCII case; labels in front of the domain are not looked at.
        {"https://A.B.WWW.Svc.Test/x",
         {},
         {{"X-Requested-With", "XMLHttpRequest"}, {"x-ig-www-claim", "0"}, {"X-IG-App-ID", kAppId},
          {"x-csrftoken", "tok"}}},
        {"https://www.svc.test/rupload_igphoto/x", {}, {}},
        {"https://other.example/", {}, {}},
        {"https://svc.test.other.example/", {}, {}},
        {"https://notsvc.test/", {}, {}},
        {"not a url", {}, {}},
        {"https://i.svc.test/api/v1/x", {{"X-IG-App-ID", "own"}}, {{"X-IG-App-ID", "own"}, {"x-ig-www-claim", "0"}, {"x-csrftoken", "tok"}}},
        {"https://i.svc.test/api/v1/x", {}, {{"x-ig-www-claim", "0"}, {"X-IG-App-ID", kAppId}, {"x-csrftoken", "tok"}}},
        // A private-API request marked as XMLHttpRequest ends with the web identifier.
        {"https://i.svc.test/api/v1/x",
         {{"x-requested-with", "xmlhttprequest"}, {"X-IG-App-ID", "own"}},
         {{"x-requested-with", "xmlhttprequest"}, {"X-IG-App-ID", kAppId}, {"x-ig-www-claim", "0"},
          {"x-csrftoken", "tok"}}},
    };
    for (const Row& row : rows) {
        const HttpSimpleRequest out = decorated(session, request(row.url, row.given));
        // Comparing the count rules out any header added beyond the expected ones.
        ASSERT_EQ(out.headers.size(), row.expected.size()) << row.url;
        for (const HttpHeader& header : row.expected) {
            EXPECT_EQ(out.headers.GetHeader(header.name), header.value) << row.url << " " << header.name;
            // Find is checked as well, because GetHeader cannot tell a missing header from an
            // empty one.
            EXPECT_NE(out.headers.Find(header.name), out.headers.end()) << row.url << " " << header.name;
        }
    }
    // Cookies go to the cookie's domain only.
    EXPECT_EQ(decorated(session, request("https://www.svc.test/")).cookies.GetValue("csrftoken"), "tok");
    EXPECT_TRUE(decorated(session, request("https://other.example/")).cookies.empty());
}

TEST(InstagramSession, TakesRolloutHashAndClaimUntilReset)
{
    Events events;
    auto session = sessionFor(events);
    // A POST, because the rollout hash goes only on requests other than GET.
    const auto post = [&] { return decorated(session, request("https://www.svc.test/a/", {}, boost::beast::http::verb::post)); };
    const HttpSimpleRequest first = post();
    // Before any answer there is no hash to send.
    EXPECT_EQ(first.headers.Find("X-Instagram-Ajax"), first.headers.end());

    // The hash is read from an HTML answer's body, here giving r1.
    session->processResponse(answer("https://www.svc.test/", {{"Content-Type", "text/html; charset=utf-8"}},
                                    R"(<script>{"rollout_hash":"r1","rhx_gis":"g"}</script>)"));
    session->processResponse(answer("https://www.svc.test/x", {{"X-IG-Set-WWW-Claim", "hmac.1"}}));
    // The claim header is read in any letter case, and an empty claim leaves the one held, hmac.1.
    session->processResponse(answer("https://www.svc.test/y", {{"x-ig-set-www-claim", ""}}));
    EXPECT_EQ(post().headers.GetHeader("X-Instagram-Ajax"), "r1");
    EXPECT_EQ(post().headers.GetHeader("x-ig-www-claim"), "hmac.1");
    // A GET carries no rollout hash.
    EXPECT_EQ(decorated(session, request("https://www.svc.test/")).headers.GetHeader("X-Instagram-Ajax"), "");

    // An HTML page without a hash clears it; a JSON answer leaves it.
    session->processResponse(answer("https://www.svc.test/", {{"Content-Type", "application/json"}}, "{}"));
    EXPECT_EQ(post().headers.GetHeader("X-Instagram-Ajax"), "r1");
    // A reset drops the hash and puts the claim back to "0".
    session->reset();
    EXPECT_EQ(post().headers.GetHeader("X-Instagram-Ajax"), "");
    EXPECT_EQ(post().headers.GetHeader("x-ig-www-claim"), "0");
}

TEST(InstagramSession, ReportsANewSessionOnlyForAnIdTheStoreDidNotHold)
{
    struct Row {
        const char* setCookie;
        std::vector<std::string> sessions;   // after this answer, in total
        std::vector<std::string> relogins;
    };
    Events events;
    auto session = sessionFor(events);
    const std::string url = "https://www.svc.test/";
    // An empty sessionid reports nothing, a value the store lacks reports a session, and a repeat
    // of a held value reports nothing. An expiring cookie reports one relogin message, ending with
    // the answer's URL, and no session.
    const std::vector<Row> rows = {
        {"sessionid=\"\"; Path=/", {}, {}},
        {"sessionid=s1; Path=/", {"s1"}, {}},
        // The same value again is no new session.
        {"sessionid=s1; Path=/", {"s1"}, {}},
        {"sessionid=s2; Path=/", {"s1", "s2"}, {}},
        // An expiring Set-Cookie is a reset, whatever it carries.
        {"sessionid=s3; Path=/; Max-Age=0", {"s1", "s2"}, {"instagram reset session, url = " + url}},
        {"sessionid=s4; Path=/; Expires=Thu, 01 Jan 1970 00:00:01 GMT",
         {"s1", "s2"},
         {"instagram reset session, url = " + url, "instagram reset session, url = " + url}},
    };
    for (const Row& row : rows) {
        session->processResponse(answer(url, {{"Set-Cookie", row.setCookie}}));
        EXPECT_EQ(events.sessions, row.sessions) << row.setCookie;
        EXPECT_EQ(events.relogins, row.relogins) << row.setCookie;
    }
    // The store forgot s2 with the expiry: it is new again; after a reset as well.
    session->processResponse(answer(url, {{"Set-Cookie", "sessionid=s2; Path=/"}}));
    session->reset();
    session->processResponse(answer(url, {{"Set-Cookie", "sessionid=s2; Path=/"}}));
    // s2 is reported twice more: after the expiry removed it from the store, and after the reset.
    EXPECT_EQ(events.sessions, (std::vector<std::string>{"s1", "s2", "s2", "s2"}));
}

TEST(InstagramSession, RefusesAndReportsALoginRedirect)
{
    Events events;
    auto session = sessionFor(events);
    // A login Location, with the host in mixed case and a next query, together with an expiring
    // session cookie.
    const HttpHeaders toLogin{{"Location", "https://www.SVC.test/accounts/login/?next=/x/"},
                              {"Set-Cookie", "sessionid=gone; Path=/; Max-Age=0"}};
    // That pair is refused, while a bare login Location or another page is allowed.
    EXPECT_FALSE(session->processRedirect(toLogin));
    EXPECT_TRUE(session->processRedirect({{"Location", "https://www.svc.test/accounts/login/"}}));
    EXPECT_TRUE(session->processRedirect({{"Location", "https://www.svc.test/p/x/"}}));

    const std::string url = "https://www.svc.test/x/";
    session->processResponse(answer(url, toLogin));
    // One message: the redirect, not the reset of the same answer.
    EXPECT_EQ(events.relogins, std::vector<std::string>{"login redirection detected, url = " + url});
}

TEST(InstagramSession, ReportsChallengesAndSuccess)
{
    Events events;
    auto session = sessionFor(events);
    const std::string url = "https://www.svc.test/";
    // The challenge type is read from entry_data.Challenge[0].challengeType in the shared data of
    // an HTML answer.
    session->processResponse(answer(
        url, {{"Content-Type", "text/html"}},
        R"(<script>window._sharedData = {"entry_data":{"Challenge":[{"challengeType":"SelectVerificationMethodForm"}]}};</script>)"));
    EXPECT_EQ(events.challenges, std::vector<std::string>{"SelectVerificationMethodForm"});

    // Success counts only for a top-level JSON object whose status is "ok" in any letter case, the
    // key written with an escape included. HTML, a nested status, an array and broken JSON count
    // nothing.
    const std::vector<std::pair<std::string, int>> bodies = {
        {R"({"status":"OK"})", 1}, {R"({"status":"fail"})", 0}, {"<html>status ok</html>", 0},
        {R"({"data":{"status":"ok"}})", 0}, {R"([{"status":"ok"}])", 0}, {R"({"status":"ok")", 0},
        {R"({"st\u0061tus":"ok"})", 1}};
    for (const auto& [body, successes] : bodies) {
        // The count is reset for each body, so each row shows that body's effect alone.
        events.successes = 0;
        session->processResponse(answer(url, {}, body));
        EXPECT_EQ(events.successes, successes) << body;
    }
}

TEST(InstagramSession, CloneSharesNothingButTheCallbacks)
{
    Events events;
    auto session = sessionFor(events);
    // The answer is marked text/html, so its body is searched for the rollout hash; it sets claim
    // c1, hash r1 and csrftoken a.
    session->processResponse(answer("https://www.svc.test/", {{"Content-Type", "text/html"}, {"x-ig-set-www-claim", "c1"},
                                                              {"Set-Cookie", "csrftoken=a; Path=/"}},
                                    R"({"rollout_hash":"r1"})"));
    // clone returns a base pointer; the cast checks that the clone is an InstagramSession.
    const auto copy = boost::dynamic_pointer_cast<InstagramSession>(session->clone());
    ASSERT_TRUE(copy);
    // The view width is carried over to the copy.
    EXPECT_EQ(copy->viewWidth(), session->viewWidth());
    copy->processResponse(answer("https://www.svc.test/", {{"Content-Type", "text/html"}, {"x-ig-set-www-claim", "c2"},
                                                           {"Set-Cookie", "csrftoken=b; Path=/"}},
                                 R"({"rollout_hash":"r2"})"));
    const auto post = request("https://www.svc.test/", {}, boost::beast::http::verb::post);
    // The same undecorated POST goes to both, and each side shows only its own claim, hash and
    // cookie, so the copy holds a store of its own.
    const HttpSimpleRequest fromOriginal = decorated(session, post);
    const HttpSimpleRequest fromCopy = decorated(copy, post);
    EXPECT_EQ(fromOriginal.headers.GetHeader("x-ig-www-claim"), "c1");
    EXPECT_EQ(fromOriginal.headers.GetHeader("X-Instagram-Ajax"), "r1");
    EXPECT_EQ(fromOriginal.cookies.GetValue("csrftoken"), "a");
    EXPECT_EQ(fromCopy.headers.GetHeader("x-ig-www-claim"), "c2");
    EXPECT_EQ(fromCopy.headers.GetHeader("X-Instagram-Ajax"), "r2");
    EXPECT_EQ(fromCopy.cookies.GetValue("csrftoken"), "b");
    // A session id seen by the copy reaches the original's events, since the callbacks are shared.
    copy->processResponse(answer("https://www.svc.test/", {{"Set-Cookie", "sessionid=c; Path=/"}}));
    EXPECT_EQ(events.sessions, std::vector<std::string>{"c"});
}

TEST(InstagramSession, RefusesMissingPartsAndLeavesRandAlone)
{
    try {
        // A null cookie store is refused with a runtime_error carrying this message.
        InstagramSession::create(nullptr, {}, {}, {}, {});
        ADD_FAILURE() << "no store accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot create HttpSessionEmulatorCookiesExt without cookie storage");
    }
    try {
        // Built through MakeSharedHelper with a null emulator, which the constructor refuses.
        boost::make_shared<MakeSharedHelper<InstagramSession>>(boost::shared_ptr<HttpSessionEmulator>(),
                                                               InstagramSession::MessageCallback(),
                                                               InstagramSession::MessageCallback(),
                                                               InstagramSession::MessageCallback(),
                                                               InstagramSession::SuccessCallback());
        ADD_FAILURE() << "no emulator accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot create InstagramSession without http session emulator");
    }

    std::srand(7);
    const std::vector<int> expected{std::rand(), std::rand(), std::rand()};
    std::srand(7);
    Events events;
    for (int i = 0; i < 50; ++i) {
        const auto session = sessionFor(events);
        // Each session's view is 1600 to 2000 wide and 700 to 900 high.
        EXPECT_GE(session->viewWidth(), 1600);
        EXPECT_LE(session->viewWidth(), 2000);
        EXPECT_GE(session->viewHeight(), 700);
        EXPECT_LE(session->viewHeight(), 900);
    }
    EXPECT_EQ((std::vector<int>{std::rand(), std::rand(), std::rand()}), expected);
}

TEST(InstagramSessionDetails, SignatureTexts)
{
    using boost::beast::http::verb;
    // A GET graphql query gives its decoded variables JSON, and a GET on another page of the
    // service gives its path without the query. POSTs, the root and other hosts give "".
    const std::vector<std::tuple<std::string, verb, std::string>> rows = {
        {"https://www.svc.test/graphql/query/?query_hash=h&variables=%7B%22id%22%3A%221%22%7D", verb::get,
         R"({"id":"1"})"},
        {"https://www.svc.test/graphql/query/?query_hash=h", verb::post, ""},
        {"https://www.svc.test/accounts/login/", verb::post, ""},
        {"https://www.svc.test/accounts/login/?next=x", verb::get, "/accounts/login/"},
        {"https://www.svc.test/accounts/activity/?__a=1", verb::get, "/accounts/activity/"},
        {"https://www.svc.test/p/Bx1/?__a=1", verb::get, "/p/Bx1/"},
        {"https://www.svc.test/someone/?__a=1", verb::get, "/someone/"},
        {"https://www.svc.test/", verb::get, ""},
        {"https://other.example/p/Bx1/", verb::get, ""},
    };
    for (const auto& [url, method, expected] : rows)
        EXPECT_EQ(details::extractQueryForSignature(request(url, {}, method)), expected) << url;
}

TEST(InstagramSessionDetails, HeaderAndUrlTests)
{
    // Two content-type headers in different case: findHeader matches names in any case and returns
    // the first, "Text/HTML".
    const HttpHeaders headers{{"Content-TYPE", "Text/HTML"}, {"content-type", "json"}, {"X-Requested-With", "xmlhttprequest "}};
    EXPECT_EQ(details::findHeader(headers, "content-type")->value, "Text/HTML");
    EXPECT_FALSE(details::existHeader(headers, "content-typ"));
    // The content type is recognized as HTML in any letter case.
    EXPECT_TRUE(details::isHtmlRepsonse(answer("https://x/", headers)));
    // The whole value must be the marker.
    EXPECT_FALSE(details::requestedWithXmlHttpRequest(headers));
    // Only the host i.svc.test, in any case, counts as the private API; the bare domain and www do
    // not.
    EXPECT_TRUE(details::queringPrivateApi("https://I.svc.test/api/"));
    EXPECT_FALSE(details::queringPrivateApi("https://svc.test/api/"));
    EXPECT_FALSE(details::queringPrivateApi("https://www.svc.test/api/"));
    // A reset needs a host of the service.
    EXPECT_FALSE(details::instagramResetSession(
        answer("https://other.example/", {{"Set-Cookie", "sessionid=x; Path=/; Max-Age=0"}})));
    EXPECT_TRUE(details::instagramResetSession(
        answer("https://www.svc.test/", {{"set-cookie", "SessionID=x; Path=/; Max-Age=0"}})));
}

// Through the fake service: what leaves, and what comes back.
TEST(InstagramSessionOnTheWire, DecoratedHeadersClaimAndALoginRedirectNotFollowed)
{
    auto& fake = FakePhotoService::instance();
    // The fields in order: method, host, path, no query, no fill list, and the answers to play.
    FakeRoute root{"GET", "www.svc.test", "/", std::nullopt, {}, {FakeAnswer::ok("{}")}};
    root.answers[0].headers.emplace_back("x-ig-set-www-claim", "hmac.wire");
    // The cookie is Secure, so it can only come back over https, which the tunnel provides.
    root.answers[0].setCookies = {"csrftoken=wire-csrf; Path=/; Secure"};
    FakeRoute moved{"GET", "www.svc.test", "/moved/", std::nullopt, {}, {FakeAnswer::withStatus(302)}};
    moved.answers[0].headers.emplace_back("Location", "https://www.svc.test/accounts/login/?next=/moved/");
    fake.setRoutes({root, moved});

    Events events;
    auto session = sessionFor(events);
    // The context's connections go through the fake as their proxy.
    auto context = boost::make_shared<AsyncContext>(AsyncContext::ErrorHandler());
    context->getHttpContext().connectionSettings()->proxy = fake.proxy();
    // Blocks on the future until the completion callback hands over the response, so each request
    // finishes before the next is sent.
    const auto send = [&](const std::string& url) {
        std::promise<HttpSimpleResponse> delivered;
        AsyncHttpRequestSession::create(context, session)
            ->perform(request(url), [&](HttpSimpleResponse&& response) { delivered.set_value(std::move(response)); });
        return delivered.get_future().get();
    };
    EXPECT_FALSE(send("https://www.svc.test/").error);
    const HttpSimpleResponse redirected = send("https://www.svc.test/moved/");
    // The refused redirect is delivered as error 302 in the HTTP error category instead of being
    // followed.
    EXPECT_EQ(redirected.error, boost::system::error_code(302, get_http_error_category()));
    // The context is disposed once both answers are in, before the log is read.
    context->dispose();

    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 2u);   // the login page was not asked for
    EXPECT_EQ(requests[0].header("X-Requested-With"), "XMLHttpRequest");
    EXPECT_EQ(requests[0].header("x-ig-www-claim"), "0");
    EXPECT_EQ(requests[0].header("X-IG-App-ID"), kAppId);
    // The first request went out before any csrftoken was stored.
    EXPECT_FALSE(requests[0].header("x-csrftoken"));
    // The second request carries the claim and the csrftoken that the first answer set, as a
    // header and as a cookie.
    EXPECT_EQ(requests[1].header("x-ig-www-claim"), "hmac.wire");
    EXPECT_EQ(requests[1].header("x-csrftoken"), "wire-csrf");
    EXPECT_EQ(requests[1].cookie("csrftoken"), "wire-csrf");
    // The transfer reports the refused redirect's target as the answer's URL.
    EXPECT_EQ(events.relogins, std::vector<std::string>{"login redirection detected, url = "
                                                        "https://www.svc.test/accounts/login/?next=/moved/"});
}
