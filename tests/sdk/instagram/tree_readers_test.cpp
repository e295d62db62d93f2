// The tree readers of users, posts, comments, places, hashtags, location
// references, paging and status: one table per record reader. A row gives
// the answer and sets, on a new record, the fields it expects; every other
// field must stay as a new record has it.
#include "orvane/instagram/tree_readers.h"
#include "orvane/json.h"
#include "record_text.h"
#include "support/test_service_hosts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using namespace orvane::instagram;
using framory::test::recordText;

namespace {

// One row of a reader table: name labels the row in failure output, json is the answer text parsed
// anew on each run, and expect fills a default-constructed Record with only the fields the reader
// should set.
template <typename Record>
struct ReaderCase {
    const char* name;
    const char* json;
    std::function<void(Record&)> expect;
};

// Lets the test framework print a failing row by its name instead of dumping the raw bytes of the
// struct.
template <typename Record>
std::ostream& operator<<(std::ostream& out, const ReaderCase<Record>& row)
{
    return out << row.name;
}

// Reads the row's JSON into a new Record through the reader under test, builds the expected record
// by running the row's expect on a second new Record, and compares the two.
template <typename Record>
void expectRead(const ReaderCase<Record>& row)
{
    Record read;
    from_json(nlohmann::json::parse(row.json), read);
    Record expected;
    row.expect(expected);
    // Comparing the text forms of the whole records means that a field the reader sets but the row
    // does not expect fails the row too, not only a wrong value in an expected field.
    EXPECT_EQ(recordText(read), recordText(expected)) << row.name;
}

// Gives the permalink the post reader should derive from a shortcode; the test service hosts are
// switched on first so the expected host matches the one the reader builds with.
std::string permalinkOf(const std::string& shortcode)
{
    framory::test::useTestServiceHosts();
    return "https://www.svc.test/p/" + shortcode + "/";
}

} // namespace

using UserCase = ReaderCase<UserDescription>;
// Runs expectRead once for each row of the user table below.
class UserReader : public testing::TestWithParam<UserCase> {};
TEST_P(UserReader, Reads) { expectRead(GetParam()); }

// The user rows check the lookup chains: id is taken as text, and pk is tried only when id is
// missing or null, not when id has another type; flags must be real booleans; friendship_status is
// read after the top-level keys; media and following counts prefer their edge objects, while
// follower and mutual-follower counts prefer the plain keys.
INSTANTIATE_TEST_SUITE_P(
    TreeReaders, UserReader,
    testing::Values(
        UserCase{"texts", R"({"username":"u","full_name":"F","biography":"b","external_url":"e",
                 "profile_pic_id":"pi","profile_pic_url":"p","profile_pic_url_hd":"hd","byline":"by",
                 "social_context":"sc","search_social_context":"ssc","id":"42"})",
                 [](UserDescription& u) {
                     // The comma operator runs these assignments left to right as one statement,
                     // so each line sets several fields; absent and false flags must differ in
                     // recordText for the flag rows to mean anything.
                     u.username = "u", u.fullName = "F", u.biography = "b", u.externalUrl = "e";
                     u.profilePicId = "pi", u.profilePicUrl = "p", u.profilePicUrlHd = "hd", u.byline = "by";
                     u.socialContext = "sc", u.searchSocialContext = "ssc", u.id = "42";
                 }},
        UserCase{"texts of other types stay empty", R"({"username":5,"full_name":null,"biography":["b"]})",
                 [](UserDescription&) {}},
        UserCase{"numeric id gives no text, pk not tried", R"({"id":42,"pk":"7"})", [](UserDescription&) {}},
        UserCase{"pk when id is missing", R"({"pk":"7"})", [](UserDescription& u) { u.id = "7"; }},
        UserCase{"pk when id is null", R"({"id":null,"pk":"7"})", [](UserDescription& u) { u.id = "7"; }},
        UserCase{"flags", R"({"follows_viewer":true,"is_verified":false,"blocked_by_viewer":true})",
                 [](UserDescription& u) { u.followsViewer = true, u.isVerified = false, u.blockedByViewer = true; }},
        UserCase{"a flag of another type stays absent", R"({"is_verified":1,"follows_viewer":"true"})",
                 [](UserDescription&) {}},
        UserCase{"friendship status ends the chains",
                 R"({"friendship_status":{"following":true,"is_private":false,"outgoing_request":true}})",
                 [](UserDescription& u) { u.followedByViewer = true, u.isPrivate = false, u.requestedByViewer = true; }},
        UserCase{"top-level keys come first",
                 R"({"followed_by_viewer":false,"is_private":true,"outgoing_request":false,
                     "friendship_status":{"following":true,"is_private":false,"outgoing_request":true}})",
                 [](UserDescription& u) {
                     // These values come from the top-level keys, even though friendship_status
                     // holds the opposite values, because the top level is read first.
                     u.followedByViewer = false, u.isPrivate = true, u.requestedByViewer = false;
                 }},
        UserCase{"a present key of the wrong type ends its chain",
                 R"({"following":"yes","followed_by_viewer":true,"requested_by_viewer":0,
                     "friendship_status":{"following":true,"outgoing_request":true}})",
                 [](UserDescription&) {}},
        UserCase{"a null key does not end its chain", R"({"following":null,"followed_by_viewer":true})",
                 [](UserDescription& u) { u.followedByViewer = true; }},
        UserCase{"edge counts win over plain counts",
                 R"({"edge_owner_to_timeline_media":{"count":5},"media_count":9,"edge_follow":{"count":6},
                     "following_count":9,"mutual_followers":{"additional_count":3}})",
                 [](UserDescription& u) { u.mediaCount = 5, u.followingCount = 6, u.mutualFollowersCount = 3; }},
        UserCase{"plain counts without edges",
                 R"({"media_count":9,"following_count":8,"mutual_followers_count":2,"follower_count":7,
                     "edge_followed_by":{"count":1},"mutual_followers":{"additional_count":3}})",
                 [](UserDescription& u) {
                     // follower_count and mutual_followers_count come before their edge forms, so
                     // 7 and 2 win over the edge values 1 and 3, the reverse of the media and
                     // following order.
                     u.mediaCount = 9, u.followingCount = 8, u.mutualFollowersCount = 2, u.followerCount = 7;
                 }},
        UserCase{"followers from the edge", R"({"edge_followed_by":{"count":4}})",
                 [](UserDescription& u) { u.followerCount = 4; }},
        UserCase{"a count of another type is absent, the next key not tried",
                 R"({"follower_count":"7","edge_followed_by":{"count":4},"edge_follow":{"count":"x"},
                     "following_count":3})",
                 [](UserDescription&) {}},
        UserCase{"counts from booleans, fractions and negatives",
                 R"({"media_count":true,"follower_count":2.9,"following_count":-1,"mutual_followers_count":false})",
                 [](UserDescription& u) {
                     // true gives 1, 2.9 is cut to 2, and -1 is expected as 18446744073709551615,
                     // the largest unsigned 64-bit value, so a negative count wraps instead of
                     // being refused.
                     u.mediaCount = 1, u.followerCount = 2, u.followingCount = 18446744073709551615ull;
                     // false gives a present count of 0, not an absent one.
                     u.mutualFollowersCount = 0;
                 }}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

using PostCase = ReaderCase<InstagramElementDescription>;
// Runs expectRead once for each row of the post table below.
class PostReader : public testing::TestWithParam<PostCase> {};
TEST_P(PostReader, Reads) { expectRead(GetParam()); }

// The post rows check that code wins over shortcode, that a permalink comes only from a text
// shortcode, that video_url stands in for a missing display URL, that preview likes come before
// edge_liked_by, and that caption edges, comments, owner, location and carousel members are read
// as shown.
INSTANTIATE_TEST_SUITE_P(
    TreeReaders, PostReader,
    testing::Values(
        PostCase{"shortcode and flag only", R"({"shortcode":"abc","is_video":false})",
                 [](InstagramElementDescription& p) {
                     // The permalink is expected alongside the shortcode because the reader
                     // derives one from the other; a numeric code gives neither.
                     p.shortcode = "abc", p.permalink = permalinkOf("abc"), p.isVideo = false;
                 }},
        PostCase{"code wins over shortcode", R"({"code":"c","shortcode":"s"})",
                 [](InstagramElementDescription& p) { p.shortcode = "c", p.permalink = permalinkOf("c"); }},
        PostCase{"a numeric code gives no shortcode and no permalink", R"({"code":5,"shortcode":"s"})",
                 [](InstagramElementDescription&) {}},
        PostCase{"texts and numbers",
                 R"({"__typename":"GraphImage","id":"1","display_url":"d","thumbnail_src":"t","video_url":"v",
                     "video_view_count":3,"comments_disabled":true,"taken_at_timestamp":1600000000,
                     "viewer_has_liked":false,"dimensions":{"width":1080,"height":1350.7}})",
                 [](InstagramElementDescription& p) {
                     // thumbnail_src lands in thumbnailUrl, and typeName comes from __typename.
                     p.typeName = "GraphImage", p.id = "1", p.displayUrl = "d", p.thumbnailUrl = "t";
                     p.videoUrl = "v", p.videoViewCount = 3, p.commentsDisabled = true, p.takenAt = 1600000000;
                     // The height 1350.7 is cut to 1350, so dimensions are read as whole numbers.
                     p.viewerHasLiked = false, p.width = 1080, p.height = 1350;
                 }},
        PostCase{"a video without a picture shows the video", R"({"video_url":"v"})",
                 [](InstagramElementDescription& p) { p.videoUrl = "v", p.displayUrl = "v"; }},
        PostCase{"preview likes win", R"({"edge_media_preview_like":{"count":5},"edge_liked_by":{"count":7}})",
                 [](InstagramElementDescription& p) { p.likeCount = 5; }},
        PostCase{"liked-by counts without a preview", R"({"edge_liked_by":{"count":7}})",
                 [](InstagramElementDescription& p) { p.likeCount = 7; }},
        PostCase{"an unusable preview count ends the chain",
                 R"({"edge_media_preview_like":{"count":"5"},"edge_liked_by":{"count":7}})",
                 [](InstagramElementDescription&) {}},
        PostCase{"caption parts joined by line feeds",
                 R"({"edge_media_to_caption":{"edges":[{"node":{"text":"a"}},{"node":{"text":"b"}}]}})",
                 [](InstagramElementDescription& p) { p.caption = "a\nb"; }},
        PostCase{"an edge without a node still adds its line feed",
                 R"({"edge_media_to_caption":{"edges":[{"node":{"text":"a"}},{},{"node":{"text":"b"}}]}})",
                 [](InstagramElementDescription& p) { p.caption = "a\n\nb"; }},
        PostCase{"caption edges as an object are read in key order",
                 R"({"edge_media_to_caption":{"edges":{"2":{"node":{"text":"b"}},"1":{"node":{"text":"a"}}}}})",
                 [](InstagramElementDescription& p) { p.caption = "a\nb"; }},
        PostCase{"owner",
                 R"({"owner":{"id":"9","username":"o","is_verified":true}})",
                 [](InstagramElementDescription& p) {
                     // The owner fills both the flat ownerId and ownerUsername and a nested user
                     // record, and is_verified shows only in the nested one.
                     p.ownerId = "9", p.ownerUsername = "o";
                     // emplace makes the owner present as a default record before its fields are
                     // set, matching a reader that builds it only for an object owner.
                     p.owner.emplace();
                     p.owner->id = "9", p.owner->username = "o", p.owner->isVerified = true;
                 }},
        PostCase{"an owner that is not an object", R"({"owner":"o"})", [](InstagramElementDescription&) {}},
        PostCase{"location", R"({"location":{"id":"7","name":"Oslo","slug":"oslo","lat":1}})",
                 [](InstagramElementDescription& p) { p.location = SimpleLocation{"7", "Oslo", "oslo"}; }},
        PostCase{"a location that is null or no object", R"({"location":null,"dimensions":{"width":"1"}})",
                 [](InstagramElementDescription&) {}},
        PostCase{"comments: parent comments replace the first edge's",
                 R"({"edge_media_to_comment":{"count":3,"edges":[{"node":{"id":"a","text":"x"}}]},
                     "edge_media_to_parent_comment":{"count":2,"edges":[{"node":{"id":"b"}},{"node":{"id":"c"}}]},
                     "edge_media_preview_comment":{"count":9,"edges":[{"node":{"id":"d"}}]}})",
                 [](InstagramElementDescription& p) {
                     // edge_media_to_parent_comment replaces both the count 3 and the list from
                     // edge_media_to_comment, and the preview edge with count 9 does not override
                     // it.
                     p.commentCount = 2;
                     // A list of two default comments, holding only the ids the parent nodes
                     // carry; the earlier comment "a" with its text is gone entirely.
                     p.comments.emplace(2);
                     (*p.comments)[0].id = "b", (*p.comments)[1].id = "c";
                 }},
        PostCase{"comments: the preview without parent comments; an empty list keeps the earlier one",
                 R"({"edge_media_to_comment":{"count":3,"edges":[{"node":{"id":"a"}}]},
                     "edge_media_preview_comment":{"count":9,"edges":[]}})",
                 [](InstagramElementDescription& p) {
                     // Without parent comments, the preview's count 9 replaces the earlier 3.
                     p.commentCount = 9;
                     // The preview's empty edge list leaves the one comment read from
                     // edge_media_to_comment in place.
                     p.comments.emplace(1);
                     (*p.comments)[0].id = "a";
                 }},
        PostCase{"a carousel marks itself and every member; each member has its own permalink",
                 R"({"shortcode":"c","edge_sidecar_to_children":{"edges":[
                     {"node":{"shortcode":"m1","edge_sidecar_to_children":{"edges":[{"node":{"id":"x"}}]}}},
                     {"node":{"shortcode":"m2"}}]}})",
                 [](InstagramElementDescription& p) {
                     // A sidecar marks the parent and each member as inSet, down through nested
                     // sidecars, so m1's own child x is marked as well.
                     p.shortcode = "c", p.permalink = permalinkOf("c"), p.inSet = true;
                     p.children.resize(2);
                     // Each member gets a permalink from its own shortcode; x has no shortcode and
                     // so gets none.
                     p.children[0].shortcode = "m1", p.children[0].permalink = permalinkOf("m1");
                     p.children[0].inSet = true;
                     p.children[0].children.resize(1);
                     p.children[0].children[0].id = "x", p.children[0].children[0].inSet = true;
                     p.children[1].shortcode = "m2", p.children[1].permalink = permalinkOf("m2");
                     p.children[1].inSet = true;
                 }},
        PostCase{"members without a node object are left out",
                 R"({"edge_sidecar_to_children":{"edges":[{"node":null},{"node":[1]},{"x":1},{"node":{"id":"m"}}]}})",
                 [](InstagramElementDescription& p) {
                     // The parent is still a set even though only one of its four edges gives a
                     // member.
                     p.inSet = true;
                     p.children.resize(1);
                     // Only the fourth edge holds a node object; the null node, the array node and
                     // the edge without a node key are dropped.
                     p.children[0].id = "m", p.children[0].inSet = true;
                 }}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

// Covers the reader's two extra arguments: the first, when true, keeps fields the JSON does not
// name; the second, when true, fills a missing thumbnail from the display URL.
TEST(TreeReaders, PostFlagsKeepTheRecordAndFillTheThumbnail)
{
    InstagramElementDescription post;
    post.caption = "kept";
    post.id = "old";
    post.children.resize(2);
    post.likeCount = 4;

    InstagramElementDescription kept = post;
    // Keeping the record means only id is overwritten, while the caption, like count and two
    // members of post survive.
    from_json(nlohmann::json::parse(R"({"id":"new","video_url":"v"})"), kept, true, true);
    EXPECT_EQ(kept.caption, "kept");
    EXPECT_EQ(kept.id, "new");
    EXPECT_EQ(kept.likeCount, 4);
    EXPECT_EQ(kept.children.size(), 2u);
    EXPECT_EQ(kept.inSet, true);   // members make a set, also kept ones
    // With no display_url the video URL becomes the display URL, and the second argument then
    // copies it into the thumbnail.
    EXPECT_EQ(kept.displayUrl, "v");
    EXPECT_EQ(kept.thumbnailUrl, "v");

    // The children key replaces the members whatever it holds.
    InstagramElementDescription replaced = post;
    from_json(nlohmann::json::parse(R"({"edge_sidecar_to_children":null})"), replaced, true, false);
    EXPECT_TRUE(replaced.children.empty());

    InstagramElementDescription fresh = post;
    // With the first argument false the reader starts from a new record, so the caption and like
    // count of post are dropped.
    from_json(nlohmann::json::parse(R"({"video_url":"v","thumbnail_src":"t"})"), fresh, false, true);
    EXPECT_EQ(fresh.caption, "");
    // A thumbnail_src that is present is kept as is instead of being replaced by the video URL.
    EXPECT_EQ(fresh.thumbnailUrl, "t");
    // likeCount tests as false when absent, so this shows it was reset rather than kept at 4.
    EXPECT_FALSE(fresh.likeCount);
}

using CommentCase = ReaderCase<CommentDescription>;
// Runs expectRead once for each row of the comment table below.
class CommentReader : public testing::TestWithParam<CommentCase> {};
TEST_P(CommentReader, Reads) { expectRead(GetParam()); }

// The comment rows check the author chain from, then user, then owner, where a null object falls
// through; created_time before created_at; profile_pic_url before profile_picture, where a present
// key of another type ends the chain; and a replies tree taken from edge_threaded_comments.
INSTANTIATE_TEST_SUITE_P(
    TreeReaders, CommentReader,
    testing::Values(
        CommentCase{"from wins; created_time wins; profile_pic_url wins",
                    R"({"id":"1","text":"t","created_time":5,"created_at":6,"edge_threaded_comments":{"count":0},
                        "from":{"id":"a","username":"f","profile_pic_url":"p","profile_picture":"q"},
                        "user":{"id":"b"}})",
                    [](CommentDescription& c) {
                        // from wins over user, created_time 5 over created_at 6, and
                        // profile_pic_url "p" over "q".
                        c.id = "1", c.text = "t", c.createdAt = 5, c.authorId = "a", c.authorUsername = "f";
                        c.authorProfilePicUrl = "p";
                        // replies holds the edge_threaded_comments object as an unread JSON tree;
                        // a null edge, as in the last row, leaves it unset.
                        c.replies = orvane::json::Tree(nlohmann::json{{"count", 0}});
                    }},
        CommentCase{"user after a null from; created_at; profile_picture",
                    R"({"from":null,"created_time":null,"created_at":6.5,
                        "user":{"id":"b","username":"u","profile_picture":"q"},"owner":{"id":"c"}})",
                    [](CommentDescription& c) {
                        // The null from and the null created_time fall through to user and
                        // created_at, 6.5 is cut to 6, and owner is not reached because user is an
                        // object.
                        c.createdAt = 6, c.authorId = "b", c.authorUsername = "u", c.authorProfilePicUrl = "q";
                    }},
        CommentCase{"owner last; a present profile_pic_url of another type ends its chain",
                    R"({"owner":{"id":"c","profile_pic_url":1,"profile_picture":"q"},"created_time":"5"})",
                    [](CommentDescription& c) { c.authorId = "c"; }},
        CommentCase{"no author", R"({"text":"t","edge_threaded_comments":null})",
                    [](CommentDescription& c) { c.text = "t"; }}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

using PlaceCase = ReaderCase<PlaceDescription>;
// Runs expectRead once for each row of the place table below.
class PlaceReader : public testing::TestWithParam<PlaceCase> {};
TEST_P(PlaceReader, Reads) { expectRead(GetParam()); }

// The second row shows that only a numeric facebook_places_id and numeric coordinates are read;
// the text "12", the text "1.5" and a null lng leave their fields unset.
INSTANTIATE_TEST_SUITE_P(
    TreeReaders, PlaceReader,
    testing::Values(
        PlaceCase{"every field",
                  R"({"title":"T","subtitle":"S","location":{"pk":"1","id":"2","name":"N","address":"A","city":"C",
                      "lat":59.9,"lng":10,"facebook_places_id":-12}})",
                  [](PlaceDescription& p) {
                      // title and subtitle are top-level keys, while the rest comes from the
                      // nested location, where pk "1" wins over id "2".
                      p.title = "T", p.subtitle = "S", p.id = "1", p.name = "N", p.address = "A", p.city = "C";
                      // The number -12 is stored as the text "-12", and the integer lng 10 is read
                      // as the double 10.0.
                      p.lat = 59.9, p.lng = 10.0, p.facebookPlacesId = "-12";
                  }},
        PlaceCase{"id without pk; places id that is not a number; coordinates as text",
                  R"({"location":{"id":"2","facebook_places_id":"12","lat":"1.5","lng":null}})",
                  [](PlaceDescription& p) { p.id = "2"; }},
        PlaceCase{"a location that is not an object", R"({"title":"T","location":"x"})",
                  [](PlaceDescription& p) { p.title = "T"; }}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

using TagCase = ReaderCase<TagDescription>;
// Runs expectRead once for each row of the tag table below.
class TagReader : public testing::TestWithParam<TagCase> {};
TEST_P(TagReader, Reads) { expectRead(GetParam()); }

// media_count 2.9 is cut to 2 and the numeric id 42 becomes the text "42"; a text id and a boolean
// count are both ignored, unlike the user reader, which counts true as 1.
INSTANTIATE_TEST_SUITE_P(
    TreeReaders, TagReader,
    testing::Values(TagCase{"every field", R"({"name":"sun","search_result_subtitle":"s","media_count":2.9,"id":42})",
                            [](TagDescription& t) { t.name = "sun", t.subtitle = "s", t.mediaCount = 2, t.id = "42"; }},
                    TagCase{"a text id and a boolean count", R"({"name":"sun","id":"42","media_count":true})",
                            [](TagDescription& t) { t.name = "sun"; }}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

using LocationCase = ReaderCase<SimpleLocation>;
// Runs expectRead once for each row of the location table below.
class LocationReader : public testing::TestWithParam<LocationCase> {};
TEST_P(LocationReader, Reads) { expectRead(GetParam()); }

// The id must be a number or a text: the first row takes the text "7", while the numeric 7 in the
// second row leaves the id empty but keeps the name.
INSTANTIATE_TEST_SUITE_P(
    TreeReaders, LocationReader,
    testing::Values(LocationCase{"texts", R"({"id":"7","name":"Oslo","slug":"oslo"})",
                                 [](SimpleLocation& l) { l = SimpleLocation{"7", "Oslo", "oslo"}; }},
                    LocationCase{"a numeric id", R"({"id":7,"name":"Oslo"})",
                                 [](SimpleLocation& l) { l.name = "Oslo"; }}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

using PagingCase = ReaderCase<PageInfoDescription>;
// Runs expectRead once for each row of the paging table below.
class PagingReader : public testing::TestWithParam<PagingCase> {};
TEST_P(PagingReader, Reads) { expectRead(GetParam()); }

// The count key is not read here, as the first row shows; nulls, keys of another type, and an
// answer that is not an object all leave a new record, with no error thrown.
INSTANTIATE_TEST_SUITE_P(
    TreeReaders, PagingReader,
    testing::Values(PagingCase{"next page", R"({"has_next_page":true,"end_cursor":"c1","count":5})",
                               [](PageInfoDescription& p) { p.hasNextPage = true, p.endCursor = std::string("c1"); }},
                    PagingCase{"every field", R"({"has_previous_page":false,"has_next_page":false,
                               "start_cursor":"s","end_cursor":""})",
                               [](PageInfoDescription& p) {
                                   // Explicit false values are present values and must show in the
                                   // expected record.
                                   p.hasPreviousPage = false, p.hasNextPage = false;
                                   // An empty end_cursor is stored as a present empty text, not as
                                   // absent.
                                   p.startCursor = std::string("s"), p.endCursor = std::string();
                               }},
                    PagingCase{"nulls and other types", R"({"has_next_page":"true","end_cursor":null,"start_cursor":1})",
                               [](PageInfoDescription&) {}},
                    PagingCase{"not an object", R"([{"has_next_page":true}])", [](PageInfoDescription&) {}}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

using StatusCase = ReaderCase<StatusDescription>;
// Runs expectRead once for each row of the status table below.
class StatusReader : public testing::TestWithParam<StatusCase> {};
TEST_P(StatusReader, Reads) { expectRead(GetParam()); }

// status "OK" sets isOk, and any other text sets it false; message "Unauthorized", or
// "login_required" in any letter case, sets isLoggedOut, but a trailing space does not; lock
// leaves no trace in the record; and values of other types, or an answer that is not an object,
// set nothing.
INSTANTIATE_TEST_SUITE_P(
    TreeReaders, StatusReader,
    testing::Values(
        StatusCase{"OK and Unauthorized", R"({"status":"OK","message":"Unauthorized"})",
                   [](StatusDescription& s) { s.isOk = true, s.isLoggedOut = true, s.message = "Unauthorized"; }},
        StatusCase{"login required in mixed case", R"({"status":"fail","message":"LoGiN_ReQuIrEd"})",
                   [](StatusDescription& s) { s.isOk = false, s.isLoggedOut = true, s.message = "LoGiN_ReQuIrEd"; }},
        StatusCase{"a checkpoint", R"({"status":"fail","message":"checkpoint_required","checkpoint_url":"/c/",
                   "lock":false,"redirect_url":"r","result":"x","spam":true})",
                   [](StatusDescription& s) {
                       // checkpoint_required as the message does not mark the session logged out;
                       // the checkpoint, redirect and result texts are copied as given.
                       s.isOk = false, s.message = "checkpoint_required", s.checkpointUrl = "/c/";
                       s.redirectUrl = "r", s.result = "x", s.isSpam = true;
                   }},
        StatusCase{"other types", R"({"status":true,"message":5,"spam":"true"})", [](StatusDescription&) {}},
        StatusCase{"near misses", R"({"status":"okay","message":"login_required "})",
                   [](StatusDescription& s) { s.isOk = false, s.message = "login_required "; }},
        StatusCase{"not an object", R"("ok")", [](StatusDescription&) {}}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

// The paging and status readers first reset the record to a new one instead of merging into it.
TEST(TreeReaders, PagingAndStatusReplaceTheWholeRecord)
{
    PageInfoDescription paging;
    paging.count = 5;
    paging.isOk = true;
    paging.message = std::string("m");
    from_json(nlohmann::json::parse(R"({"has_next_page":true})"), paging);
    // None of these keys is in the JSON, so their absent values show the earlier 5, true and "m"
    // were dropped.
    EXPECT_FALSE(paging.count);
    EXPECT_FALSE(paging.isOk);
    EXPECT_FALSE(paging.message);

    StatusDescription status;
    status.isLoggedOut = true;
    status.checkpointUrl = "c";
    from_json(nlohmann::json::parse(R"({"message":"other"})"), status);
    // isLoggedOut returns to its new value because "other" is not a logged-out message and the old
    // value is not kept.
    EXPECT_FALSE(status.isLoggedOut);
    EXPECT_EQ(status.checkpointUrl, "");
}

// record is the type name that the error text must contain; read parses one JSON value into a new
// record of that type.
struct RefusalCase {
    const char* record;
    std::function<void(const nlohmann::json&)> read;
};

class NonObject : public testing::TestWithParam<RefusalCase> {};

// The refusal is the JSON library's parse error 114 with the record's name;
// the caller's record stays as it was.
TEST_P(NonObject, IsRefusedWithParseError114)
{
    // Array, null, string, number and boolean: each kind must throw, so reaching ADD_FAILURE means
    // a reader accepted one of them.
    for (const char* text : {"[]", "null", "\"x\"", "5", "true"}) {
        try {
            GetParam().read(nlohmann::json::parse(text));
            ADD_FAILURE() << GetParam().record << " read " << text;
        } catch (const nlohmann::json::parse_error& error) {
            EXPECT_EQ(error.id, 114);
            // Byte 0 is expected, because the refusal points to no position in parsed text.
            EXPECT_EQ(error.byte, 0u);
            EXPECT_EQ(std::string(error.what()), std::string("[json.exception.parse_error.114] parse error: For ") +
                                                     GetParam().record + " parsing JSON must be an object");
        }
    }
}

// Builds a case whose read marks the record's id before reading, checks inside the catch that a
// failed read left the id at "kept", and rethrows the error. The Record type must have an id that
// can take a text.
template <typename Record>
RefusalCase refusal(const char* name)
{
    return {name, [](const nlohmann::json& value) {
                Record record;
                record.id = "kept";
                try {
                    from_json(value, record);
                } catch (...) {
                    EXPECT_EQ(record.id, "kept");
                    // The rethrow lets the test body see the parse_error and check its id and
                    // message.
                    throw;
                }
            }};
}

// The paging and status records are left out because their readers accept any JSON that is not an
// object, as their tables show; each case is named after its record.
INSTANTIATE_TEST_SUITE_P(TreeReaders, NonObject,
                         testing::Values(refusal<UserDescription>("UserDescription"),
                                         refusal<InstagramElementDescription>("InstagramElementDescription"),
                                         refusal<CommentDescription>("CommentDescription"),
                                         refusal<PlaceDescription>("PlaceDescription"),
                                         refusal<TagDescription>("TagDescription"),
                                         refusal<SimpleLocation>("SimpleLocation"),
                                         refusal<InstagramStoryElementDescription>("InstagramStoryElementDescription"),
                                         refusal<ActivityElementDescription>("ActivityElementDescription")),
                         [](const auto& info) { return std::string(info.param.record); });

// A list reader takes the edges of an object answer, keeps only nodes that are objects, and
// replaces whatever the vector held before.
TEST(TreeReaders, ListsKeepTheNodesTheyCanRead)
{
    std::vector<UserDescription> users(3);
    // The three preset users are dropped even though the array holds a readable node.
    from_json(nlohmann::json::parse(R"([{"edges":[{"node":{"username":"a"}}]}])"), users);
    EXPECT_TRUE(users.empty());   // an array is no list answer

    // Of the four edges, only the third has an object under node; the key nodes does not count as
    // node.
    from_json(nlohmann::json::parse(
                  R"({"edges":[{"nodes":{"username":"x"}},{"node":"y"},{"node":{"username":"a"}},{"node":null}]})"),
              users);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].username, "a");

    std::vector<InstagramElementDescription> posts(2);
    // A null edges value also empties the list, here removing the two preset posts.
    from_json(nlohmann::json::parse(R"({"edges":null})"), posts);
    EXPECT_TRUE(posts.empty());
    // Edges given as an object are read in key order, a before b, so ids 1 and 2 come out in that
    // order, the reverse of the text order.
    from_json(nlohmann::json::parse(R"({"edges":{"b":{"node":{"id":"2"}},"a":{"node":{"id":"1"}}}})"), posts);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].id, "1");
    EXPECT_EQ(posts[1].id, "2");

    std::vector<CommentDescription> comments(1);
    // The number 7 under node is dropped, and the single preset comment is replaced by the one
    // readable node.
    from_json(nlohmann::json::parse(R"({"edges":[{"node":{"id":"c"}},{"node":7}]})"), comments);
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0].id, "c");
}

// The readers are plain from_json overloads, so the JSON library's get and the orvane tryGet
// helpers use them without any extra glue.
TEST(TreeReaders, JsonLibraryFindsTheReaders)
{
    const auto tree = nlohmann::json::parse(R"({"user":{"username":"u"},"bad":[1],"tag":{"name":"t"}})");
    EXPECT_EQ(tree.at("user").get<UserDescription>().username, "u");

    boost::optional<UserDescription> user;
    // The user reader throws for the array under bad, yet tryGet leaves the optional empty instead
    // of passing the error on.
    orvane::json::tryGet(tree, "bad", user);
    EXPECT_FALSE(user);
    orvane::json::tryGet(tree, "user", user);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->username, "u");
    // tryGetOpt returns an optional record, present for a readable key and empty for a missing
    // one.
    EXPECT_EQ(orvane::json::tryGetOpt<TagDescription>(tree, "tag")->name, "t");
    EXPECT_FALSE(orvane::json::tryGetOpt<TagDescription>(tree, "missing"));
}
