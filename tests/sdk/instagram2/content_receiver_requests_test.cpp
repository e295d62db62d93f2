// The requests of the content receivers as they leave the builders: the
// whole address, the variables byte for byte, the header list in order and
// the referer per kind of source; and the check of the settings' queries.
#include "orvane/http/http_utils.h"
#include "orvane/instagram/internal_settings.h"
#include "orvane/instagram2/subscription.h"
#include "orvane/instagram2/subscription_content_receiver_helper.h"

#include "instagram/internal_settings_from_json.h"
#include "instagram2/checked_client_settings.h"

#include "fetch_job_fixture.h"
#include "support/run_process.h"
#include "support/test_service_hosts.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

using namespace orvane::instagram2;
using namespace framory::test;
namespace Helper = orvane::instagram2::SubscriptionContentReceiverHelper;

namespace {

// Stories and highlight packs both use this query parameter; HighlightRequests checks that the
// pack request reuses it.
const std::string kStoriesQuery = "query_hash=c9c56db64beb4c9dea2d17740d0259d9";

// No service is contacted here. Each test calls a builder and inspects the request it returns.
class ContentReceiverRequests : public ::testing::Test {
protected:
    ContentReceiverRequests() { useTestServiceHosts(); }

    // The slug defaults to empty; the location case without a slug relies on that.
    static SubscripriptionInfo source(Subscription::Type type, const std::string& name, const std::string& id,
                                      const std::string& slug = {})
    {
        SubscripriptionInfo info;
        info.type = type;
        info.name = name;
        info.id = id;
        info.slug = slug;
        return info;
    }

    // Default settings supply the query parameters and the page size that the builders write into
    // addresses.
    const Helper::Settings settings_ = orvane::instagram::InternalSettigns::createDefault();
};

TEST_F(ContentReceiverRequests, StoriesOfAUserAsTheServiceExpectsThem)
{
    const auto request = Helper::storiesRequest(source(Subscription::User, "harbour_views", "123"), settings_);
    const std::string prefix = "https://www.svc.test/graphql/query/?" + kStoriesQuery + "&variables=";
    // rfind with position 0 can only match at the start, so a result of 0 means the address begins
    // with the prefix.
    ASSERT_EQ(request.url.rfind(prefix, 0), 0u) << request.url;
    // The decoded variables are compared as text, so key order and the absence of spaces matter,
    // not just the JSON value.
    EXPECT_EQ(graphqlVariables(request.url),
              R"({"reel_ids":["123"],"tag_names":[],"location_ids":[],"highlight_reel_ids":[],)"
              R"("precomposed_overlay":false,"show_story_viewer_list":true,"story_viewer_fetch_count":50,)"
              R"("story_viewer_cursor":"","stories_video_dash_manifest":false})");
    EXPECT_EQ(request.method, boost::beast::http::verb::get);
    EXPECT_EQ(request.version, 11);
    // A built request has no cookies and no body.
    EXPECT_TRUE(request.cookies.empty());
    EXPECT_TRUE(request.content.empty());
    // Headers are compared in order and by count, not as a set.
    const orvane::http::HttpHeaders expected{
        {"Pragma", "no-cache"},
        {"Accept-Language", "en-US"},
        {"Accept-Encoding", "gzip, deflate"},
        {"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/80.0.3987.163 Safari/537.36."},
        {"Accept", "*/*"},
        {"Cache-Control", "no-cache"},
        {"X-Requested-With", "XMLHttpRequest"},
        {"Referer", "https://www.svc.test/harbour_views/"},
    };
    // Checking the counts first keeps the loop from indexing past either list.
    ASSERT_EQ(request.headers.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(request.headers[i].name, expected[i].name);
        EXPECT_EQ(request.headers[i].value, expected[i].value);
    }
}

TEST_F(ContentReceiverRequests, EachSourceKindInItsListAndReferer)
{
    // Per source kind: the start of the variables, which shows which list holds the name or id,
    // and the referer.
    const struct {
        SubscripriptionInfo info;
        const char* variablesHead;
        const char* referer;
    } cases[] = {
        {source(Subscription::Tag, "sunset", ""), R"({"reel_ids":[],"tag_names":["sunset"],"location_ids":[],)",
         "https://www.svc.test/explore/tags/sunset/"},
        {source(Subscription::Location, "Quay", "77", "the-quay"), R"({"reel_ids":[],"tag_names":[],"location_ids":["77"],)",
         "https://www.svc.test/explore/locations/77/the-quay/"},
        // No slug: the path keeps both slashes.
        {source(Subscription::Location, "Quay", "77"), R"({"reel_ids":[],"tag_names":[],"location_ids":["77"],)",
         "https://www.svc.test/explore/locations/77//"},
        {source(Subscription::Saved, "harbour_views", "123"), R"({"reel_ids":[],"tag_names":[],"location_ids":[],)",
         "https://www.svc.test/"},
    };
    for (const auto& c : cases) {
        // Each case has a different referer, so it labels any failure.
        SCOPED_TRACE(c.referer);
        const auto request = Helper::storiesRequest(c.info, settings_);
        // Only the head is compared; it is enough to show which list received the source.
        EXPECT_EQ(graphqlVariables(request.url).rfind(c.variablesHead, 0), 0u) << graphqlVariables(request.url);
        EXPECT_EQ(request.headers.GetHeader("Referer"), c.referer);
    }
}

TEST_F(ContentReceiverRequests, HighlightRequests)
{
    const SubscripriptionInfo user = source(Subscription::User, "harbour_views", "123");
    // The list request names the user by id and asks for highlight reels.
    const auto list = Helper::allHighlightsInfoRequest(user, settings_);
    EXPECT_EQ(list.url.rfind("https://www.svc.test/graphql/query/?query_hash=d4d88dc1500312af6f937f7b804c68c3&", 0), 0u);
    EXPECT_EQ(graphqlVariables(list.url),
              R"({"user_id":"123","include_chaining":true,"include_reel":true,"include_suggested_users":false,)"
              R"("include_logged_out_extras":false,"include_highlight_reels":true,"include_related_profiles":false,)"
              R"("include_live_status":false})");
    EXPECT_EQ(list.headers.GetHeader("Referer"), "https://www.svc.test/harbour_views/");

    // A pack request puts the given reel ids in highlight_reel_ids, leaves reel_ids empty and
    // turns on precomposed_overlay, unlike the stories request.
    const auto pack = Helper::nextHighlightsPackRequest(user, settings_, {"1", "2"});
    EXPECT_EQ(pack.url.rfind("https://www.svc.test/graphql/query/?" + kStoriesQuery + "&", 0), 0u);
    EXPECT_EQ(graphqlVariables(pack.url),
              R"({"reel_ids":[],"tag_names":[],"location_ids":[],"highlight_reel_ids":["1","2"],)"
              R"("precomposed_overlay":true,"show_story_viewer_list":true,"story_viewer_fetch_count":50,)"
              R"("story_viewer_cursor":"","stories_video_dash_manifest":false})");
}

TEST_F(ContentReceiverRequests, TaggedPostsWholeAddressWithAndWithoutCursor)
{
    // The whole address is compared; first is 12, matching the page size the settings report.
    const SubscripriptionInfo user = source(Subscription::User, "harbour_views", "123");
    // Upper-case hexadecimal digits, "after" last.
    EXPECT_EQ(Helper::taggedPostsRequest(user, settings_, "").url,
              "https://www.svc.test/graphql/query/?query_hash=31fe64d9463cbbe58319dced405c6206"
              "&variables=%7B%22id%22%3A%22123%22%2C%22first%22%3A12%7D");
    // With a cursor, after follows first; without one the key is left out rather than sent empty.
    const auto next = Helper::taggedPostsRequest(user, settings_, "QVFD==");
    EXPECT_EQ(graphqlVariables(next.url), R"({"id":"123","first":12,"after":"QVFD=="})");
    // Tagged posts use the profile's tagged path as referer.
    EXPECT_EQ(next.headers.GetHeader("Referer"), "https://www.svc.test/harbour_views/tagged/");
}

TEST_F(ContentReceiverRequests, NameWithControlBytesStillGivesJson)
{
    // The explicit length of 10 keeps every byte: two control bytes, a quote and a backslash, all
    // of which JSON must escape.
    const std::string name = std::string("sun\x01set\x1f\"\\", 10);
    const std::string variables = graphqlVariables(Helper::storiesRequest(source(Subscription::Tag, name, ""), settings_).url);
    // A separate python3 process reads the variables from stdin and prints True only if the tag
    // name survives byte for byte, which checks the escaping against a different parser.
    const ProcessResult checked = runProcess(
        {"python3", "-c",
         "import json, sys\n"
         "v = json.loads(sys.stdin.buffer.read().decode('utf-8'))\n"
         "print(v['tag_names'] == ['sun\\x01set\\x1f\"\\\\'])"},
        variables);
    // A non-zero exit means python3 could not run or the JSON did not parse; its stderr is shown.
    EXPECT_EQ(checked.exitCode, 0) << checked.errors;
    EXPECT_EQ(checked.output, "True\n") << variables;
}

// Settings whose tagged-posts query would add a parameter to the address.
class SettingsWithExtraParameter : public orvane::instagram::InternalSettignsFromJson {
public:
    // The & would add a first=5000 parameter to the address when this query is spliced in.
    std::string getTaggedPostsQuery() const override { return "query_hash=1&first=5000"; }
};

TEST(CheckedClientSettings, RefusesAQueryThatIsNoSingleParameter)
{
    std::vector<std::string> warnings;
    // Wraps the settings; each refused value is reported through the callback.
    const auto checked = checkedClientSettings(boost::make_shared<SettingsWithExtraParameter>(),
                                               [&warnings](const std::string& text) { warnings.push_back(text); });
    // The refused query is replaced by the default one.
    EXPECT_EQ(checked->getTaggedPostsQuery(), "query_hash=31fe64d9463cbbe58319dced405c6206");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("tagged posts"), std::string::npos);
    // Reading the other values adds no warning, as the count checked at the end shows.
    EXPECT_EQ(checked->getFollowingQuery(), "query_hash=d04b0a864b4b54837c0d870b0e77e076");
    EXPECT_EQ(checked->getTaggedPostsPageSize(), 12);
    EXPECT_EQ(warnings.size(), 1u);
}

} // namespace
