// The streaming readers: posts and users (with each other), paging, feed
// pages, places, hashtags, status, top search; and the tree-only user-list
// reader.
#include "answer_fixtures.h"
#include "orvane/instagram/answer_parsers.h"
#include "orvane/instagram/feed_answers.h"
#include "orvane/instagram/post_user_parsers.h"
#include "record_text.h"
#include "support/test_service_hosts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>

using namespace orvane::instagram;
using framory::test::answerFixture;
using framory::test::recordText;

// SetUp switches to the test service hosts before each test, so built addresses such as permalinks
// use the svc.test hosts.
class StreamingReaders : public ::testing::Test {
protected:
    void SetUp() override { framory::test::useTestServiceHosts(); }

    // Parses text into a copy of start and returns that copy, passing keepExisting and
    // thumbnailFromDisplay straight through. A failed parse is reported with its text, but the
    // record is still returned.
    static InstagramElementDescription post(const std::string& text, bool keepExisting = false,
                                            bool thumbnailFromDisplay = false,
                                            InstagramElementDescription start = {})
    {
        // The reader takes a pointer and an int length rather than a string, so the size is
        // narrowed to int here.
        EXPECT_TRUE(parseElementJsonGraphql(text.data(), static_cast<int>(text.size()), start, keepExisting,
                                            thumbnailFromDisplay))
            << text;
        return start;
    }
};

TEST_F(StreamingReaders, PostRows)
{
    InstagramElementDescription expected;
    expected.shortcode = "abc";
    expected.permalink = "https://www.svc.test/p/abc/";
    // A bare shortcode yields the shortcode plus a permalink built from it, and nothing else;
    // recordText compares every field at once.
    EXPECT_EQ(recordText(post(R"({"shortcode":"abc"})")), recordText(expected));

    // The later of "code" and "shortcode" wins; keys in any letter case.
    EXPECT_EQ(post(R"({"shortcode":"a","code":"b"})").shortcode, "b");
    // Keys match in any letter case, so SHORTCODE counts as shortcode and, coming last, overrides
    // code.
    EXPECT_EQ(post(R"({"code":"b","SHORTCODE":"a"})").shortcode, "a");
    // Caption texts from several edges are joined in order with a newline between them.
    EXPECT_EQ(post(R"({"edge_media_to_caption":{"edges":[{"node":{"text":"a"}},{"node":{"text":"b"}}]}})").caption,
              "a\nb");

    // Each row holds the input, the expected recordText of one field and the lambda that reads it;
    // "-" marks an absent value. Numbers may come as strings ("1080", "7"). A fractional height
    // reads 0. is_video takes the word true, not 1. comments_disabled takes "1" but not "yes". A
    // null count or flag reads 0, and the text "null" stays a string.
    const struct {
        const char* text;
        std::string field;   // recordText of the field read
        std::function<std::string(const InstagramElementDescription&)> read;
    } rows[] = {
        {R"({"dimensions":{"width":"1080"}})", "1080", [](auto& p) { return recordText(p.width); }},
        {R"({"dimensions":{"height":1080.5}})", "0", [](auto& p) { return recordText(p.height); }},
        // Changed: a time that does not convert is absent, not 1970.
        {R"({"taken_at_timestamp":"abc"})", "-", [](auto& p) { return recordText(p.takenAt); }},
        {R"({"date":1600000000})", "1600000000", [](auto& p) { return recordText(p.takenAt); }},
        {R"({"created_time":"-5"})", "-5", [](auto& p) { return recordText(p.takenAt); }},
        {R"({"comments_disabled":"yes"})", "-", [](auto& p) { return recordText(p.commentsDisabled); }},
        {R"({"comments_disabled":"1"})", "1", [](auto& p) { return recordText(p.commentsDisabled); }},
        {R"({"is_video":1})", "0", [](auto& p) { return recordText(p.isVideo); }},
        {R"({"is_video":"True"})", "1", [](auto& p) { return recordText(p.isVideo); }},
        {R"({"viewer_has_liked":null})", "0", [](auto& p) { return recordText(p.viewerHasLiked); }},
        {R"({"edge_liked_by":{"count":"7"}})", "7", [](auto& p) { return recordText(p.likeCount); }},
        {R"({"edge_media_to_comment":{"count":null}})", "0", [](auto& p) { return recordText(p.commentCount); }},
        {R"({"video_views":12})", "12", [](auto& p) { return recordText(p.videoViewCount); }},
        {R"({"display_src":"d"})", "\"d\"", [](auto& p) { return recordText(p.displayUrl); }},
        {R"({"root":{"__typename":"GraphImage"}})", "\"GraphImage\"", [](auto& p) { return recordText(p.typeName); }},
        {R"({"location":{"id":"7"}})", R"({"7","","",})", [](auto& p) { return recordText(p.location); }},
        {R"({"location":null})", "-", [](auto& p) { return recordText(p.location); }},
        // Changed: a JSON null never becomes the text "null".
        {R"({"video_url":null,"display_url":null,"id":null})", R"("""""")",
         [](auto& p) { return recordText(p.videoUrl) + recordText(p.displayUrl) + recordText(p.id); }},
        {R"({"edge_media_to_caption":{"edges":[{"node":{"text":null}},{"node":{"text":"b"}}]}})", "\"b\"",
         [](auto& p) { return recordText(p.caption); }},
        {R"({"id":"null"})", "\"null\"", [](auto& p) { return recordText(p.id); }},
    };
    // Each row starts from an empty record, so no field can carry over from an earlier row.
    for (const auto& row : rows)
        EXPECT_EQ(row.read(post(row.text)), row.field) << row.text;
}

TEST_F(StreamingReaders, PostAddressesFlagsAndKeptFields)
{
    // With thumbnailFromDisplay set, the video address also becomes the display and thumbnail
    // address; without it the thumbnail stays empty.
    InstagramElementDescription video = post(R"({"video_url":"v"})", false, true);
    EXPECT_EQ(video.displayUrl, "v");
    EXPECT_EQ(video.thumbnailUrl, "v");
    EXPECT_EQ(post(R"({"video_url":"v"})").thumbnailUrl, "");

    // With keepExisting, fields the fixture names (caption, id) replace the start values. Its two
    // members are appended after the two existing children, making four. A field the fixture lacks
    // (videoUrl) is kept.
    InstagramElementDescription start;
    start.caption = "kept";
    start.id = "old";
    start.children.resize(2);
    start.videoUrl = "kept.mp4";
    const InstagramElementDescription kept = post(answerFixture("carousel.json"), true, false, start);
    EXPECT_EQ(kept.caption, "caption 9 #sun \u00e9t\u00e9 \"q\"");
    EXPECT_EQ(kept.id, "c9");
    ASSERT_EQ(kept.children.size(), 4u);
    EXPECT_EQ(kept.children[3].shortcode, "M2");
    EXPECT_EQ(kept.videoUrl, "kept.mp4");

    // With keepExisting, a text that has no caption leaves the earlier caption in place.
    InstagramElementDescription noCaption;
    noCaption.caption = "kept";
    EXPECT_EQ(post(R"({"id":"1"})", true, false, noCaption).caption, "kept");
}

TEST_F(StreamingReaders, CarouselMembersReadFromTheirOwnNodes)
{
    // Read without a start record, the carousel gets two members. Each is marked inSet and gets a
    // permalink built from its own shortcode.
    const InstagramElementDescription carousel = post(answerFixture("carousel.json"));
    ASSERT_EQ(carousel.children.size(), 2u);
    EXPECT_EQ(carousel.inSet, true);
    EXPECT_EQ(carousel.shortcode, "Cc9");
    EXPECT_EQ(carousel.ownerUsername, "ann.lee");
    ASSERT_TRUE(carousel.owner);
    EXPECT_EQ(carousel.owner->id, "501");
    const auto& first = carousel.children[0];
    const auto& second = carousel.children[1];
    EXPECT_EQ(first.permalink, "https://www.svc.test/p/M1/");
    EXPECT_EQ(second.permalink, "https://www.svc.test/p/M2/");
    EXPECT_EQ(second.displayUrl, "https://i.svc.test/m2.mp4");
    EXPECT_EQ(first.inSet, true);
    EXPECT_EQ(second.inSet, true);
    // Nothing of the carousel leaks into a member.
    EXPECT_EQ(first.caption, "");
    EXPECT_FALSE(first.owner);
    EXPECT_FALSE(first.likeCount);
    // A member still reads counts from its own node, such as the second member's video view count
    // of 7.
    EXPECT_EQ(second.videoViewCount, 7);
}

TEST_F(StreamingReaders, UserRows)
{
    // Parses text into a copy of start and returns it, so a start record shows which fields a read
    // keeps.
    const auto user = [](const std::string& text, UserDescription start = {}) {
        EXPECT_TRUE(parseUserJsonV1(text, start)) << text;
        return start;
    };
    // A numeric pk becomes the text id "42", the string "TRUE" reads as true, and a null full name
    // reads as empty.
    const UserDescription read =
        user(R"({"pk": 42, "username": "u", "follower_count": 10, "is_private": "TRUE", "full_name": null})");
    EXPECT_EQ(read.id, "42");
    EXPECT_EQ(read.username, "u");
    EXPECT_EQ(read.followerCount, 10ul);
    EXPECT_EQ(read.isPrivate, true);
    EXPECT_EQ(read.fullName, "");

    // An unconvertible count or flag clears the field to absent rather than keeping 5 or true. A
    // null name empties the field, and an unnamed field such as biography survives.
    UserDescription start;
    start.followerCount = 5;
    start.isVerified = true;
    start.biography = "kept";
    start.fullName = "gone";
    const UserDescription odd = user(R"({"edge_followed_by":{"count":"x"},"is_verified":"yes","full_name":null})",
                                     start);
    EXPECT_FALSE(odd.followerCount);
    EXPECT_FALSE(odd.isVerified);
    EXPECT_EQ(odd.fullName, "");
    EXPECT_EQ(odd.biography, "kept");
    // 4294967297 is 2^32 + 1, so a 32-bit count keeps 1 (modulo 2^32); -1 into an unsigned 64-bit
    // count wraps to UINT64_MAX.
    EXPECT_EQ(user(R"({"mutual_followers":{"additional_count":4294967297}})").mutualFollowersCount, 1);
    EXPECT_EQ(user(R"({"edge_follow":{"count":-1}})").followingCount, UINT64_MAX);
    // Upper-case MEDIA and COUNT still fill mediaCount.
    EXPECT_EQ(user(R"({"MEDIA":{"COUNT":3},"following":"0"})").mediaCount, 3ul);

    // Two texts into one record: the second keeps what it does not name.
    UserDescription twice = user(R"({"username":"a","biography":"b"})");
    twice = user(R"({"username":"c"})", twice);
    EXPECT_EQ(twice.username, "c");
    EXPECT_EQ(twice.biography, "b");
}

TEST_F(StreamingReaders, UserPostsAtMostTwelve)
{
    // Over the whole answer the user's own members lie deeper than the
    // reader's paths; the posts are found all the same.
    const std::string profile = answerFixture("profile.json");
    // Over the whole profile answer the username stays empty, yet exactly twelve posts are
    // collected, the last with id u12.
    UserDescription user;
    std::vector<InstagramElementDescription> posts;
    ASSERT_TRUE(parseUserJsonV1(profile, user, posts));
    ASSERT_EQ(posts.size(), 12u);
    EXPECT_EQ(posts[11].id, "u12");
    EXPECT_EQ(user.username, "");

    posts.clear();
    // Given only the graphql.user object, the user's own fields are read too, and the posts are
    // again capped at twelve.
    ASSERT_TRUE(parseUserJsonV1(nlohmann::json::parse(profile)["graphql"]["user"].dump(), user, posts));
    EXPECT_EQ(posts.size(), 12u);
    EXPECT_EQ(user.username, "ann.lee");
    EXPECT_EQ(user.mediaCount, 15ul);
    EXPECT_EQ(user.followerCount, 1200ul);

    // The second call of the same reader starts counting again; the list
    // is appended to.
    const std::string twoCollections =
        R"({"edge_a_media":{"edges":[{"node":{"id":"1"}},{"node":{"id":"2"}}]},)"
        R"("edge_b_media":{"edges":[{"node":{"id":"3","edge_sidecar_to_children":{"edges":[{"node":{"id":"m"}}]}}}]}})";
    // posts already holds twelve. This text adds three top-level nodes, making fifteen, so the cap
    // of twelve counts per call. The sidecar node m becomes a child of post 3, not a post of its
    // own.
    ASSERT_TRUE(parseUserJsonV1(twoCollections, user, posts));
    ASSERT_EQ(posts.size(), 15u);
    EXPECT_EQ(posts[14].id, "3");
    EXPECT_EQ(posts[14].children.size(), 1u);
}

TEST_F(StreamingReaders, PagingRows)
{
    // count and isOk are preset, yet the first expectation is a default record plus the two keys
    // read. So a read replaces the whole record rather than merging into it.
    const auto paging = [](const std::string& text) {
        PageInfoDescription read;
        read.count = 3;
        read.isOk = true;
        EXPECT_TRUE(parsePageInfoV1(text, read)) << text;
        return read;
    };
    PageInfoDescription expected;
    expected.hasNextPage = true;
    expected.endCursor = std::string("c1");
    EXPECT_EQ(recordText(paging(R"({"has_next_page": true, "end_cursor": "c1"})")), recordText(expected));
    // A null cursor is absent, while the text "null" stays a string.
    EXPECT_FALSE(paging(R"({"end_cursor": null})").endCursor);
    EXPECT_EQ(paging(R"({"start_cursor": "null"})").startCursor, std::string("null"));
    // has_next_page takes the word true in any case; the number 1 reads as false.
    EXPECT_EQ(paging(R"({"has_next_page": "TRUE"})").hasNextPage, true);
    EXPECT_EQ(paging(R"({"has_next_page": 1})").hasNextPage, false);
    EXPECT_FALSE(paging(R"({"has_previous_page": null})").hasPreviousPage);
    // A whole answer instead of its page_info object: nothing read.
    EXPECT_EQ(recordText(paging(R"({"data":{"page_info":{"has_next_page":true}}})")),
              recordText(PageInfoDescription()));
}

TEST_F(StreamingReaders, FeedPagesOfMediaCollections)
{
    const std::string hashtag = answerFixture("hashtag.json");
    // posts starts with one element, so the hashtag's three posts land at indexes 1 to 3.
    std::vector<InstagramElementDescription> posts(1);
    PageInfoDescription paging;
    ASSERT_TRUE(parseMediaJsonV1(hashtag, posts, paging));
    // Appended; the top posts' key does not end in "media".
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(posts[1].id, "h1");
    EXPECT_EQ(posts[3].id, "h3");
    EXPECT_EQ(paging.endCursor, std::string("tag-c1"));
    // This answer gives paging no count, so count is absent.
    EXPECT_FALSE(paging.count);

    // A profile: user posts, then saved posts, each page_info read in turn.
    posts.clear();
    // For the profile both collections are read, giving seventeen posts, past the twelve that
    // parseUserJsonV1 keeps. paging ends as the last page_info left it: no next page and no
    // cursor.
    ASSERT_TRUE(parseMediaJsonV1(answerFixture("profile.json"), posts, paging));
    EXPECT_EQ(posts.size(), 17u);
    EXPECT_EQ(paging.hasNextPage, false);
    EXPECT_FALSE(paging.endCursor);
}

TEST_F(StreamingReaders, PlacesAndHashtags)
{
    PlaceDescription place;
    place.position = 4;
    // The place id comes from pk, not from location.id, so it stays empty here. lat accepts a
    // decimal string, an unconvertible lng is absent, and a null name is empty. The preset
    // position 4 is cleared.
    ASSERT_TRUE(parsePlaceJson(R"({"title":"t","location":{"id":"5","lat":"12.5","lng":"x","name":null}})", place));
    EXPECT_EQ(place.id, "");
    EXPECT_EQ(place.lat, 12.5);
    EXPECT_FALSE(place.lng);
    EXPECT_EQ(place.name, "");
    EXPECT_FALSE(place.position);
    // pk and facebook_places_id are numbers turned into text, and 5.9e1 reads as 59.
    ASSERT_TRUE(parsePlaceJson(R"({"location":{"pk":213,"lat":5.9e1,"facebook_places_id":12}})", place));
    EXPECT_EQ(place.id, "213");
    EXPECT_EQ(place.lat, 59.0);
    EXPECT_EQ(place.facebookPlacesId, "12");

    // For media_count, 12e3 and 9223372036854775808 (one past the int64 maximum) read as absent,
    // while the string "-42" reads -42. The preset subtitle "gone" appears in no expected text.
    const struct {
        const char* text;
        const char* expected;
    } tags[] = {
        {R"({"name":"sunset","media_count":12e3})", R"({"sunset","","",-,-,})"},
        {R"({"name":"sunset","id":17,"media_count":"-42"})", R"({"sunset","17","",-42,-,})"},
        {R"({"name":null,"id":null,"media_count":null})", R"({"","","",-,-,})"},
        {R"({"NAME":"x","media_count":9223372036854775808})", R"({"x","","",-,-,})"},
    };
    for (const auto& t : tags) {
        TagDescription tag;
        tag.subtitle = "gone";
        ASSERT_TRUE(parseTagJson(t.text, tag)) << t.text;
        EXPECT_EQ(recordText(tag), t.expected) << t.text;
    }
}

TEST_F(StreamingReaders, StatusRows)
{
    const auto status = [](const std::string& text, StatusDescription start = {}) {
        EXPECT_TRUE(parseStatusJsonV1(text, start)) << text;
        return start;
    };
    // status "OK" sets isOk. login_required in any letter case, or Unauthorized, sets isLoggedOut.
    EXPECT_EQ(status(R"({"status":"OK"})").isOk, true);
    EXPECT_EQ(status(R"({"message":"LoGiN_ReQuIrEd"})").isLoggedOut, true);
    EXPECT_EQ(status(R"({"message":"Unauthorized"})").isLoggedOut, true);
    // Any other message leaves a preset isLoggedOut as it was.
    StatusDescription loggedOut;
    loggedOut.isLoggedOut = false;
    EXPECT_EQ(status(R"({"message":"feedback_required"})", loggedOut).isLoggedOut, false);

    // status "fail" gives isOk false. The checkpoint message and address are kept, and isLoggedOut
    // stays absent.
    const StatusDescription checkpoint = status(
        R"({"message":"checkpoint_required","checkpoint_url":"/challenge/1/","lock":false,"status":"fail"})");
    EXPECT_EQ(checkpoint.isOk, false);
    EXPECT_EQ(checkpoint.message, "checkpoint_required");
    EXPECT_EQ(checkpoint.checkpointUrl, "/challenge/1/");
    EXPECT_FALSE(checkpoint.isLoggedOut);

    // Changed: a null keeps the field; it is never the text "null".
    StatusDescription start;
    start.isOk = true;
    start.message = "m";
    start.redirectUrl = "r";
    // Each null keeps its preset value, while result is read as given.
    const StatusDescription nulls = status(R"({"status":null,"message":null,"redirect_url":null,"result":"x"})", start);
    EXPECT_EQ(nulls.isOk, true);
    EXPECT_EQ(nulls.message, "m");
    EXPECT_EQ(nulls.redirectUrl, "r");
    EXPECT_EQ(nulls.result, "x");
}

TEST_F(StreamingReaders, TopSearchStreamingAppendsTreeClears)
{
    const std::string answer = answerFixture("top_search.json");
    std::vector<PlaceDescription> places;
    std::vector<UserDescription> users;
    std::vector<TagDescription> hashtags;
    // This form appends on every call, so the second round doubles each list.
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(parseSearhResponseJsonV1(answer, places, users, hashtags));
        EXPECT_EQ(users.size(), 2u * round);
        EXPECT_EQ(places.size(), 1u * round);   // the place with only "id" has no identifier
        EXPECT_EQ(hashtags.size(), 2u * round);
    }
    EXPECT_EQ(users[1].username, "cy");
    // Users read by this form carry no position.
    EXPECT_FALSE(users[1].position);

    // The tree form clears the lists first, so the counts stay fixed across rounds and include the
    // place that has only an id.
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(parseSearhResponseJson(answer, places, users, hashtags));
        ASSERT_EQ(users.size(), 2u);
        ASSERT_EQ(places.size(), 2u);
        ASSERT_EQ(hashtags.size(), 2u);
    }
    // Each position is taken from the answer, so users[0] reads 0 and users[1] reads 2.
    EXPECT_EQ(users[0].position, 0ul);
    EXPECT_EQ(users[1].username, "cy");
    EXPECT_EQ(users[1].position, 2ul);
    EXPECT_EQ(places[1].id, "7");
    EXPECT_EQ(hashtags[1].position, UINT64_MAX);   // -1 wraps
    EXPECT_EQ(hashtags[1].mediaCount, 12000l);

    // V2 converts position by its JSON type: 2.9 is cut to 2 and booleans become 1 and 0. -2 wraps
    // to UINT64_MAX - 1, and a quoted number or null is absent. V2 also clears the lists on each
    // call: users stays at one and places stays empty.
    const struct {
        const char* position;
        boost::optional<std::uint64_t> rank;
    } ranks[] = {{"2.9", 2ul}, {"true", 1ul}, {"false", 0ul}, {"-2", UINT64_MAX - 1}, {"\"3\"", boost::none},
                 {"null", boost::none}};
    for (const auto& r : ranks) {
        ASSERT_TRUE(parseSearhResponseJsonV2(std::string(R"({"users":[{"user":{"username":"u"},"position":)") +
                                                 r.position + "}]}",
                                             places, users, hashtags));
        ASSERT_EQ(users.size(), 1u);
        EXPECT_EQ(users[0].position, r.rank) << r.position;
        EXPECT_TRUE(places.empty());
    }
}

TEST_F(StreamingReaders, UserListOfLikers)
{
    // users starts with five entries and paging with an old cursor. After the read both are
    // replaced: three users, and a page record with count 3, isOk true, no next page and no
    // cursor.
    std::vector<UserDescription> users(5);
    PageInfoDescription paging;
    paging.endCursor = std::string("old");
    ASSERT_TRUE(searchUsersParseJson(answerFixture("likers.json"), Followers, paging, users));
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[1].username, "eli");
    EXPECT_EQ(users[1].isPrivate, true);
    PageInfoDescription expected;
    expected.hasNextPage = false;
    expected.count = 3;
    expected.isOk = true;
    EXPECT_EQ(recordText(paging), recordText(expected));

    // Each case starts from four users and count 7. A count of 2.5 is cut to 2. A status of "fail"
    // sets isOk false and "OK" sets it true. A null edge list leaves no users but keeps the count
    // of 7.
    const struct {
        const char* text;
        size_t users;
        boost::optional<std::int32_t> count;
        boost::optional<bool> isOk;
    } cases[] = {
        // A bare array is walked as well.
        {R"([{"edge_follow":{"count":2.5,"edges":[{"node":{"username":"a"}}]}}])", 1, 2, boost::none},
        // Changed: a count that is no number leaves it absent; the users stay read.
        {R"({"edge_followed_by":{"count":"12","edges":[{"node":{"username":"a"}}]},"status":"fail"})", 1,
         boost::none, false},
        {R"({"EDGE_LIKED_BY":{"count":null,"edges":[{"node":{"username":"a"}},{"node":{"username":"b"}}]}})", 2,
         boost::none, boost::none},
        // The last list in walk order wins.
        {R"({"b":{"edge_follow":{"count":1,"edges":[{"node":{"username":"late"}}]}},"a":{"edge_follow":{"count":9}}})",
         1, 1, boost::none},
        {R"({"edge_follow":null,"status":"OK"})", 0, 7, true},
    };
    for (const auto& c : cases) {
        users.assign(4, UserDescription());
        PageInfoDescription read;
        read.count = 7;
        // parseUsersJson replaces the user list, as none of the four preset users ever survives.
        ASSERT_TRUE(parseUsersJson(c.text, users, read)) << c.text;
        EXPECT_EQ(users.size(), c.users) << c.text;
        EXPECT_EQ(read.count, c.count) << c.text;
        EXPECT_EQ(read.isOk, c.isOk) << c.text;
    }
}
