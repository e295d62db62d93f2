// The feed answer reader's tree forms: collections by kind, stories,
// highlights and the recent view time.
#include "answer_fixtures.h"
#include "orvane/instagram/feed_answers.h"
#include "record_text.h"
#include "support/test_service_hosts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace orvane::instagram;
using framory::test::answerFixture;
using framory::test::recordText;

namespace {

// Gathers the post ids in list order so that a whole page can be compared in one check.
std::vector<std::string> ids(const std::vector<InstagramElementDescription>& posts)
{
    std::vector<std::string> out;
    for (const auto& post : posts)
        out.push_back(post.id);
    return out;
}

// Builds one JSON member, not a whole object: collection("edge_media", "x") gives
// "edge_media":{"edges":[{"node":{"id":"x"}}]}. Callers wrap it in braces or arrays, and a
// non-empty extra must end with its own comma.
std::string collection(const std::string& key, const std::string& firstId, const std::string& extra = "")
{
    return "\"" + key + "\":{" + extra + "\"edges\":[{\"node\":{\"id\":\"" + firstId + "\"}}]}";
}

} // namespace

class FeedAnswers : public ::testing::Test {
protected:
    void SetUp() override { framory::test::useTestServiceHosts(); }
};

TEST_F(FeedAnswers, ProfileHoldsUserAndSavedPosts)
{
    const std::string profile = answerFixture("profile.json");
    PostCollections collections;
    // The two-argument form fills one entry per kind found; the profile answer holds exactly the
    // user and saved collections.
    EXPECT_TRUE(parseMediaJson(profile, collections));
    ASSERT_EQ(collections.size(), 2u);
    EXPECT_EQ(collections[UserPosts].first.size(), 15u);
    EXPECT_EQ(collections[UserPosts].second.count, 15);
    EXPECT_EQ(collections[UserPosts].second.endCursor, std::string("QVF/cursor=="));
    EXPECT_EQ(collections[UserPosts].second.hasNextPage, true);

    // The list starts with one stale element and ends with the two saved posts, so the reader
    // replaces the list rather than appending to it.
    std::vector<InstagramElementDescription> posts(1);
    PageInfoDescription paging;
    ASSERT_TRUE(parseMediaJson(profile, SavedPosts, posts, paging));
    EXPECT_EQ(ids(posts), (std::vector<std::string>{"s1", "s2"}));
    EXPECT_EQ(paging.count, 2);
    EXPECT_EQ(paging.hasNextPage, false);
    // endCursor is optional; false here means it is absent, in line with there being no next page.
    EXPECT_FALSE(paging.endCursor);
    EXPECT_EQ(posts[0].caption, "caption 1 #sun \u00e9t\u00e9 \"q\"");
    EXPECT_EQ(posts[0].permalink, "https://www.svc.test/p/Sc1/");

    // A kind the answer lacks leaves both outputs as they were.
    paging.startCursor = std::string("kept");
    // posts still holds the two saved posts from the call above.
    EXPECT_FALSE(parseMediaJson(profile, TagPosts, posts, paging));
    EXPECT_EQ(posts.size(), 2u);
    EXPECT_EQ(paging.startCursor, std::string("kept"));
}

TEST_F(FeedAnswers, HashtagLocationAndTaggedPagesByKind)
{
    // A count of boost::none means the collection carries no count; for hashtag top posts the
    // fixture gives none.
    const struct {
        const char* fixture;
        SearchPhotosType kind;
        std::vector<std::string> ids;
        boost::optional<std::int32_t> count;
    } cases[] = {
        {"hashtag.json", TagPosts, {"h1", "h2", "h3"}, 4200},
        {"hashtag.json", TagTopPosts, {"t1", "t2"}, boost::none},
        {"location.json", LocationPosts, {"l1", "l2", "l3"}, 3},
        {"location.json", LocationTopPosts, {"lt1"}, 1},
        {"tagged.json", TaggedPosts, {"g1", "g2"}, 2},
    };
    for (const auto& c : cases) {
        std::vector<InstagramElementDescription> posts;
        PageInfoDescription paging;
        EXPECT_TRUE(parseMediaJson(answerFixture(c.fixture), c.kind, posts, paging)) << c.fixture;
        EXPECT_EQ(ids(posts), c.ids) << c.fixture << " kind " << c.kind;
        EXPECT_EQ(paging.count, c.count) << c.fixture << " kind " << c.kind;
    }
}

TEST_F(FeedAnswers, KindsOfKeysAndWalkOrder)
{
    struct Case {
        std::string answer;
        SearchPhotosType kind;
        std::string firstId;   // "" : no collection of the kind
    };
    // An empty firstId means the reader must return false; otherwise posts[0] shows which of
    // several matching collections was taken.
    const Case cases[] = {
        // Named keys in any letter case; the pattern keeps its case.
        {"{" + collection("EDGE_SAVED_MEDIA", "s") + "}", SavedPosts, "s"},
        {"{" + collection("Edge_other_media", "x") + "}", OtherMedia, ""},
        {"{" + collection("edge_other_media", "x") + "}", OtherMedia, "x"},
        {"{" + collection("edge_media", "x") + "}", OtherMedia, "x"},
        {"{" + collection("edge_felix_to_media_x", "x") + "}", OtherMedia, ""},
        // The first in walk order: members by ascending key, depth first.
        {"{\"b\":{" + collection("edge_saved_media", "late") + "},\"a\":{\"z\":{" +
             collection("edge_saved_media", "deep") + "}}}",
         SavedPosts, "deep"},
        {"{\"a\":{" + collection("edge_saved_media", "a") + "}," + collection("edge_saved_media", "top") + "}",
         SavedPosts, "a"},
        // Arrays are walked; a collection is never searched for others.
        {"[{" + collection("edge_hashtag_to_media", "h") + "}]", TagPosts, "h"},
        {"{\"edge_owner_to_timeline_media\":{\"x\":{" + collection("edge_saved_media", "in") + "}}}", SavedPosts,
         ""},
        // Kinds match exactly.
        {"{" + collection("edge_hashtag_to_top_posts", "t") + "}", TagPosts, ""},
        {"{" + collection("edge_hashtag_to_top_posts", "t") + "}", OtherMedia, ""},
        // The later of two equal keys wins, also when it holds nothing.
        {"{\"b\":{" + collection("edge_saved_media", "b") + "},\"a\":{" + collection("edge_saved_media", "a") +
             "},\"a\":[{\"x\":1}]}",
         SavedPosts, "b"},
        {"{\"a\":1,\"a\":[{" + collection("edge_saved_media", "a2") + "}]}", SavedPosts, "a2"},
        // A bare string or number holds no collection.
        {"\"edge_saved_media\"", SavedPosts, ""},
        {"12", SavedPosts, ""},
    };
    for (const Case& c : cases) {
        std::vector<InstagramElementDescription> posts;
        PageInfoDescription paging;
        const bool found = parseMediaJson(c.answer, c.kind, posts, paging);
        EXPECT_EQ(found, !c.firstId.empty()) << c.answer;
        if (found) {
            // ASSERT stops the test here so that posts[0] is never read from an empty list.
            ASSERT_FALSE(posts.empty()) << c.answer;
            EXPECT_EQ(posts[0].id, c.firstId) << c.answer;
        }
    }
}

TEST_F(FeedAnswers, CountAndPagingOfOneCollection)
{
    // Read from the expected values: 12.9 is cut to 12, true counts as 1, -3 is kept, and 1e300,
    // beyond the 32-bit range, leaves the count absent. Edges with no node object are skipped, so
    // three edges can give one post.
    const struct {
        const char* members;
        boost::optional<std::int32_t> count;
        size_t posts;
    } cases[] = {
        {R"("count": 12.9, "edges": [{"node": {"id": "1"}}])", 12, 1},
        {R"("count": true)", 1, 0},
        {R"("count": -3)", -3, 0},
        // Changed: text and null leave the count absent and the page is read.
        {R"("count": "12", "edges": [{"node": {"id": "1"}}, {"x": 1}, {"node": "no object"}])", boost::none, 1},
        {R"("count": null, "edges": [{"node": {"id": "1"}}])", boost::none, 1},
        {R"("count": 1e300)", boost::none, 0},
    };
    for (const auto& c : cases) {
        std::vector<InstagramElementDescription> posts;
        PageInfoDescription paging;
        paging.endCursor = std::string("old");
        // Each case becomes {"edge_saved_media": {"page_info": null, <members>}}, so the count and
        // edges sit beside a null page_info.
        const std::string answer = std::string(R"({"edge_saved_media": {"page_info": null, )") + c.members + "}}";
        EXPECT_TRUE(parseMediaJson(answer, SavedPosts, posts, paging)) << c.members;
        EXPECT_EQ(paging.count, c.count) << c.members;
        EXPECT_EQ(posts.size(), c.posts) << c.members;
        // A null page_info gives an empty paging record.
        EXPECT_FALSE(paging.endCursor) << c.members;
    }
}

TEST_F(FeedAnswers, KeyPatternOfOtherCollections)
{
    const struct {
        const char* key;
        bool matches;
    } cases[] = {
        {"edge_media", true},           {"edge_x_media", true},        {"edge_\n_media", true},
        {"edge_\"_media", false},       {"Edge_x_media", false},       {"edge_x_MEDIA", false},
        {"edge_x_media_", false},       {"xedge_media", false},        {"edge_medi", false},
        {"edge_mediamedia", true},      {"edge_\xc3\xa9t\xc3\xa9_media", true},
    };
    // Read from the cases: the key must start with lowercase "edge_" and end with lowercase
    // "_media"; the middle may be empty, may be any bytes including a newline or UTF-8, and may
    // repeat "media", but may not contain a quote.
    for (const auto& c : cases)
        EXPECT_EQ(isKeyEdgeMedia(c.key), c.matches) << c.key;
}

TEST_F(FeedAnswers, StoriesOfTwoReels)
{
    const std::string reels = answerFixture("reels.json");
    // The one default element is replaced, leaving the three stories of the two reels.
    std::vector<InstagramStoryElementDescription> stories(1);
    parseStoriesJson(reels, stories);
    ASSERT_EQ(stories.size(), 3u);
    EXPECT_EQ(stories[0].id, "s1");
    EXPECT_EQ(stories[0].reelId, "501");
    EXPECT_EQ(stories[0].displayUrl, "https://i.svc.test/s1_1080.jpg");
    EXPECT_EQ(stories[1].mediaUrl, "https://i.svc.test/s2.mp4");
    EXPECT_EQ(stories[1].reelId, "501");
    // A reel id that is no text gives an empty reel id.
    EXPECT_EQ(stories[2].id, "s3");
    EXPECT_EQ(stories[2].reelId, "");

    std::vector<InstagramStoryElementDescription> highlights;
    parseHighlightsJson(reels, highlights);
    // The same answer read as highlights gives records equal, field by field, to the stories.
    EXPECT_EQ(recordText(highlights), recordText(stories));

    boost::optional<long long> seen;
    parseStoriesRecentViewTime(reels, seen);
    EXPECT_EQ(seen, 1600000100LL);
}

TEST_F(FeedAnswers, ReelsAnswersThatChangeNothingOrThrow)
{
    InstagramStoryElementDescription kept;
    kept.id = "kept";
    // Lists no reel: story list and view time stay.
    for (const char* text : {R"({"data":{"reels_media":[]}})", R"({"data":{"reels_media":{}}})",
                             R"({"data":{"reels_media":null}})"}) {
        std::vector<InstagramStoryElementDescription> stories{kept};
        parseStoriesJson(text, stories);
        EXPECT_EQ(stories.size(), 1u) << text;
        // The time starts at 5 so that any change to it would show.
        boost::optional<long long> seen = 5LL;
        parseStoriesRecentViewTime(text, seen);
        EXPECT_EQ(seen, 5LL) << text;
    }
    // Only a number is taken as a time, 1.6e9 included; null, a boolean, a string, a missing
    // member and a bare scalar all leave the 5.
    const struct {
        const char* reel;
        boost::optional<long long> seen;
    } times[] = {
        {R"({"seen": 1.6e9})", 1600000000LL},
        {R"({"seen": null})", 5LL},
        {R"({"seen": true})", 5LL},   // changed: a boolean is no time
        {R"({"seen": "1600000000"})", 5LL},
        {R"({})", 5LL},
        {R"("scalar")", 5LL},
    };
    for (const auto& t : times) {
        boost::optional<long long> seen = 5LL;
        // Each case becomes {"data":{"reels_media":{"b":{},"a":<reel>}}}; the empty reel "b" sits
        // beside the one under test, and the expected value depends only on "a".
        parseStoriesRecentViewTime(std::string(R"({"data":{"reels_media":{"b":{},"a":)") + t.reel + "}}}", seen);
        EXPECT_EQ(seen, t.seen) << t.reel;
    }
    // Missing steps and items that are no objects throw; the list stays.
    for (const char* text : {"{", R"({"reels_media":[]})", R"({"data":[]})", R"({"data":{"reels_media":[{"id":"1"}]}})",
                             R"({"data":{"reels_media":[{"id":"1","items":[1]}]}})"}) {
        std::vector<InstagramStoryElementDescription> stories{kept};
        // The story list keeps its one element after each throw.
        EXPECT_THROW(parseStoriesJson(text, stories), nlohmann::json::exception) << text;
        EXPECT_EQ(stories.size(), 1u) << text;
    }
    boost::optional<long long> seen = 5LL;
    // A missing reels_media step throws out_of_range in particular, and the time stays at 5.
    EXPECT_THROW(parseStoriesRecentViewTime(R"({"data":{}})", seen), nlohmann::json::out_of_range);
    EXPECT_EQ(seen, 5LL);
}

TEST_F(FeedAnswers, HighlightList)
{
    // The old entry is replaced by what the answer lists.
    std::vector<HighlightInfoDescription> highlights{{"old", "old"}};
    parseHighlightsInfoJson(answerFixture("highlights.json"), highlights);
    // A numeric or empty id is left out.
    EXPECT_EQ(recordText(highlights),
              recordText(std::vector<HighlightInfoDescription>{{"h1", "Summer"}, {"h3", ""}}));

    // Null edges give an empty list, removing earlier entries.
    parseHighlightsInfoJson(R"({"data":{"user":{"edge_highlight_reels":{"edges":null}}}})", highlights);
    EXPECT_TRUE(highlights.empty());

    highlights = {{"old", "old"}};
    // Empty text, a user without highlight reels, and an edge without a node all throw, and the
    // list keeps its one element.
    for (const char* text : {"", R"({"data":{"user":{}}})", R"({"data":{"user":{"edge_highlight_reels":{"edges":[{}]}}}})"}) {
        EXPECT_THROW(parseHighlightsInfoJson(text, highlights), nlohmann::json::exception) << text;
        EXPECT_EQ(highlights.size(), 1u) << text;
    }
}
