// The posts page job against the fake service: the feed request per kind,
// the page read into the records, and the failures that end it.
#include "orvane/http/http_error.h"
#include "orvane/instagram2/parse_subscription_async.h"
#include "orvane/instagram2/subscription.h"

#include "fetch_job_fixture.h"

#include <nlohmann/json.hpp>

#include <boost/asio/ssl/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/system/errc.hpp>

using namespace orvane::instagram2;
using namespace framory::test;

namespace {

class PostsPageJobOnTheWire : public FetchJobOnTheWire {
protected:
    struct Run {
        ParsingResult result;
        std::vector<FakeRequest> requests;
    };
    // Routes every GET on the graphql path to the given answers. The result is seeded with one
    // earlier record so tests can see a page being appended, not replacing it. The call then waits
    // until the job's callback has run once on the working pool.
    Run run(SubscripriptionInfo info, const std::string& maxId, const std::vector<FakeAnswer>& answers)
    {
        fake_.setRoutes({{"GET", "www.svc.test", "/graphql/query/", std::nullopt, {}, answers}});
        Run out;
        out.result.elements.resize(1);
        out.result.elements[0].id = "earlier";
        Done done(*this);
        ParseSubscriptionAsync::create(core_, nullptr, info, maxId, out.result, done.function())->start();
        done.expectOnceOnTheWorkingPool();
        out.requests = fake_.requests();
        return out;
    }
    // Every source is named harbour_views, so the request shows whether the id or the name was
    // used.
    static SubscripriptionInfo source(Subscription::Type type, const std::string& id)
    {
        SubscripriptionInfo info;
        info.type = type;
        info.id = id;
        info.name = "harbour_views";
        return info;
    }
    // The decoded "variables" of a feed request.
    static nlohmann::json variables(const FakeRequest& request)
    {
        // graphqlVariables takes the variables out of the address. Parsing them as JSON makes the
        // comparison ignore key order and spacing.
        return nlohmann::json::parse(graphqlVariables(request.url));
    }
};

const char* const kFeedPage =
    R"({"data":{"user":{"edge_owner_to_timeline_media":{"count":40,)"
    R"("page_info":{"has_next_page":true,"end_cursor":"QV2"},)"
    R"("edges":[{"node":{"id":"1","shortcode":"a"}},{"node":{"id":"2","shortcode":"b"}}]}}},"status":"ok"})";

} // namespace

TEST_F(PostsPageJobOnTheWire, AsksForThePageOfEachKind)
{
    // User and saved feeds ask for 12 posts, tags for 6 and locations for 24.
    const int userPage = 12, tagPage = 24 / 4, locationPage = 24;
    const struct {
        Subscription::Type type;
        const char* id;
        const char* maxId;
        nlohmann::json variables;
        const char* referer;
    } cases[] = {
        {Subscription::User, "314", "QV1", {{"id", "314"}, {"first", userPage}, {"after", "QV1"}},
         "https://www.svc.test/harbour_views/"},
        {Subscription::Tag, "sunset", "", {{"tag_name", "sunset"}, {"first", tagPage}},
         "https://www.svc.test/explore/tags/harbour_views/"},
        {Subscription::Location, "1234", "", {{"id", "1234"}, {"first", locationPage}},
         "https://www.svc.test/explore/locations/harbour_views/"},
        {Subscription::Saved, "314", "QV1", {{"id", "314"}, {"first", userPage}, {"after", "QV1"}},
         "https://www.svc.test/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // An empty JSON object is enough, since only the request is inspected.
        const Run page = run(source(c.type, c.id), c.maxId, {FakeAnswer::ok("{}")});
        ASSERT_EQ(page.requests.size(), 1u);
        EXPECT_EQ(variables(page.requests[0]), c.variables);
        EXPECT_EQ(page.requests[0].header("Referer").value_or(""), c.referer);
    }
}

TEST_F(PostsPageJobOnTheWire, ReadsThePageOrEndsFailed)
{
    // The page's two nodes land after the seeded record, giving three elements. The page info
    // carries the cursor for the next call.
    const Run read = run(source(Subscription::User, "314"), "", {FakeAnswer::ok(kFeedPage)});
    EXPECT_FALSE(read.result.failed);
    ASSERT_EQ(read.result.elements.size(), 3u);
    EXPECT_EQ(read.result.elements[0].id, "earlier");
    EXPECT_EQ(read.result.elements[2].shortcode, "b");
    EXPECT_TRUE(read.result.pageInfo.hasNextPage);
    EXPECT_TRUE(read.result.pageInfo.hasPageInfo);
    EXPECT_EQ(read.result.pageInfo.endCursor, "QV2");
    EXPECT_TRUE(read.result.pageInfo.statusOk);

    // A source without an id fails before any request is sent.
    const Run noId = run(source(Subscription::User, ""), "", {FakeAnswer::ok(kFeedPage)});
    EXPECT_TRUE(noId.result.failed);
    EXPECT_TRUE(noId.requests.empty());

    // A failure names its own reason, whatever an earlier step left.
    FakeAnswer cut = FakeAnswer::ok(kFeedPage);
    // Cutting the body at 40 bytes ends it early, which surfaces as beast's partial_message.
    cut.cutAt = 40;
    const struct {
        const char* name;
        FakeAnswer answer;
        ApplicationContext::ErrorCode code;
        boost::system::error_code error;
    } failures[] = {
        {"404", FakeAnswer::withStatus(404, kFeedPage), ApplicationContext::PageRequestFailed,
         boost::system::error_code(404, orvane::http::get_http_error_category())},
        {"cut short", cut, ApplicationContext::PageRequestFailed, boost::beast::http::error::partial_message},
        {"empty", FakeAnswer::ok(""), ApplicationContext::PageRequestFailed,
         make_error_code(boost::system::errc::no_message_available)},
    };
    // Each failure leaves only the seeded record and keeps no response body. The error matches the
    // cause: an HTTP 404 in the http category, a partial message, or no_message_available for an
    // empty body.
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        const Run failed = run(source(Subscription::User, "314"), "", {c.answer});
        EXPECT_TRUE(failed.result.failed);
        EXPECT_EQ(failed.result.code, c.code);
        EXPECT_EQ(failed.result.error, c.error) << failed.result.error.message();
        EXPECT_EQ(failed.result.elements.size(), 1u);
        EXPECT_TRUE(failed.result.response.empty());
    }

    // An HTML page that cannot be read as a feed fails with ParseFailed and bad_message. The full
    // body is kept in result.response.
    const std::string page = "<html>sessionid=fixture-secret-7 " + std::string(2000, 'x') + "</html>";
    const Run unreadable = run(source(Subscription::User, "314"), "", {FakeAnswer::ok(page, "text/html")});
    EXPECT_TRUE(unreadable.result.failed);
    EXPECT_EQ(unreadable.result.code, ApplicationContext::ParseFailed);
    EXPECT_EQ(unreadable.result.error, boost::system::errc::bad_message);
    EXPECT_EQ(unreadable.result.response, page);
    // Exactly one level 2 entry with the base class prefix is expected.
    EXPECT_EQ(library_.logged(2, "", "[ParseSubscriptionAsyncBase]: can't parse response ("), 1);
    // The log gets an excerpt, never the session data or the whole page.
    EXPECT_EQ(library_.logText().find("fixture-secret-7"), std::string::npos);
    EXPECT_EQ(library_.logText().find(std::string(1000, 'x')), std::string::npos);
}

TEST(OpenSslErrorText, NamesLibraryAndReason)
{
    // OpenSSL 3: library 20 (SSL), reason 134 (certificate verify failed).
    const boost::system::error_code verify(0x0A000086, boost::asio::error::get_ssl_category());
    const std::string text = formatOpenSSLError(verify);
    // For an SSL-category code the text starts with numbers split out of the code, followed by the
    // OpenSSL 'error:' string; rfind at position 0 checks only that prefix. A code from another
    // category gives an empty string.
    EXPECT_EQ(text.rfind("20,0,134, error:0A000086:", 0), 0u) << text;
    EXPECT_EQ(formatOpenSSLError(boost::system::error_code(5, boost::system::system_category())), "");
}
