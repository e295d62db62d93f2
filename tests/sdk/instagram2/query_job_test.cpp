// The query job against the fake service: typed names, addresses resolved
// without a request, a post address resolved to its owner, other service
// pages fetched and read, and foreign addresses never fetched.
#include "orvane/http/http_error.h"
#include "orvane/instagram2/parse_query_async.h"

#include "fetch_job_fixture.h"

using namespace orvane::instagram2;
using namespace framory::test;
using Code = ApplicationContext::ErrorCode;

namespace {

class QueryJobOnTheWire : public FetchJobOnTheWire {};

const char* const kProfilePage =
    R"(<html><head> <link rel="canonical" href="https://www.svc.test/harbour_views/" /></head></html>)";
const char* const kPostAnswer =
    R"({"graphql":{"shortcode_media":{"id":"77","shortcode":"AbC12","display_url":"https://cdn.svc.test/77.jpg",)"
    R"("owner":{"id":"314","username":"harbour_views"}}}})";

} // namespace

TEST(QueryJobHelper, FindsTheShortCodeOfAPostAddress)
{
    FakePhotoService::instance();   // the test hosts
    const struct {
        const char* text;
        const char* code;
    } cases[] = {
        {"https://www.svc.test/p/AbC12/", "AbC12"},
        {"https://www.svc.test/p/AbC12?utm=1", "AbC12"},
        {"https://www.svc.test/p/AbC12#top", "AbC12"},
        {"https://svc.test/p/AbC12/", ""},
        {"https://wwwxsvcxtest/p/AbC12/", ""},
        {"https://www.svc.test/harbour_views/", ""},
    };
    // Only the www host with a /p/ path yields a code, and the code stops at '/', '?' or '#'. The
    // dots in the host match literally, so a look-alike host yields nothing.
    for (const auto& c : cases)
        EXPECT_EQ(ParseQueryAsyncHelper::extractCodeFromQuery(c.text), c.code) << c.text;
}

TEST_F(QueryJobOnTheWire, ResolvesEveryKindOfQuery)
{
    const auto& http = orvane::http::get_http_error_category();
    // Typed names resolve without a request. A leading '#' gives a tag, '@' a user, 'loc:' in
    // lower case only a location, and 'saved:' the saved feed. Surrounding whitespace is trimmed,
    // and a bare '#' fails with UnexpectedError.
    const struct {
        const char* query;
        std::vector<FakeRoute> routes;
        bool failed;
        Code code;
        boost::system::error_code error;
        Subscription::Type type;
        const char* name;
        std::vector<std::string> requests;
    } cases[] = {
        {" #sunset \n", {}, false, Code::Success, {}, Subscription::Tag, "sunset", {}},
        {"@harbour_views", {}, false, Code::Success, {}, Subscription::User, "harbour_views", {}},
        {"loc:1234", {}, false, Code::Success, {}, Subscription::Location, "1234", {}},
        {"Loc:1234", {}, false, Code::Success, {}, Subscription::User, "Loc:1234", {}},
        {"saved:harbour_views", {}, false, Code::Success, {}, Subscription::Saved, "harbour_views", {}},
        {"#", {}, true, Code::UnexpectedError, {}, Subscription::Tag, "", {}},
        {"https://www.svc.test/harbour_views/", {}, false, Code::Success, {}, Subscription::User, "harbour_views", {}},
        {"svc.test/explore/tags/sunset", {}, false, Code::Success, {}, Subscription::Tag, "sunset", {}},
        {"www.svc.test/explore/locations/1234/old-harbour/", {}, false, Code::Success, {}, Subscription::Location,
         "1234", {}},
        {"https://foreign.test/harbour_views/tagged/", {}, true, Code::ParseFailed, {}, Subscription::Unresolved, "",
         {}},
        {"see https://www.svc.test/harbour_views/tagged/", {}, true, Code::ParseFailed, {}, Subscription::Unresolved,
         "", {}},
        {"https://www.svc.test/harbour_views/tagged/",
         {route("/harbour_views/tagged/", {html(kProfilePage)})},
         false, Code::Success, {}, Subscription::User, "harbour_views",
         {"https://www.svc.test/harbour_views/tagged/"}},
        {"https://svc.test/p/AbC12/",
         {route("/p/AbC12/", {html("<html>a post</html>")}, "svc.test")},
         true, Code::ParseFailed, {}, Subscription::User, "",
         {"https://svc.test/p/AbC12/"}},
        {"https://www.svc.test/a/b/",
         {route("/a/b/", {FakeAnswer::withStatus(404, "<html>gone</html>")})},
         true, Code::PageRequestFailed, {404, http}, Subscription::Unresolved, "",
         {"https://www.svc.test/a/b/"}},
    };
    // Profile, tag and location addresses resolve from the path alone. A foreign host, or text
    // before the address, fails with ParseFailed. Other service pages are fetched and resolved
    // from their canonical link, and a page without one fails. A 404 surfaces as PageRequestFailed
    // carrying the HTTP code.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        fake_.setRoutes(c.routes);
        SubscripriptionInfo info;
        ParsingResult result;
        Done done(*this);
        ParseQueryAsync::create(core_, nullptr, c.query, info, result, done.function())->start();
        done.expectOnceOnTheWorkingPool();
        EXPECT_EQ(result.failed, c.failed);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(info.type, c.type);
        EXPECT_EQ(info.name, c.name);
        std::vector<std::string> sent;
        for (const auto& request : fake_.requests())
            sent.push_back(request.url);
        EXPECT_EQ(sent, c.requests);
        // No request made while resolving a query carries a Referer header.
        for (const auto& request : fake_.requests())
            EXPECT_FALSE(request.header("Referer"));
    }
}

TEST_F(QueryJobOnTheWire, AResolvedPostAddressNamesItsOwner)
{
    // Both forms lead to the same request: the post path with __a=1, and the original query string
    // dropped.
    for (const char* query : {"https://www.svc.test/p/AbC12/", "www.svc.test/p/AbC12?utm=1"}) {
        SCOPED_TRACE(query);
        fake_.setRoutes({{"GET", "www.svc.test", "/p/AbC12/", std::string("__a=1"), {}, {FakeAnswer::ok(kPostAnswer)}}});
        SubscripriptionInfo info;
        ParsingResult result;
        Done done(*this);
        ParseQueryAsync::create(core_, nullptr, query, info, result, done.function())->start();
        done.expectOnceOnTheWorkingPool();
        EXPECT_FALSE(result.failed);
        EXPECT_EQ(info.type, Subscription::User);
        EXPECT_EQ(info.name, "harbour_views");
        ASSERT_EQ(result.elements.size(), 1u);
        // The record id joins the post id and the owner id with an underscore.
        EXPECT_EQ(result.elements[0].id, "77_314");
        // The thumbnail is filled from the display address.
        EXPECT_EQ(result.elements[0].thumbnailUrl, "https://cdn.svc.test/77.jpg");
        ASSERT_EQ(fake_.requests().size(), 1u);
        EXPECT_EQ(fake_.requests()[0].url, "https://www.svc.test/p/AbC12/?__a=1");
    }

    // A post without owner resolves to nothing.
    fake_.setRoutes({route("/p/NoOwner/", {FakeAnswer::ok(R"({"graphql":{"shortcode_media":{"id":"78"}}})")})});
    SubscripriptionInfo info;
    ParsingResult result;
    Done done(*this);
    ParseQueryAsync::create(core_, nullptr, "https://www.svc.test/p/NoOwner/", info, result, done.function())->start();
    done.expectOnceOnTheWorkingPool();
    // With no owner to name, the job fails with UnexpectedError and leaves no records.
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.code, Code::UnexpectedError);
    EXPECT_TRUE(result.elements.empty());
}
