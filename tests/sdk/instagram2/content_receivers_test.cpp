// The content receivers against the fake service: the start checks, the
// stories, the highlight reels in packs of three, the pages of tagged posts,
// and every way each one ends.
#include "orvane/instagram2/subscription.h"
#include "orvane/instagram2/subscription_highlights_receiver.h"
#include "orvane/instagram2/subscription_stories_receiver.h"
#include "orvane/instagram2/subscription_tagged_posts_receiver.h"

#include "fetch_job_fixture.h"

#include <boost/optional/optional_io.hpp>

#include <nlohmann/json.hpp>

using namespace orvane::instagram2;
using namespace framory::test;

namespace {

// The log tag all three receivers write under; StartChecks looks for lines of the form "[3]  [tag]
// text".
const char kTag[] = "SubscriptionContentReceiver";

// As in the search tests, viewer.one is signed in with a session. Each test runs a receiver until
// its end callback and then reads the result and the requests.
class ContentReceiverOnTheWire : public FetchJobOnTheWire {
protected:
    ContentReceiverOnTheWire()
    {
        core_->resetUserName("viewer.one");
        core_->setSessionId("fixture-session-7");
    }

    // What one run leaves: the parsing result the receiver filled and every request the fake
    // received.
    struct Run {
        ParsingResult result;
        std::vector<FakeRequest> requests;
    };

    // Sets the routes, starts the receiver, runs whileRunning on the test thread, then waits until
    // the end callback has run once on the working pool. Requests are read only after that, so the
    // list is complete.
    template <typename Receiver>
    Run run(SubscripriptionInfo info, const std::vector<FakeAnswer>& answers,
            const boost::shared_ptr<orvane::Controller::Impl>& controller = orvane::Controller::createImpl(),
            const std::function<void()>& whileRunning = {})
    {
        // One route for every graphql call. The tests below rely on the listed answers being
        // handed out one per request, in order.
        fake_.setRoutes({route("/graphql/query/", answers)});
        Run out;
        Done done(*this);
        // The receiver writes into out.result, which stays alive because this function waits for
        // the end before returning.
        Receiver::create(core_, controller, info, out.result, done.function())->start();
        // whileRunning runs before the wait, so a test can act while a request is in flight.
        if (whileRunning)
            whileRunning();
        done.expectOnceOnTheWorkingPool();
        out.requests = fake_.requests();
        return out;
    }

    // The defaults give a user named harbour_views with id 123, the values the expected variables,
    // referers and log lines use.
    static SubscripriptionInfo source(Subscription::Type type, const std::string& name = "harbour_views",
                                      const std::string& id = "123")
    {
        SubscripriptionInfo info;
        info.type = type;
        info.name = name;
        info.id = id;
        return info;
    }
    // Parsed as JSON so that single keys can be checked regardless of key order.
    static nlohmann::json variables(const FakeRequest& request)
    {
        return nlohmann::json::parse(graphqlVariables(request.url));
    }
    // Each run ends with a failed flag and a code, and both are checked.
    static void expectEnd(const Run& run, bool failed, ApplicationContext::ErrorCode code)
    {
        EXPECT_EQ(run.result.failed, failed);
        EXPECT_EQ(run.result.code, code);
    }
};

// One story or highlight item of a reels answer.
nlohmann::json item(const std::string& id)
{
    // Only the fields the stories test reads: id, an image address built from the id, a timestamp
    // and the owner.
    return {{"id", id},
            {"__typename", "GraphStoryImage"},
            {"taken_at_timestamp", 1600000000},
            {"display_url", "https://i.svc.test/" + id + ".jpg"},
            {"owner", {{"id", "123"}, {"username", "harbour_views"}}}};
}

// One reels_media entry per reel id, each holding items built from the given ids; an empty list
// gives an empty reels_media array.
FakeAnswer reels(const std::vector<std::pair<std::string, std::vector<std::string>>>& reelItems)
{
    nlohmann::json media = nlohmann::json::array();
    for (const auto& [reel, ids] : reelItems) {
        nlohmann::json items = nlohmann::json::array();
        for (const auto& id : ids)
            items.push_back(item(id));
        media.push_back({{"id", reel}, {"items", items}});
    }
    return FakeAnswer::ok(nlohmann::json{{"data", {{"reels_media", media}}}}.dump());
}

// Reels h1..hN titled "Reel 1".."Reel N"; a count of 0 gives an empty edges array.
FakeAnswer highlightList(int count)
{
    nlohmann::json edges = nlohmann::json::array();
    for (int i = 1; i <= count; ++i)
        edges.push_back({{"node", {{"id", "h" + std::to_string(i)}, {"title", "Reel " + std::to_string(i)}}}});
    return FakeAnswer::ok(nlohmann::json{{"data", {{"user", {{"edge_highlight_reels", {{"edges", edges}}}}}}}}.dump());
}

// A page of tagged posts: `count` posts from `first` on; the paging object
// as given (null: none).
FakeAnswer taggedPage(int first, int count, const nlohmann::json& paging)
{
    nlohmann::json edges = nlohmann::json::array();
    // Posts are numbered from first, so pages can continue where the previous one stopped
    // (p0..p11, then p12..).
    for (int i = first; i < first + count; ++i)
        edges.push_back({{"node", {{"id", "p" + std::to_string(i)}, {"shortcode", "s" + std::to_string(i)}}}});
    // The total count is fixed at 30 whatever the edges hold.
    nlohmann::json media = {{"count", 30}, {"edges", edges}};
    // A null paging leaves page_info out altogether.
    if (!paging.is_null())
        media["page_info"] = paging;
    return FakeAnswer::ok(nlohmann::json{{"data", {{"user", {{"edge_user_to_photos_of_you", media}}}}}}.dump());
}

nlohmann::json next(const std::string& cursor)
{
    return {{"has_next_page", true}, {"end_cursor", cursor}};
}

// Paging that says there is no next page.
const nlohmann::json kLastPage = {{"has_next_page", false}, {"end_cursor", nullptr}};

} // namespace

TEST_F(ContentReceiverOnTheWire, StartChecks)
{
    // Cancelled before start, so the run sees a cancelled controller at once.
    const auto cancelled = orvane::Controller::createImpl();
    cancelled->cancel();
    // Each case gives the source, the signed-in user, the controller, the expected end and the
    // line logged under the tag (null: nothing under the tag).
    const struct {
        const char* name;
        SubscripriptionInfo info;
        std::string userName;
        boost::shared_ptr<orvane::Controller::Impl> controller;
        bool failed;
        ApplicationContext::ErrorCode code;
        const char* line;
    } cases[] = {
        {"cancelled before start", source(Subscription::User), "viewer.one", cancelled, true,
         ApplicationContext::Cancelled, nullptr},
        {"nobody signed in", source(Subscription::User), "", orvane::Controller::createImpl(), false,
         ApplicationContext::Success, "start: can't receive content - account is not authorized"},
        {"user without id", source(Subscription::User, "harbour_views", ""), "viewer.one",
         orvane::Controller::createImpl(), false, ApplicationContext::Success,
         "start: can't receive content - subscription id is empty"},
        {"location without id", source(Subscription::Location, "Quay", ""), "viewer.one",
         orvane::Controller::createImpl(), false, ApplicationContext::Success,
         "start: can't receive content - subscription id is empty"},
        {"empty name", source(Subscription::User, ""), "viewer.one", orvane::Controller::createImpl(), false,
         ApplicationContext::Success, "start: can't receive content - subscription name is empty"},
        {"saved posts", source(Subscription::Saved), "viewer.one", orvane::Controller::createImpl(), false,
         ApplicationContext::Success, nullptr},
        {"no kind", source(Subscription::Unresolved), "viewer.one", orvane::Controller::createImpl(), false,
         ApplicationContext::Success, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty user name stands for nobody signed in.
        core_->resetUserName(c.userName);
        // The log is taken before the run, so only lines from this run are searched.
        const std::string before = library_.logText();
        // No case sends a request. A cancelled start ends failed with Cancelled; refused starts,
        // saved posts and an unresolved kind all end not failed with Success.
        const Run ended = run<SubscriptionStoriesReceiver>(c.info, {reels({})}, c.controller);
        expectEnd(ended, c.failed, c.code);
        EXPECT_TRUE(ended.requests.empty());
        const std::string written = library_.logText().substr(before.size());
        // Refusals are logged at level 3 with their reason; the cancelled, saved and unresolved
        // cases write nothing under the tag.
        if (c.line)
            EXPECT_NE(written.find(std::string("[3]  [") + kTag + "] " + c.line), std::string::npos) << written;
        else
            EXPECT_EQ(written.find(kTag), std::string::npos) << written;
    }

    // A hashtag has no id to give and passes.
    core_->resetUserName("viewer.one");
    // A hashtag with an empty id passes the checks and sends one request with its name in
    // tag_names.
    const Run hashtag = run<SubscriptionStoriesReceiver>(source(Subscription::Tag, "sunset", ""), {reels({})});
    expectEnd(hashtag, false, ApplicationContext::Success);
    ASSERT_EQ(hashtag.requests.size(), 1u);
    EXPECT_EQ(variables(hashtag.requests[0])["tag_names"], nlohmann::json::array({"sunset"}));
}

TEST_F(ContentReceiverOnTheWire, Stories)
{
    // Two reels of two items each are flattened into four posts in reel order: a, b, c, d.
    Run read = run<SubscriptionStoriesReceiver>(source(Subscription::User),
                                                {reels({{"r1", {"a", "b"}}, {"r2", {"c", "d"}}})});
    expectEnd(read, false, ApplicationContext::Success);
    ASSERT_EQ(read.result.elements.size(), 4u);
    const char* const ids[] = {"a", "b", "c", "d"};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& post = read.result.elements[i];
        EXPECT_EQ(post.id, ids[i]);
        // Every story post is marked isStory, has an empty caption and takes its owner, image and
        // time from the item.
        EXPECT_EQ(post.isStory, boost::optional<bool>(true));
        EXPECT_EQ(post.caption, "");
        EXPECT_EQ(post.ownerUsername, "harbour_views");
        EXPECT_EQ(post.thumbnailUrl, std::string("https://i.svc.test/") + ids[i] + ".jpg");
        EXPECT_EQ(post.takenAt, boost::optional<std::int64_t>(1600000000));
    }
    ASSERT_EQ(read.requests.size(), 1u);
    // A user's id goes into reel_ids.
    EXPECT_EQ(variables(read.requests[0])["reel_ids"], nlohmann::json::array({"123"}));
    // The session's cookie travels, the builders add no header of their own.
    EXPECT_EQ(read.requests[0].cookie("sessionid").value_or(""), "fixture-session-7");
    EXPECT_EQ(library_.logged(4, kTag, "finish stories receiving for user 'harbour_views'"), 1);

    // A location's id goes into location_ids; an empty reels answer still ends with success and no
    // posts.
    const Run location = run<SubscriptionStoriesReceiver>(source(Subscription::Location, "Quay", "77"), {reels({})});
    expectEnd(location, false, ApplicationContext::Success);
    EXPECT_TRUE(location.result.elements.empty());
    ASSERT_EQ(location.requests.size(), 1u);
    EXPECT_EQ(variables(location.requests[0])["location_ids"], nlohmann::json::array({"77"}));

    // A body that is not JSON ends the run failed with EmptyResult and is logged at level 2.
    const Run unreadable =
        run<SubscriptionStoriesReceiver>(source(Subscription::User), {FakeAnswer::ok("<html>fixture</html>")});
    expectEnd(unreadable, true, ApplicationContext::EmptyResult);
    EXPECT_EQ(library_.logged(2, kTag, "can't parse stories for user 'harbour_views'"), 1);

    // An error status ends the same way, with the status in the log line.
    const Run refused = run<SubscriptionStoriesReceiver>(source(Subscription::User), {FakeAnswer::withStatus(500)});
    expectEnd(refused, true, ApplicationContext::EmptyResult);
    EXPECT_EQ(library_.logged(2, kTag, "receiveContent: can't receive stories for user 'harbour_views', error = 500"), 1);
}

TEST_F(ContentReceiverOnTheWire, HighlightsInPacksOfThree)
{
    // Reel ids are taken in order three at a time, and the last pack holds what remains: 4 gives
    // 3+1, 7 gives 3+3+1.
    const struct {
        int reels;
        std::vector<std::vector<std::string>> packs;
    } cases[] = {
        {3, {{"h1", "h2", "h3"}}},
        {4, {{"h1", "h2", "h3"}, {"h4"}}},
        {7, {{"h1", "h2", "h3"}, {"h4", "h5", "h6"}, {"h7"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reels);
        // One list answer, then one reels answer per pack holding only that pack's first reel with
        // one item, so each pack adds one post.
        std::vector<FakeAnswer> answers{highlightList(c.reels)};
        for (const auto& pack : c.packs)
            answers.push_back(reels({{pack[0], {pack[0] + "-item"}}}));
        const Run read = run<SubscriptionHighlightsReceiver>(source(Subscription::User), answers);
        expectEnd(read, false, ApplicationContext::Success);
        // One list request plus one request per pack.
        ASSERT_EQ(read.requests.size(), 1 + c.packs.size());
        EXPECT_EQ(variables(read.requests[0])["user_id"], "123");
        for (std::size_t i = 0; i < c.packs.size(); ++i)
            EXPECT_EQ(variables(read.requests[1 + i])["highlight_reel_ids"], nlohmann::json(c.packs[i]));
        ASSERT_EQ(read.result.elements.size(), c.packs.size());
        // Highlight posts are marked isHighlight.
        EXPECT_EQ(read.result.elements[0].isHighlight, boost::optional<bool>(true));
    }
}

TEST_F(ContentReceiverOnTheWire, HighlightCaptionsByExactReelId)
{
    // The list has h1 and h2; the answer has h1, H2 and zz. Only h1 matches exactly and gets its
    // title as caption. H2 differs in case and zz is not listed, so both get empty captions, yet
    // all three posts are kept.
    const Run read = run<SubscriptionHighlightsReceiver>(
        source(Subscription::User), {highlightList(2), reels({{"h1", {"a"}}, {"H2", {"b"}}, {"zz", {"c"}}})});
    expectEnd(read, false, ApplicationContext::Success);
    ASSERT_EQ(read.result.elements.size(), 3u);
    EXPECT_EQ(read.result.elements[0].caption, "Reel 1");
    EXPECT_EQ(read.result.elements[1].caption, "");
    EXPECT_EQ(read.result.elements[2].caption, "");
}

TEST_F(ContentReceiverOnTheWire, HighlightFailures)
{
    // A failing second pack keeps the first pack's posts.
    const Run secondFails = run<SubscriptionHighlightsReceiver>(
        source(Subscription::User), {highlightList(7), reels({{"h1", {"a"}}}), FakeAnswer::withStatus(500)});
    // The run fails, but the result keeps the post from the first pack.
    expectEnd(secondFails, true, ApplicationContext::EmptyResult);
    EXPECT_EQ(secondFails.requests.size(), 3u);
    ASSERT_EQ(secondFails.result.elements.size(), 1u);
    EXPECT_EQ(secondFails.result.elements[0].id, "a");
    EXPECT_EQ(library_.logged(2, kTag, "receiveNextHighlightsPack: can't receive next highlights pack for user "
                                       "'harbour_views', error = 500"),
              1);

    // An empty pack body adds nothing; the next pack is still asked for.
    const Run emptyPack = run<SubscriptionHighlightsReceiver>(
        source(Subscription::User), {highlightList(4), FakeAnswer::ok(""), reels({{"h4", {"d"}}})});
    // An empty pack body is not a failure; only the second pack adds a post.
    expectEnd(emptyPack, false, ApplicationContext::Success);
    EXPECT_EQ(emptyPack.requests.size(), 3u);
    ASSERT_EQ(emptyPack.result.elements.size(), 1u);

    const Run unreadableList =
        run<SubscriptionHighlightsReceiver>(source(Subscription::User), {FakeAnswer::ok(R"({"data":{}})")});
    expectEnd(unreadableList, true, ApplicationContext::EmptyResult);
    EXPECT_EQ(unreadableList.requests.size(), 1u);
    EXPECT_EQ(library_.logged(2, kTag, "can't parse highlights info for user 'harbour_views'"), 1);

    // Zero reels end with success and no pack request, logged at level 4.
    const Run none = run<SubscriptionHighlightsReceiver>(source(Subscription::User), {highlightList(0)});
    expectEnd(none, false, ApplicationContext::Success);
    EXPECT_EQ(library_.logged(4, kTag, "finish highlights receiving for user 'harbour_views' - don't have highlights"),
              1);

    // A hashtag has no highlights to fetch: no request, success.
    const Run hashtag = run<SubscriptionHighlightsReceiver>(source(Subscription::Tag, "sunset", ""), {highlightList(1)});
    expectEnd(hashtag, false, ApplicationContext::Success);
    EXPECT_TRUE(hashtag.requests.empty());
}

TEST_F(ContentReceiverOnTheWire, TaggedPostsPageByPage)
{
    // Three pages of 12, 12 and 6 posts make 30; the cursors c1 and c2 lead from each page to the
    // next.
    const Run read = run<SubscriptionTaggedPostsReceiver>(
        source(Subscription::User),
        {taggedPage(0, 12, next("c1")), taggedPage(12, 12, next("c2")), taggedPage(24, 6, kLastPage)});
    expectEnd(read, false, ApplicationContext::Success);
    ASSERT_EQ(read.requests.size(), 3u);
    // The first request has no after key.
    EXPECT_EQ(graphqlVariables(read.requests[0].url), R"({"id":"123","first":12})");
    EXPECT_EQ(variables(read.requests[1])["after"], "c1");
    EXPECT_EQ(variables(read.requests[2])["after"], "c2");
    ASSERT_EQ(read.result.elements.size(), 30u);
    // Posts keep page order, so the last one is p29.
    EXPECT_EQ(read.result.elements[29].id, "p29");
    for (const auto& post : read.result.elements)
        EXPECT_EQ(post.isTaggedPost, boost::optional<bool>(true));
    // The referer is checked on the request as it reached the wire.
    EXPECT_EQ(read.requests[0].header("Referer").value_or(""), "https://www.svc.test/harbour_views/tagged/");
}

TEST_F(ContentReceiverOnTheWire, TaggedPostsStops)
{
    // Per case: the answers, how many requests and posts to expect, the end, and the log level and
    // line. An empty page ends with success. Missing paging, an empty cursor or a repeated cursor
    // ends failed but keeps the posts already read. An answer without the tagged edge ends failed
    // with nothing.
    const struct {
        const char* name;
        std::vector<FakeAnswer> answers;
        std::size_t requests;
        std::size_t posts;
        bool failed;
        ApplicationContext::ErrorCode code;
        int level;
        const char* line;
    } cases[] = {
        {"empty second page", {taggedPage(0, 12, next("c1")), taggedPage(0, 0, kLastPage)}, 2, 12, false,
         ApplicationContext::Success, 4, "finish tagged posts receiving for user 'harbour_views' - don't have tagged posts"},
        {"no paging data", {taggedPage(0, 3, nullptr)}, 1, 3, true, ApplicationContext::EmptyResult, 3,
         "pageInfo is invalid. finish tagged posts receiving for user 'harbour_views'"},
        {"empty end cursor", {taggedPage(0, 3, next(""))}, 1, 3, true, ApplicationContext::EmptyResult, 3,
         "maxId is empty. finish tagged posts receiving for user 'harbour_views'"},
        {"repeated cursor", {taggedPage(0, 3, next("c1")), taggedPage(3, 3, next("c1"))}, 2, 6, true,
         ApplicationContext::EmptyResult, 3, "maxId repeats. finish tagged posts receiving for user 'harbour_views'"},
        {"not the tagged posts", {FakeAnswer::ok(R"({"data":{"user":{}}})")}, 1, 0, true,
         ApplicationContext::EmptyResult, 2, "can't parse tagged posts for user 'harbour_views' ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Run ended = run<SubscriptionTaggedPostsReceiver>(source(Subscription::User), c.answers);
        expectEnd(ended, c.failed, c.code);
        EXPECT_EQ(ended.requests.size(), c.requests);
        EXPECT_EQ(ended.result.elements.size(), c.posts);
        // Each stop is logged exactly once, at its own level.
        EXPECT_EQ(library_.logged(c.level, kTag, c.line), 1);
    }
}

TEST_F(ContentReceiverOnTheWire, TaggedCarouselAndOtherSources)
{
    // A carousel post whose two children share its shortcode.
    nlohmann::json carousel = {{"id", "p1"},
                               {"shortcode", "s1"},
                               {"__typename", "GraphSidecar"},
                               {"edge_sidecar_to_children",
                                {{"edges", {{{"node", {{"id", "k1"}, {"shortcode", "s1"}}}},
                                            {{"node", {{"id", "k2"}, {"shortcode", "s1"}}}}}}}}};
    // A single page whose paging says it is the last.
    const nlohmann::json page = {
        {"data",
         {{"user",
           {{"edge_user_to_photos_of_you", {{"page_info", kLastPage}, {"edges", {{{"node", carousel}}}}}}}}}}};
    const Run read = run<SubscriptionTaggedPostsReceiver>(source(Subscription::User), {FakeAnswer::ok(page.dump())});
    expectEnd(read, false, ApplicationContext::Success);
    ASSERT_EQ(read.result.elements.size(), 1u);
    const auto& post = read.result.elements[0];
    EXPECT_EQ(post.isTaggedPost, boost::optional<bool>(true));
    // Children stay under their parent rather than becoming elements of their own, and each is
    // marked as a tagged post like the parent.
    ASSERT_EQ(post.children.size(), 2u);
    for (const auto& child : post.children)
        EXPECT_EQ(child.isTaggedPost, boost::optional<bool>(true));

    // Tagged posts are read only for users; a tag or a location ends with success and sends no
    // request.
    for (const auto& other : {source(Subscription::Tag, "sunset", ""), source(Subscription::Location, "Quay", "77")}) {
        const Run none = run<SubscriptionTaggedPostsReceiver>(other, {taggedPage(0, 1, kLastPage)});
        expectEnd(none, false, ApplicationContext::Success);
        EXPECT_TRUE(none.requests.empty());
    }
}

TEST_F(ContentReceiverOnTheWire, CancelWhileAPageIsInFlight)
{
    FakeAnswer held = taggedPage(0, 12, next("c1"));
    // The first page is held until release, so the cancel lands while it is in flight.
    held.hold = "tagged";
    const auto controller = orvane::Controller::createImpl();
    const Run cancelled = run<SubscriptionTaggedPostsReceiver>(
        source(Subscription::User), {held, taggedPage(12, 12, kLastPage)}, controller, [&] {
            fake_.waitForRequests(1);
            controller->cancel();
            fake_.release("tagged");
        });
    // The run ends failed with Cancelled, sends no second request and keeps none of the first
    // page's 12 posts even though they arrived.
    expectEnd(cancelled, true, ApplicationContext::Cancelled);
    EXPECT_EQ(cancelled.requests.size(), 1u);
    EXPECT_TRUE(cancelled.result.elements.empty());
}
