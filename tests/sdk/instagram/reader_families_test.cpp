// Which family each public reader name runs, what each does with a text
// that is cut off or empty, and the two families side by side over the
// fixtures: they agree on every field both read.
#include "answer_fixtures.h"
#include "orvane/instagram/answer_parsers.h"
#include "orvane/instagram/feed_answers.h"
#include "orvane/instagram/post_user_parsers.h"
#include "record_text.h"
#include "support/test_service_hosts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using namespace orvane::instagram;
using framory::test::answerFixture;
using framory::test::recordText;

namespace {

using Posts = std::vector<InstagramElementDescription>;
using Users = std::vector<UserDescription>;
using Places = std::vector<PlaceDescription>;
using Tags = std::vector<TagDescription>;

// The char-pointer readers take an int length, so text sizes are narrowed here in one place.
int lengthOf(const std::string& text)
{
    return static_cast<int>(text.size());
}

// The event reader takes an unquoted word as a value; the JSON library
// refuses it. So a tree reader throws on this text and a streaming reader
// reads it.
const std::string kLenient =
    R"({"shortcode":"abc","username":"u","has_next_page":true,"status":"ok","name":"n","location":{"pk":"p"},)"
    R"("edge_x_media":{"edges":[{"node":{"id":"1"}}]},"users":[{"user":{"username":"u"}}],"x":word})";

// One row of the family table: the reader's label, the family it is expected to be, and a call
// that runs it on a text.
struct Name {
    const char* name;
    const char* family;
    std::function<void(const std::string&)> call;
};

// Wraps a string reader; its result is ignored, since the family test only looks at whether the
// call throws.
template <typename Record>
std::function<void(const std::string&)> over(bool (*reader)(const std::string&, Record&))
{
    return [reader](const std::string& text) {
        Record record;
        reader(text, record);
    };
}

// Wraps a char-pointer reader and also expects true, so each char form has to read the lenient
// text, not only get through it.
template <typename Record>
std::function<void(const std::string&)> overChars(bool (*reader)(const char*, int, Record&))
{
    return [reader](const std::string& text) {
        Record record;
        EXPECT_TRUE(reader(text.data(), lengthOf(text), record));
    };
}

} // namespace

class ReaderFamilies : public ::testing::Test {
protected:
    void SetUp() override { framory::test::useTestServiceHosts(); }
};

TEST_F(ReaderFamilies, EachNameRunsItsFamily)
{
    using P = InstagramElementDescription;
    const Name names[] = {
        {"parseElementJson(string)", "tree", over<P>(parseElementJson)},
        {"parseElementJson(string, flags)", "tree", [](auto& t) { P p; parseElementJson(t, p, true, true); }},
        {"parseElementJsonV2", "tree", over<P>(parseElementJsonV2)},
        {"parseElementJsonV2(flags)", "tree", [](auto& t) { P p; parseElementJsonV2(t, p, false, true); }},
        {"parseElementJsonV1", "stream", over<P>(parseElementJsonV1)},
        {"parseElementJson(chars)", "stream", overChars<P>(parseElementJson)},
        {"parseElementJsonEx", "stream", [](auto& t) { P p; parseElementJsonEx(t.data(), lengthOf(t), p, 1, 1); }},
        {"parseElementJsonExV1", "stream", [](auto& t) { P p; parseElementJsonExV1(t, p, false, false); }},
        {"parseElementJsonGraphql", "stream",
         [](auto& t) { P p; parseElementJsonGraphql(t.data(), lengthOf(t), p, false, false); }},
        {"parseUserJson(string)", "tree", over<UserDescription>(parseUserJson)},
        {"parseUserJsonV2", "tree", over<UserDescription>(parseUserJsonV2)},
        {"parseUserJson(string, posts)", "tree", [](auto& t) { UserDescription u; Posts p; parseUserJson(t, u, p); }},
        {"parseUserJsonV2(posts)", "tree", [](auto& t) { UserDescription u; Posts p; parseUserJsonV2(t, u, p); }},
        {"parseUserJsonV1", "stream", over<UserDescription>(parseUserJsonV1)},
        {"parseUserJsonV1(posts)", "stream", [](auto& t) { UserDescription u; Posts p; parseUserJsonV1(t, u, p); }},
        {"parseUserJson(chars)", "stream", overChars<UserDescription>(parseUserJson)},
        {"parseUserJson(chars, posts)", "stream",
         [](auto& t) { UserDescription u; Posts p; parseUserJson(t.data(), lengthOf(t), u, p); }},
        {"parsePageInfo(string)", "tree", over<PageInfoDescription>(parsePageInfo)},
        {"parsePageInfoV2", "tree", over<PageInfoDescription>(parsePageInfoV2)},
        {"parsePageInfoV1", "stream", over<PageInfoDescription>(parsePageInfoV1)},
        {"parsePageInfo(chars)", "stream", overChars<PageInfoDescription>(parsePageInfo)},
        {"parseStatusJson(string)", "tree", over<StatusDescription>(parseStatusJson)},
        {"parseStatusJsonV2", "tree", over<StatusDescription>(parseStatusJsonV2)},
        {"parseStatusJsonV1", "stream", over<StatusDescription>(parseStatusJsonV1)},
        {"parseStatusJson(chars)", "stream", overChars<StatusDescription>(parseStatusJson)},
        {"parsePlaceJson(string)", "stream", over<PlaceDescription>(parsePlaceJson)},
        {"parsePlaceJson(chars)", "stream", overChars<PlaceDescription>(parsePlaceJson)},
        {"parseTagJson(string)", "stream", over<TagDescription>(parseTagJson)},
        {"parseTagJson(chars)", "stream", overChars<TagDescription>(parseTagJson)},
        {"parseMediaJson(string, map)", "tree", [](auto& t) { PostCollections c; parseMediaJson(t, c); }},
        {"parseMediaJson(string, kind)", "tree",
         [](auto& t) { Posts p; PageInfoDescription i; parseMediaJson(t, OtherMedia, p, i); }},
        {"parseMediaJsonV1", "stream", [](auto& t) { Posts p; PageInfoDescription i; parseMediaJsonV1(t, p, i); }},
        {"parseMediaJson(chars)", "stream",
         [](auto& t) { Posts p; PageInfoDescription i; parseMediaJson(t.data(), lengthOf(t), p, i); }},
        {"parseUsersJson", "tree", [](auto& t) { Users u; PageInfoDescription i; parseUsersJson(t, u, i); }},
        {"searchUsersParseJson", "tree",
         [](auto& t) { Users u; PageInfoDescription i; searchUsersParseJson(t, Following, i, u); }},
        {"parseSearhResponseJson(string)", "tree",
         [](auto& t) { Places p; Users u; Tags h; parseSearhResponseJson(t, p, u, h); }},
        {"parseSearhResponseJsonV2", "tree",
         [](auto& t) { Places p; Users u; Tags h; parseSearhResponseJsonV2(t, p, u, h); }},
        {"parseSearhResponseJsonV1", "stream",
         [](auto& t) { Places p; Users u; Tags h; parseSearhResponseJsonV1(t, p, u, h); }},
        {"parseSearhResponseJson(chars)", "stream",
         [](auto& t) { Places p; Users u; Tags h; parseSearhResponseJson(t.data(), lengthOf(t), p, u, h); }},
        {"parseStoriesJson", "tree",
         [](auto& t) { std::vector<InstagramStoryElementDescription> s; parseStoriesJson(t, s); }},
        {"parseHighlightsJson", "tree",
         [](auto& t) { std::vector<InstagramStoryElementDescription> s; parseHighlightsJson(t, s); }},
        {"parseStoriesRecentViewTime", "tree", [](auto& t) { boost::optional<long long> v; parseStoriesRecentViewTime(t, v); }},
        {"parseHighlightsInfoJson", "tree",
         [](auto& t) { std::vector<HighlightInfoDescription> h; parseHighlightsInfoJson(t, h); }},
    };
    // The family is judged by behaviour: a call that throws nlohmann's parse_error on the lenient
    // text counts as tree, any other outcome, including a false result, counts as stream. Any
    // other exception escapes and fails the test.
    for (const Name& name : names) {
        std::string family = "stream";
        try {
            name.call(kLenient);
        } catch (const nlohmann::json::parse_error&) {
            family = "tree";
        }
        EXPECT_EQ(family, name.family) << name.name;
    }

    // The streaming forms read the text, not merely survive it.
    InstagramElementDescription post;
    ASSERT_TRUE(parseElementJsonV1(kLenient, post));
    EXPECT_EQ(post.shortcode, "abc");
    Posts posts;
    PageInfoDescription paging;
    // The lenient text's "edge_x_media" key ends in "media", so its single node with id "1"
    // becomes the one post.
    ASSERT_TRUE(parseMediaJsonV1(kLenient, posts, paging));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].id, "1");
    Places places;
    Users users;
    Tags tags;
    // The "users" array holds one entry, so one user is read.
    ASSERT_TRUE(parseSearhResponseJsonV1(kLenient, places, users, tags));
    EXPECT_EQ(users.size(), 1u);
}

TEST_F(ReaderFamilies, CutOffEmptyAndNonJsonTexts)
{
    // Half the profile fixture gives JSON cut off mid-value.
    const std::string profile = answerFixture("profile.json");
    // The service's throttling page, and a value followed by more text.
    for (const std::string& text : {std::string(), std::string("  \n"), std::string(R"({"id":"1")"),
                                    profile.substr(0, profile.size() / 2),
                                    std::string("<html>Please wait a few minutes before you try again.</html>"),
                                    std::string(R"({"id":"1","status":"ok"} <html>)")}) {
        // Labelled by byte length, as some texts are empty or only whitespace and would print as
        // nothing.
        const std::string what = "text of " + std::to_string(text.size()) + " bytes";
        // A prefilled record, so each reader shows whether it resets its output, keeps it or
        // changes parts of it on failure.
        InstagramElementDescription kept;
        kept.id = "kept";
        kept.shortcode = "K";
        kept.videoUrl = "v";
        // Streaming: false; a new post is empty, a kept one still gets its
        // addresses completed.
        InstagramElementDescription post = kept;
        EXPECT_FALSE(parseElementJsonV1(text, post)) << what;
        // This reader resets the post to a default record, dropping the kept id and shortcode.
        EXPECT_EQ(recordText(post), recordText(InstagramElementDescription())) << what;
        post = kept;
        // With both flags true the Ex form keeps the id and still builds the permalink from
        // shortcode "K" and the thumbnail from videoUrl "v", even though it returns false.
        EXPECT_FALSE(parseElementJsonExV1(text, post, true, true)) << what;
        EXPECT_EQ(post.id, "kept");
        EXPECT_EQ(post.permalink, "https://www.svc.test/p/K/");
        EXPECT_EQ(post.thumbnailUrl, "v");

        UserDescription user;
        user.username = "kept";
        Posts posts(1);
        // The user reader leaves both the user and its one-post list as they were.
        EXPECT_FALSE(parseUserJsonV1(text, user, posts)) << what;
        EXPECT_EQ(user.username, "kept");
        EXPECT_EQ(posts.size(), 1u);

        PageInfoDescription paging;
        paging.endCursor = std::string("kept");
        EXPECT_FALSE(parseMediaJsonV1(text, posts, paging)) << what;
        EXPECT_EQ(posts.size(), 1u);
        EXPECT_EQ(paging.endCursor, std::string("kept"));
        // Unlike the media reader just above, the page-info reader resets paging to a default
        // record.
        EXPECT_FALSE(parsePageInfoV1(text, paging)) << what;
        EXPECT_EQ(recordText(paging), recordText(PageInfoDescription()));

        PlaceDescription place;
        place.id = "kept";
        // Place and tag readers reset their record to default on failure.
        EXPECT_FALSE(parsePlaceJson(text, place)) << what;
        EXPECT_EQ(recordText(place), recordText(PlaceDescription()));
        TagDescription tag;
        tag.name = "kept";
        EXPECT_FALSE(parseTagJson(text, tag)) << what;
        EXPECT_EQ(recordText(tag), recordText(TagDescription()));

        StatusDescription status;
        status.message = "kept";
        EXPECT_FALSE(parseStatusJsonV1(text, status)) << what;
        EXPECT_EQ(status.message, "kept");

        Places places(1);
        Users users(1);
        Tags tags(1);
        // Each of the three lists holds one element; the sum of 3 shows none was cleared or
        // appended to.
        EXPECT_FALSE(parseSearhResponseJsonV1(text, places, users, tags)) << what;
        EXPECT_EQ(places.size() + users.size() + tags.size(), 3u);

        // Tree forms: the JSON library's parse error, outputs unchanged.
        post = kept;
        // Every tree form throws parse_error for each of these texts and leaves its outputs as
        // they were before the call.
        EXPECT_THROW(parseElementJson(text, post), nlohmann::json::parse_error) << what;
        EXPECT_EQ(recordText(post), recordText(kept));
        EXPECT_THROW(parseUserJson(text, user, posts), nlohmann::json::parse_error) << what;
        EXPECT_EQ(user.username, "kept");
        EXPECT_EQ(posts.size(), 1u);
        PostCollections collections;
        EXPECT_THROW(parseMediaJson(text, collections), nlohmann::json::parse_error) << what;
        EXPECT_TRUE(collections.empty());
        paging.endCursor = std::string("kept");
        EXPECT_THROW(parseMediaJson(text, UserPosts, posts, paging), nlohmann::json::parse_error) << what;
        EXPECT_EQ(paging.endCursor, std::string("kept"));
        EXPECT_EQ(posts.size(), 1u);
        EXPECT_THROW(parseSearhResponseJson(text, places, users, tags), nlohmann::json::parse_error) << what;
        EXPECT_EQ(places.size() + users.size() + tags.size(), 3u);
        // The users list still holds the one element left from the search check, and the end
        // cursor stays "kept".
        EXPECT_THROW(parseUsersJson(text, users, paging), nlohmann::json::parse_error) << what;
        EXPECT_EQ(users.size(), 1u);
        EXPECT_EQ(paging.endCursor, std::string("kept"));
        EXPECT_THROW(parseStatusJson(text, status), nlohmann::json::parse_error) << what;
        EXPECT_EQ(status.message, "kept");
    }
}

// The streaming forms read an answer: one object or array. A bare scalar
// is JSON but no answer, and is refused like text that is no JSON.
TEST_F(ReaderFamilies, StreamingFormsReadOnlyAnObjectOrArray)
{
    // Each entry returns the reader's bool, so a refusal is a false result, not an exception.
    const std::pair<const char*, std::function<bool(const std::string&)>> readers[] = {
        {"parseMediaJson(chars)",
         [](const std::string& t) { Posts p; PageInfoDescription i; return parseMediaJson(t.data(), lengthOf(t), p, i); }},
        {"parseUserJsonV1", [](const std::string& t) { UserDescription u; return parseUserJsonV1(t, u); }},
        {"parseElementJsonGraphql",
         [](const std::string& t) { InstagramElementDescription p; return parseElementJsonGraphql(t.data(), lengthOf(t), p, false, false); }},
        {"parsePageInfoV1", [](const std::string& t) { PageInfoDescription i; return parsePageInfoV1(t, i); }},
        {"parseStatusJsonV1", [](const std::string& t) { StatusDescription s; return parseStatusJsonV1(t, s); }},
        {"parseSearhResponseJsonV1",
         [](const std::string& t) { Places p; Users u; Tags h; return parseSearhResponseJsonV1(t, p, u, h); }},
        {"parsePlaceJson", [](const std::string& t) { PlaceDescription p; return parsePlaceJson(t, p); }},
        {"parseTagJson", [](const std::string& t) { TagDescription g; return parseTagJson(t, g); }},
    };
    // Whitespace around a single object or array is accepted, as is an unquoted word inside one;
    // scalars, two values, and leading or trailing text are refused.
    const struct {
        const char* text;
        bool read;
    } texts[] = {
        {"{}", true}, {" \r\n\t[]\n", true}, {R"({"a":[1,{"b":word}]} )", true},
        {"42", false}, {"null", false}, {R"("text")", false}, {"true", false}, {"Please", false},
        {"{} {}", false}, {"[] x", false}, {"x {}", false},
    };
    for (const auto& [name, read] : readers)
        for (const auto& text : texts)
            EXPECT_EQ(read(text.text), text.read) << name << " of " << text.text;
}

// A page of many empty items costs the posts it holds: items that name
// no post (no id, display or video address) are left out, and a page yields
// at most 1000 posts, its first ones.
TEST_F(ReaderFamilies, FeedPagesYieldOnlyPostsAndAtMostAThousand)
{
    // Builds a user timeline page from the items, comma-joined, with count 3, has_next_page true
    // and end cursor "c".
    const auto page = [](const std::vector<std::string>& items) {
        std::string edges;
        for (const std::string& item : items)
            edges += (edges.empty() ? "" : ",") + item;
        return R"({"data":{"user":{"edge_owner_to_timeline_media":{"count":3,"page_info":{"has_next_page":true,)"
               R"("end_cursor":"c"},"edges":[)" + edges + "]}}}}";
    };
    // Of 20000 empty nodes only three name a post: index 10 by id, 5000 by display address, 19999
    // by video address. Index 20 has only a shortcode and an empty id, and index 30's node is an
    // array, so both are left out. The expected last id is empty because the item at 19999 carries
    // no id.
    std::vector<std::string> sparse(20000, R"({"node":{}})");
    sparse[10] = R"({"node":{"id":"a"}})";
    sparse[5000] = R"({"node":{"display_url":"https://i.svc.test/b.jpg","shortcode":"b"}})";
    sparse[19999] = R"({"node":{"video_url":"https://i.svc.test/c.mp4","shortcode":"c"}})";
    sparse[20] = R"({"node":{"shortcode":"only","id":""}})";
    sparse[30] = R"({"node":[]})";
    // 1500 posts p0 to p1499; the cap keeps the first 1000, so the last is p999.
    std::vector<std::string> many;
    for (int i = 0; i < 1500; ++i)
        many.push_back(R"({"node":{"id":"p)" + std::to_string(i) + R"("}})");
    const struct {
        const char* name;
        std::string text;
        std::string first, last;
        std::size_t count;
    } pages[] = {
        {"sparse", page(sparse), "a", "", 3},
        {"many", page(many), "p0", "p999", 1000},
    };
    // The same pages go through both families, which must agree on count, first and last id and
    // cursor.
    const std::pair<const char*, std::function<bool(const std::string&, Posts&, PageInfoDescription&)>> readers[] = {
        {"tree", [](const std::string& t, Posts& p, PageInfoDescription& i) { return parseMediaJson(t, UserPosts, p, i); }},
        {"stream", [](const std::string& t, Posts& p, PageInfoDescription& i) { return parseMediaJsonV1(t, p, i); }},
    };
    for (const auto& [family, read] : readers)
        for (const auto& p : pages) {
            // Labels each failure with the family and page it came from.
            SCOPED_TRACE(std::string(family) + " " + p.name);
            Posts posts;
            PageInfoDescription paging;
            ASSERT_TRUE(read(p.text, posts, paging));
            ASSERT_EQ(posts.size(), p.count);
            EXPECT_EQ(posts.front().id, p.first);
            EXPECT_EQ(posts.back().id, p.last);
            // The end cursor is still read when posts are cut at the cap.
            EXPECT_EQ(paging.endCursor, std::string("c"));
        }
}

// Only the differences named here are allowed: the streaming feed reader
// takes every collection whose key ends in "media" (not the top posts nor
// the tagged posts) and reads no count, the streaming user reader stops at
// 12 posts, the streaming top search reads no rank, takes a place's id from
// "pk" only and a hashtag's count from decimal text only, and appends.
TEST_F(ReaderFamilies, TreeAndStreamAgreeOverTheFixtures)
{
    // The streaming feed reader reads no count, so the tree's count is cleared before comparing.
    const auto withoutCount = [](PageInfoDescription paging) {
        paging.count = boost::none;
        return paging;
    };
    // Appends b to a copy of a, keeping text order across collections.
    const auto concat = [](Posts a, const Posts& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // tagged.json lists no kinds, so the stream is expected to give no posts and a default paging
    // record.
    const struct {
        const char* fixture;
        std::vector<SearchPhotosType> streamed;   // the tree's collections the stream reads, in text order
    } feeds[] = {
        {"profile.json", {UserPosts, SavedPosts}},
        {"hashtag.json", {TagPosts}},
        {"location.json", {LocationPosts}},
        {"tagged.json", {}},
    };
    for (const auto& feed : feeds) {
        const std::string text = answerFixture(feed.fixture);
        PostCollections tree;
        // The tree form fills a map keyed by collection kind; at throws if a listed kind is
        // missing.
        ASSERT_TRUE(parseMediaJson(text, tree));
        Posts streamed;
        PageInfoDescription streamedPaging;
        ASSERT_TRUE(parseMediaJsonV1(text, streamed, streamedPaging));
        Posts expected;
        PageInfoDescription expectedPaging;
        for (SearchPhotosType kind : feed.streamed) {
            expected = concat(expected, tree.at(kind).first);
            // Overwritten on each kind, so the expected paging is that of the last listed
            // collection, e.g. SavedPosts for the profile.
            expectedPaging = withoutCount(tree.at(kind).second);
        }
        EXPECT_EQ(recordText(streamed), recordText(expected)) << feed.fixture;
        EXPECT_EQ(recordText(streamedPaging), recordText(expectedPaging)) << feed.fixture;
    }

    const std::string carousel = answerFixture("carousel.json");
    InstagramElementDescription treePost;
    InstagramElementDescription streamPost;
    // Both readers run with the same flags; they must give identical records, and the carousel has
    // two children.
    ASSERT_TRUE(parseElementJson(carousel, treePost, false, true));
    ASSERT_TRUE(parseElementJsonExV1(carousel, streamPost, false, true));
    EXPECT_EQ(recordText(streamPost), recordText(treePost));
    EXPECT_EQ(treePost.children.size(), 2u);

    // The user readers take the user object itself, so it is cut out of the profile fixture and
    // dumped back to text.
    const std::string profileUser = nlohmann::json::parse(answerFixture("profile.json"))["graphql"]["user"].dump();
    UserDescription treeUser;
    UserDescription streamUser;
    Posts treePosts;
    Posts streamPosts;
    ASSERT_TRUE(parseUserJson(profileUser, treeUser, treePosts));
    ASSERT_TRUE(parseUserJsonV1(profileUser, streamUser, streamPosts));
    EXPECT_EQ(recordText(streamUser), recordText(treeUser));
    // The tree reads 15 posts; cutting its list to 12 must match the stream, so the stream keeps
    // the first 12 in the same order.
    ASSERT_EQ(treePosts.size(), 15u);
    treePosts.resize(12);
    EXPECT_EQ(recordText(streamPosts), recordText(treePosts));

    const std::string likers = answerFixture("likers.json");
    StatusDescription treeStatus;
    StatusDescription streamStatus;
    ASSERT_TRUE(parseStatusJson(likers, treeStatus));
    ASSERT_TRUE(parseStatusJsonV1(likers, streamStatus));
    // The tree reads isSpam as false, which is then cleared to compare the rest.
    EXPECT_EQ(treeStatus.isSpam, false);
    treeStatus.isSpam = boost::none;   // the streaming reader does not read "spam"
    EXPECT_EQ(recordText(streamStatus), recordText(treeStatus));
    // Page info is cut from the likers answer so both page-info readers get the same bare object.
    const std::string pageInfo =
        nlohmann::json::parse(likers)["data"]["shortcode_media"]["edge_liked_by"]["page_info"].dump();
    PageInfoDescription treePaging;
    PageInfoDescription streamPaging;
    ASSERT_TRUE(parsePageInfo(pageInfo, treePaging));
    ASSERT_TRUE(parsePageInfoV1(pageInfo, streamPaging));
    EXPECT_EQ(recordText(streamPaging), recordText(treePaging));

    const std::string search = answerFixture("top_search.json");
    Places treePlaces, streamPlaces;
    Users treeUsers, streamUsers;
    Tags treeTags, streamTags;
    ASSERT_TRUE(parseSearhResponseJson(search, treePlaces, treeUsers, treeTags));
    ASSERT_TRUE(parseSearhResponseJsonV1(search, streamPlaces, streamUsers, streamTags));
    // Ranks are cleared on the tree's results, as the streaming search reads no position.
    for (auto& user : treeUsers)
        user.position = boost::none;
    for (auto& place : treePlaces)
        place.position = boost::none;
    for (auto& tag : treeTags)
        tag.position = boost::none;
    EXPECT_EQ(recordText(streamUsers), recordText(treeUsers));
    ASSERT_EQ(treePlaces.size(), 2u);
    EXPECT_EQ(treePlaces[1].id, "7");   // from "id": the stream leaves it out
    // The stream has no record for this place, so it is dropped before comparing the rest.
    treePlaces.pop_back();
    EXPECT_EQ(recordText(streamPlaces), recordText(treePlaces));
    ASSERT_EQ(treeTags.size(), 2u);
    EXPECT_EQ(treeTags[1].mediaCount, 12000l);   // 12e3: the stream reads decimal text only
    // Cleared on the tree side, since the stream gives no count for the second hashtag.
    treeTags[1].mediaCount = boost::none;
    EXPECT_EQ(recordText(streamTags), recordText(treeTags));
}
