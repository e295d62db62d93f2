// The GraphQL requests of feed pages and user lists, checked byte for byte
// and through python3's URL and JSON decoders; the owner descriptions of
// profile, hashtag and location pages.
#include "orvane/instagram/feed_requests.h"
#include "orvane/instagram/internal_settings.h"
#include "request_lines.h"
#include "support/run_process.h"
#include "support/test_service_hosts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace orvane::instagram;
using framory::test::runProcess;
using orvane::http::HttpCookies;
using framory::test::headerLines;
using orvane::http::HttpSimpleRequest;

namespace {

// True only when the request looks default-constructed: no URL, no headers, no sessionid cookie,
// GET, HTTP/1.1 (beast writes the version as 10 × major + minor, so 11) and no content. The
// builders return such a request when they cannot build one.
bool isDefaultRequest(const HttpSimpleRequest& request)
{
    return request.url.empty() && request.headers.begin() == request.headers.end() &&
           request.cookies.GetValue("sessionid").empty() && request.method == boost::beast::http::verb::get &&
           request.version == 11 && request.content.empty();
}

// Every feed and user-list URL starts with this prefix, followed by query_hash and the
// percent-encoded variables.
const std::string kGraphql = "https://www.svc.test/graphql/query/?";

} // namespace

class FeedRequests : public ::testing::Test {
protected:
    void SetUp() override { framory::test::useTestServiceHosts(); }

    // The page sizes in the expected variables (12 for users and saved posts, 6 for tags, 24 for
    // locations) come from these default settings.
    const boost::shared_ptr<InternalSettigns> defaults = InternalSettigns::createDefault();
};

TEST_F(FeedRequests, GraphqlUrlsOfTheFourFeedKinds)
{
    // The variables JSON is percent-encoded whole ({ to %7B, " to %22, : to %3A, "," to %2C).
    // "#Sunset " becomes "sunset"; an empty after leaves out the after member; "c/d" is written
    // "c\/d" in JSON and then encoded as c%5C%2Fd.
    const struct {
        SearchPhotosType kind;
        const char* id;
        const char* after;
        const char* url;
        const char* variables;
    } cases[] = {
        {UserPosts, "123", "abc",
         "query_hash=56a7068fea504063273cc2120ffd54f3&variables=%7B%22id%22%3A%22123%22%2C%22first%22%3A12%2C%22after"
         "%22%3A%22abc%22%7D",
         R"({"id":"123","first":12,"after":"abc"})"},
        {TagPosts, "#Sunset ", "",
         "query_hash=9b498c08113f1e09617a1703c22b2f32&variables=%7B%22tag_name%22%3A%22sunset%22%2C%22first%22%3A6%7D",
         R"({"tag_name":"sunset","first":6})"},
        {LocationPosts, "213", "c/d",
         "query_hash=36bd0f2bf5911908de389b8ceaa3be6d&variables=%7B%22id%22%3A%22213%22%2C%22first%22%3A24%2C%22after"
         "%22%3A%22c%5C%2Fd%22%7D",
         R"({"id":"213","first":24,"after":"c\/d"})"},
        {SavedPosts, "501", "",
         "query_hash=2ce1d673055b99250e93b6f88f878fde&variables=%7B%22id%22%3A%22501%22%2C%22first%22%3A12%7D",
         R"({"id":"501","first":12})"},
    };
    for (const auto& c : cases) {
        // "old" shows the output is overwritten whenever a URL is built.
        std::string variables = "old";
        EXPECT_EQ(makeSearchPhotosQuery2(defaults, c.id, c.after, c.kind, variables), kGraphql + c.url) << c.kind;
        EXPECT_EQ(variables, c.variables) << c.kind;
    }

    // No URL: the variables keep their value.
    for (const auto kind : {OtherMedia, MediaCollections, FeedTimeline, TaggedPosts}) {
        std::string variables = "old";
        EXPECT_EQ(makeSearchPhotosQuery2(defaults, "1", "", kind, variables), "");
        EXPECT_EQ(variables, "old");
    }
    std::string variables = "old";
    // An empty id and null settings end the same way, with no URL and the variables unchanged.
    EXPECT_EQ(makeSearchPhotosQuery2(defaults, "", "", UserPosts, variables), "");
    EXPECT_EQ(makeSearchPhotosQuery2(nullptr, "1", "", UserPosts, variables), "");
    EXPECT_EQ(variables, "old");
}

TEST_F(FeedRequests, HashtagPageSizeAndName)
{
    // The four pairs match a quarter of tagsPageSize, cut toward zero: 24 gives 6, 27 gives 6, 3
    // gives 0 and -5 gives -1.
    for (const auto& [pageSize, first] : {std::pair{24, 6}, {3, 0}, {-5, -1}, {27, 6}}) {
        const auto settings = InternalSettigns::createFromJson("{\"tagsPageSize\":" + std::to_string(pageSize) + "}");
        std::string variables;
        makeSearchPhotosQuery2(settings, "tag", "", TagPosts, variables);
        EXPECT_EQ(variables, "{\"tag_name\":\"tag\",\"first\":" + std::to_string(first) + "}") << pageSize;
    }
    // All leading '#' and the trailing newline are dropped and the name is lowered: "##Tag\n"
    // becomes "tag".
    EXPECT_EQ(createSearchTagVariables("##Tag\n", "", 6), R"({"tag_name":"tag","first":6})");
    // Lowered in ASCII only: UTF-8 passes intact.
    EXPECT_EQ(createSearchTagVariables("\t#\xc3\x89T\xc3\x89#", "", 1), "{\"tag_name\":\"\xc3\x89t\xc3\x89\",\"first\":1}");
    // The user-list variables hold the id and the page size; an empty cursor leaves out after.
    EXPECT_EQ(createSearchUsersVariables("1", "", 24), R"({"id":"1","first":24})");
}

// python3 decodes each variables value of a URL to the same members, in
// order and with their types.
TEST_F(FeedRequests, VariablesDecodeWithPython)
{
    const struct {
        SearchPhotosType kind;
        std::string id;
        std::string after;
        std::string members;   // [[name, type, value], ...] as python prints them
    } cases[] = {
        {UserPosts, "123", "QVF/x+y==", R"([["id", "str", "123"], ["first", "int", 12], ["after", "str", "QVF/x+y=="]])"},
        {TagPosts, "ta\x01g\xc3\xa9\"\\", "", R"([["tag_name", "str", "ta\u0001g\u00e9\"\\"], ["first", "int", 6]])"},
        {LocationPosts, "1", "a\r\n&b=%20", R"([["id", "str", "1"], ["first", "int", 24], ["after", "str", "a\r\n&b=%20"]])"},
        {SavedPosts, "9", "", R"([["id", "str", "9"], ["first", "int", 12]])"},
    };
    // One line per case, in case order, holding the text after "&variables=" (11 characters) of
    // the built URL.
    std::string input;
    for (const auto& c : cases) {
        std::string variables;
        const std::string url = makeSearchPhotosQuery2(defaults, c.id, c.after, c.kind, variables);
        input += url.substr(url.find("&variables=") + 11) + "\n";
    }
    const auto python = runProcess(
        {"python3", "-c",
         "import json, sys, urllib.parse\n"
         "for line in sys.stdin.read().splitlines():\n"
         "    value = json.loads(urllib.parse.unquote(line), object_pairs_hook=lambda p: [[k, type(v).__name__, v] "
         "for k, v in p])\n"
         "    print(json.dumps(value))\n"},
        input);
    ASSERT_EQ(python.exitCode, 0) << python.errors;
    std::string expected;
    for (const auto& c : cases)
        expected += c.members + "\n";
    // The output is compared in one piece, so a missing, extra or reordered line fails as well.
    EXPECT_EQ(python.output, expected);
}

TEST_F(FeedRequests, ReferersAndNames)
{
    // A user name is percent-encoded into one path segment: '/', '?', CR, LF, ':' and the space
    // are encoded, and ".." becomes %2E%2E so it is not a dot segment. UTF-8 bytes are encoded in
    // upper-case hex. Saved and other media get the site root.
    const struct {
        SearchPhotosType kind;
        const char* name;
        const char* referer;
    } cases[] = {
        {UserPosts, "ann.lee_01", "https://www.svc.test/ann.lee_01/"},
        // Changed: a typed name stays one path segment.
        {UserPosts, "../x?y\r\nSet-Cookie: a", "https://www.svc.test/..%2Fx%3Fy%0D%0ASet-Cookie%3A%20a/"},
        {UserPosts, "..", "https://www.svc.test/%2E%2E/"},
        {TagPosts, "\xc3\xa9t\xc3\xa9", "https://www.svc.test/explore/tags/%C3%A9t%C3%A9/"},
        {LocationPosts, "213", "https://www.svc.test/explore/locations/213/"},
        {SavedPosts, "ann", "https://www.svc.test/"},
        {OtherMedia, "ann", "https://www.svc.test/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(makeSearchPhotosReferer(c.kind, c.name), c.referer) << c.name;

    // Only the three page kinds have a ref name, and only Following and Followers have a list
    // name; SearchUsersType(3) gets "".
    EXPECT_EQ(makeSearchPhotosRef(UserPosts), "users::show");
    EXPECT_EQ(makeSearchPhotosRef(TagPosts), "tags::show");
    EXPECT_EQ(makeSearchPhotosRef(LocationPosts), "locations::show");
    EXPECT_EQ(makeSearchPhotosRef(SavedPosts), "");
    EXPECT_EQ(searchUsersGetType(Following), "edge_follow");
    EXPECT_EQ(searchUsersGetType(Followers), "edge_followed_by");
    EXPECT_EQ(searchUsersGetType(SearchUsersType(3)), "");
}

TEST_F(FeedRequests, FeedPageRequest)
{
    const HttpCookies cookies{{"sessionid", "s"}, {"csrftoken", "c"}};
    // An empty cursor leaves after out of the URL's variables.
    const auto request = makeSearchPhotosRequest(defaults, cookies, "123", "ann.lee", "", UserPosts);
    EXPECT_EQ(request.url, kGraphql + "query_hash=56a7068fea504063273cc2120ffd54f3&variables=%7B%22id%22%3A%22123"
                                      "%22%2C%22first%22%3A12%7D");
    EXPECT_EQ(request.method, boost::beast::http::verb::get);
    // headerLines gives the headers as "Name: value" lines; the five lines come in this order,
    // with the Referer built from the user name.
    EXPECT_EQ(headerLines(request),
              (std::vector<std::string>{"Accept-Language: en-US", "Pragma: no-cache", "Cache-Control: no-cache",
                                        "Referer: https://www.svc.test/ann.lee/", "X-Requested-With: XMLHttpRequest"}));
    EXPECT_EQ(request.cookies.GetValue("sessionid"), "s");
    EXPECT_EQ(request.cookies.GetValue("csrftoken"), "c");

    // No id: still a request, with an empty URL (the fetch job checks it).
    const auto empty = makeSearchPhotosRequest(defaults, cookies, "", "ann.lee", "", UserPosts);
    EXPECT_EQ(empty.url, "");
    // The request without a URL still carries all five headers.
    EXPECT_EQ(headerLines(empty).size(), 5u);
    // TaggedPosts has no feed query, so even with an id the URL is empty.
    EXPECT_EQ(makeSearchPhotosRequest(defaults, cookies, "1", "x", "", TaggedPosts).url, "");
}

TEST_F(FeedRequests, UserListRequests)
{
    const HttpCookies cookies{{"sessionid", "s"}};
    // This overload takes no page size; its variables carry "first":24.
    const auto following = searchUsersMakeRequest(defaults, cookies, "https://www.svc.test/ann/", "501", "", Following);
    EXPECT_EQ(following.url, kGraphql + "query_hash=d04b0a864b4b54837c0d870b0e77e076&variables=%7B%22id%22%3A%22501"
                                        "%22%2C%22first%22%3A24%7D");
    EXPECT_EQ(following.cookies.GetValue("sessionid"), "s");
    EXPECT_EQ(following.headers.GetHeader("Referer"), "https://www.svc.test/ann/");

    // The page-size overload puts 40 into first and adds the cursor as after.
    const auto followers = searchUsersMakeRequest(defaults, 40, cookies, "r", "501", "c1", Followers);
    EXPECT_EQ(followers.url, kGraphql + "query_hash=c76146de99bb02f6415203be841dd25a&variables=%7B%22id%22%3A%22501"
                                        "%22%2C%22first%22%3A40%2C%22after%22%3A%22c1%22%7D");
    // The overload with the page size after the cursor builds the same URL.
    EXPECT_EQ(searchUsersMakeRequest(defaults, cookies, "r", "501", "c1", 40, Followers).url, followers.url);

    // Kinds 0 and 3 have no list name, so both overloads give a default request.
    for (const int kind : {0, 3}) {
        EXPECT_TRUE(isDefaultRequest(searchUsersMakeRequest(defaults, cookies, "r", "501", "", SearchUsersType(kind))));
        EXPECT_TRUE(isDefaultRequest(searchUsersMakeRequest(defaults, 10, cookies, "r", "501", "", SearchUsersType(kind))));
    }
    // An empty id or null settings also give a default request, with either overload.
    EXPECT_TRUE(isDefaultRequest(searchUsersMakeRequest(defaults, cookies, "r", "", "", Following)));
    EXPECT_TRUE(isDefaultRequest(searchUsersMakeRequest(nullptr, cookies, "r", "501", "", Following)));
    EXPECT_TRUE(isDefaultRequest(searchUsersMakeRequest(nullptr, 10, cookies, "r", "501", "", Following)));
}

TEST_F(FeedRequests, OwnerDescriptionsOfPages)
{
    const std::string profile =
        R"(<html><script>window._sharedData = {"config":{"viewer":null},"entry_data":{"ProfilePage":[{"graphql":)"
        R"({"user":{"id":"501","username":"ann.lee","is_private":true,"followed_by_viewer":true,)"
        R"("requested_by_viewer":false}}}]}};</script></html>)";
    // The owner comes from entry_data.ProfilePage[0].graphql.user of the page's shared data.
    const auto user = parseSearchPhotosHtmlResult(UserPosts, profile);
    EXPECT_EQ(user.type, UserPosts);
    EXPECT_EQ(user.id, "501");
    EXPECT_EQ(user.name, "ann.lee");
    EXPECT_TRUE(user.isPrivate);
    EXPECT_TRUE(user.followedByViewer);
    EXPECT_FALSE(user.requestedByViewer);

    const std::string hashtag =
        R"(<script>window._sharedData = {"entry_data":{"TagPage":[{"graphql":{"hashtag":{"id":17841,"name":"sunset",)"
        R"("media_count":4200}}}]}};</script>)";
    const auto tag = parseSearchPhotosHtmlResult(TagPosts, hashtag);
    EXPECT_EQ(tag.type, TagPosts);
    EXPECT_EQ(tag.name, "sunset");
    // The hashtag id here is a number, and the owner's id is left empty; the name is read.
    EXPECT_EQ(tag.id, "");
    EXPECT_FALSE(tag.isPrivate);

    const std::string location =
        R"(<script>window._sharedData = {"entry_data":{"LocationsPage":[{"title":"Oslo Opera","location":)"
        R"({"pk":"213","name":"Oslo Opera","lat":59.9}}]}};</script>)";
    const auto place = parseSearchPhotosHtmlResult(LocationPosts, location);
    EXPECT_EQ(place.type, LocationPosts);
    EXPECT_EQ(place.name, "Oslo Opera");
    // A location page gives its pk as the id and the location's name as the name.
    EXPECT_EQ(place.id, "213");

    // The shared data names no user; the "graphql" block further on does.
    const std::string later = R"(<script>window._sharedData = {"entry_data":{}};</script>)"
                              R"(<script>x = {"graphql":{"user":{"id":"7","username":"bo"}}};</script>)";
    EXPECT_EQ(parseSearchPhotosHtmlResult(UserPosts, later).name, "bo");

    const auto none = parseSearchPhotosHtmlResult(UserPosts, "<html><body>no blocks</body></html>");
    // With no block found, the type falls back to OtherMedia and the fields stay empty.
    EXPECT_EQ(none.type, OtherMedia);
    EXPECT_EQ(none.name, "");
    EXPECT_EQ(none.id, "");

    // An empty answer keeps the kind given; a data object with a name gives that name.
    EXPECT_EQ(parseSearchPhotosJsonResultAux(TagPosts, "").type, TagPosts);
    EXPECT_EQ(parseSearchPhotosJsonResultAux(TagPosts, R"({"data":{"name":"dawn"}})").name, "dawn");
    EXPECT_THROW(parseSearchPhotosJsonResultAux(UserPosts, "no json"), nlohmann::json::parse_error);
    // A user member that is an array also ends in parse_error, like text that is no JSON.
    EXPECT_THROW(parseSearchPhotosJsonResultAux(UserPosts, R"({"user":[1]})"), nlohmann::json::parse_error);
}
