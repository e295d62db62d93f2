// The reader of a source object: paths, kinds, flags, counts and posts.
#include "orvane/instagram2/page_reader.h"
#include "orvane/instagram2/subscription.h"

#include "support/test_service_hosts.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

using namespace orvane::instagram2;
using orvane::instagram::InstagramElementDescription;

namespace {

// Everything one call of parse_json_response2 leaves behind: its return value, the page state, the
// subscription record it was given and the post list.
struct Read {
    bool result;
    PageInfo page;
    SubscripriptionInfo info;
    std::vector<InstagramElementDescription> posts;
};

// Seeds the list with one post "earlier" and the page with the end cursor "stale" before the call,
// so a test can see whether the reader appends or replaces and whether it resets the page; `info`
// is a copy that takes `type`, and the copy after the call is what the reader left in it.
Read read(const std::string& json, Subscription::Type type, SubscripriptionInfo info = {})
{
    framory::test::useTestServiceHosts();
    Read out;
    info.type = type;
    out.posts.emplace_back();
    out.posts.back().id = "earlier";
    out.page.endCursor = "stale";
    out.result = parse_json_response2(json, out.posts, out.page, info);
    out.info = info;
    return out;
}

} // namespace

TEST(PageReader, ReadsAUserObject)
{
    // Besides the user keys, the object carries name and slug, which a user source must not take,
    // and both picture keys, of which the hd one must win.
    const Read user = read(R"({"id":"314","username":"harbour_views","profile_pic_url":"https://cdn.svc.test/s.jpg",
        "profile_pic_url_hd":"https://cdn.svc.test/hd.jpg","Is_Private":True,"followed_by_viewer":1,
        "name":"ignored for users","slug":"ignored",
        "media":{"count":2,"page_info":{"has_next_page":1,"has_previous_page":false,"end_cursor":"QV1","start_cursor":"QV0"},
          "nodes":[{"id":"11","shortcode":"AbC","owner":{"id":"314"}},{"id":"12","shortcode":"DeF"}]}})",
                           Subscription::User);
    EXPECT_TRUE(user.result);
    EXPECT_EQ(user.info.id, "314");
    EXPECT_EQ(user.info.profilePicUrl, "https://cdn.svc.test/hd.jpg");
    EXPECT_EQ(user.info.isPrivate, true);
    EXPECT_EQ(user.info.followedByViewer, false);
    EXPECT_EQ(user.info.mediaCount, std::uint64_t(2));
    EXPECT_EQ(user.info.displayName, "");
    EXPECT_EQ(user.info.slug, "");
    EXPECT_TRUE(user.page.hasPageInfo);
    EXPECT_TRUE(user.page.hasNextPage);
    EXPECT_FALSE(user.page.hasPreviousPage);
    EXPECT_EQ(user.page.endCursor, "QV1");
    EXPECT_EQ(user.page.startCursor, "QV0");
    EXPECT_TRUE(user.page.statusOk);
    // Appended after the posts already there; the owner object starts none.
    ASSERT_EQ(user.posts.size(), 3u);
    EXPECT_EQ(user.posts[0].id, "earlier");
    EXPECT_EQ(user.posts[1].shortcode, "AbC");
    // The second node has no owner object, so only the first post gets an owner id.
    EXPECT_EQ(user.posts[1].ownerId, "314");
    EXPECT_EQ(user.posts[2].shortcode, "DeF");
}

TEST(PageReader, TheKindDecidesWhichKeysNameTheSource)
{
    // Each kind has its own rule for which keys set the id, display name and slug; a case
    // expecting "kept" shows that the reader left the incoming id alone.
    const struct {
        const char* what;
        Subscription::Type type;
        const char* json;
        const char* id;
        const char* displayName;
        const char* slug;
    } cases[] = {
        {"hashtag: id ignored, name is the id", Subscription::Tag, R"({"id":"99","name":"sunset","slug":"s"})",
         "sunset", "", ""},
        {"location: location_id then id", Subscription::Location,
         R"({"location_id":"1234","id":"1235","name":"Old Harbour","slug":"old-harbour"})", "1235", "Old Harbour",
         "old-harbour"},
        {"location: id then location_id", Subscription::Location, R"({"id":"1235","location_id":"1234"})", "1234", "",
         ""},
        {"user: location_id ignored", Subscription::User, R"({"location_id":"1234"})", "kept", "", ""},
        {"saved: id", Subscription::Saved, R"({"id":"314"})", "314", "", ""},
        {"no kind: id ignored", Subscription::Unresolved, R"({"id":"314"})", "kept", "", ""},
    };
    // For a location the later of id and location_id wins: location_id 1234 then id 1235 gives
    // 1235, and id 1235 then location_id 1234 gives 1234.
    for (const auto& c : cases) {
        SubscripriptionInfo info;
        info.id = "kept";
        const Read got = read(c.json, c.type, info);
        EXPECT_TRUE(got.result) << c.what;
        EXPECT_EQ(got.info.id, c.id) << c.what;
        EXPECT_EQ(got.info.displayName, c.displayName) << c.what;
        EXPECT_EQ(got.info.slug, c.slug) << c.what;
    }
}

TEST(PageReader, CountsAndPicturesKeepOrDropWhatTheRecordHad)
{
    // The record starts with 7 media and an old picture, so each case shows whether a value was
    // kept, replaced or cleared.
    SubscripriptionInfo counted;
    counted.mediaCount = 7;
    counted.profilePicUrl = "https://cdn.svc.test/old.jpg";
    // A count given as a decimal string is taken ("12" gives 12); a word, a negative number, a
    // leading plus and 2^64, one past the largest 64-bit value, all clear the count instead of
    // keeping 7, while an object without a count keeps it. A plain profile_pic_url never replaces
    // the stored picture; only profile_pic_url_hd does.
    const struct {
        const char* json;
        boost::optional<std::uint64_t> count;
        const char* picture;
    } cases[] = {
        {R"({"media":{"count":"12"}})", std::uint64_t(12), "https://cdn.svc.test/old.jpg"},
        {R"({"media":{"count":"many"}})", boost::none, "https://cdn.svc.test/old.jpg"},
        {R"({"media":{"count":-5}})", boost::none, "https://cdn.svc.test/old.jpg"},
        {R"({"media":{"count":"+5"}})", boost::none, "https://cdn.svc.test/old.jpg"},
        {R"({"media":{"count":18446744073709551616}})", boost::none, "https://cdn.svc.test/old.jpg"},
        {R"({"profile_pic_url":"https://cdn.svc.test/s.jpg"})", std::uint64_t(7), "https://cdn.svc.test/old.jpg"},
        {R"({"profile_pic_url_hd":"https://cdn.svc.test/hd.jpg","profile_pic_url":"https://cdn.svc.test/s.jpg"})",
         std::uint64_t(7), "https://cdn.svc.test/hd.jpg"},
    };
    for (const auto& c : cases) {
        const Read got = read(c.json, Subscription::User, counted);
        EXPECT_EQ(got.info.mediaCount, c.count) << c.json;
        EXPECT_EQ(got.info.profilePicUrl, c.picture) << c.json;
    }
}

// A status of FAIL makes the read fail and copies its message, yet the media count is still taken
// into the record.
TEST(PageReader, AFailedOrUnreadableAnswerIsNoRead)
{
    const Read failed = read(R"({"status":"FAIL","message":"rate limited","media":{"count":3}})", Subscription::User);
    EXPECT_FALSE(failed.result);
    EXPECT_FALSE(failed.page.statusOk);
    EXPECT_EQ(failed.page.message, "rate limited");
    EXPECT_FALSE(failed.page.hasPageInfo);
    EXPECT_FALSE(failed.page.hasNextPage);
    EXPECT_EQ(failed.info.mediaCount, std::uint64_t(3));

    SubscripriptionInfo info;
    info.id = "314";
    // Cut-off JSON: the read fails without any FAIL status, the stale cursor is cleared, the id
    // 999 is not taken and no post is added to the list.
    const Read broken = read(R"({"id":"999","media":{"page_info":{"has_next_page":true)", Subscription::User, info);
    EXPECT_FALSE(broken.result);
    EXPECT_TRUE(broken.page.statusOk);
    EXPECT_EQ(broken.page.endCursor, "");
    EXPECT_EQ(broken.info.id, "314");
    EXPECT_EQ(broken.posts.size(), 1u);

    // No page data: both flags false, still a read.
    const Read plain = read(R"({"id":"314"})", Subscription::User);
    EXPECT_TRUE(plain.result);
    EXPECT_FALSE(plain.page.hasPageInfo);
    // The stale cursor is cleared on a successful read too, so the page is reset before it is
    // filled.
    EXPECT_EQ(plain.page.endCursor, "");
}

// A source object of many empty nodes yields the few posts among them.
TEST(PageReader, NodesThatNameNoPostAreLeftOutAndAPageYieldsAtMostAThousand)
{
    // 200000 empty nodes with one id node at index 100000, then 1500 nodes that carry only a
    // display address.
    std::string nodes;
    for (int i = 0; i < 200000; ++i)
        nodes += i == 100000 ? R"({"id":"1"},)" : "{ },";
    for (int i = 0; i < 1500; ++i)
        nodes += R"({"display_url":"https://i.svc.test/)" + std::to_string(i) + R"(.jpg"},)";
    // Drops the comma after the last node.
    nodes.pop_back();
    const Read user = read(R"({"id":"314","media":{"count":2,"nodes":[)" + nodes + "]}}", Subscription::User);
    EXPECT_TRUE(user.result);
    EXPECT_EQ(user.info.id, "314");
    // The cap counts only the page's posts: the id node plus display addresses 0 to 998 make 1000,
    // the earlier post is not counted and the empty nodes add none.
    ASSERT_EQ(user.posts.size(), 1u + 1000u) << "the earlier post and the page's first thousand";
    EXPECT_EQ(user.posts[1].id, "1");
    EXPECT_EQ(user.posts.back().displayUrl, "https://i.svc.test/998.jpg");
}
