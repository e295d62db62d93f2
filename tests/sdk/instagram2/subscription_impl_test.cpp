// One source: names and addresses, media and counters, seen ids, the wait
// for downloads. The database writes are in library_core_test.cpp.
#include "orvane/instagram2/photo_impl.h"
#include "orvane/instagram2/subscription_impl.h"

#include "support/test_service_hosts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace orvane::instagram2;
using orvane::instagram::InstagramElementDescription;

namespace {

// Builds a source with no owner, setting only the fields that the identifier, display name and
// origin address depend on; by default the query is empty and the source is not initialized.
SubscriptionImplPtr sourceOf(Subscription::Type type, const std::string& title, const std::string& query = {},
                             bool initialized = false)
{
    const SubscriptionImplPtr source = SubscriptionImpl::create(nullptr);
    source->setType(type);
    source->setTitle(title);
    source->setQuery(query);
    source->setInitialized(initialized);
    return source;
}

// Builds a medium for a post with the given id, with the thumbnail path "t/" plus id and the file
// path "f/" plus id. Each byte of the id is widened to one wide character, so only ASCII ids give
// readable paths.
boost::shared_ptr<PhotoImpl> medium(const std::string& id, bool downloaded,
                                    void (*mark)(InstagramElementDescription&) = nullptr)
{
    InstagramElementDescription post;
    post.id = id;
    // The flags are set before the photo is created, so they are part of the description the photo
    // is built from.
    if (mark)
        mark(post);
    const auto photo = PhotoImpl::create(nullptr, nullptr, post, nullptr, L"t/" + std::wstring(id.begin(), id.end()),
                                         L"f/" + std::wstring(id.begin(), id.end()));
    // The downloaded flag decides whether addPhoto counts the medium. The medium is recorded as
    // seen either way.
    photo->setDownloaded(downloaded);
    return photo;
}

} // namespace

TEST(Source, IdentifierAndDisplayNameFollowTypeQueryAndInitialisation)
{
    // The prefix follows the type: Tag adds "#", Location adds "loc:", Saved adds "saved:" and
    // User adds nothing. An Unresolved source has an empty identifier and shows its query, or
    // "Untitle" when the query is empty. A query on a User source changes neither value.
    const struct {
        SubscriptionImplPtr source;
        std::string identifier;
        std::string displayName;
    } cases[] = {
        {sourceOf(Subscription::Tag, "sunset"), "#sunset", "#sunset"},
        {sourceOf(Subscription::Location, "123", "", true), "loc:123", "123"},
        {sourceOf(Subscription::Saved, "alice", "", true), "saved:alice", "alice"},
        {sourceOf(Subscription::User, "jane", "", true), "jane", "jane"},
        {sourceOf(Subscription::Unresolved, ""), "", "Untitle"},
        {sourceOf(Subscription::Unresolved, "", "https://www.svc.test/jane/"), "", "https://www.svc.test/jane/"},
        {sourceOf(Subscription::User, "jane", "typed", true), "jane", "jane"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.source->identifier(), c.identifier);
        EXPECT_EQ(c.source->displayName(), c.displayName);
    }
    // An explicit display name replaces the title as the displayed text.
    const SubscriptionImplPtr named = sourceOf(Subscription::User, "jane", "", true);
    named->setDisplayName("Jane Doe");
    EXPECT_EQ(named->displayName(), "Jane Doe");
}

TEST(Source, OriginUrlIsTheSourcesPageOnTheConfiguredService)
{
    // The expected root below is the host that this call sets up.
    framory::test::useTestServiceHosts();
    const std::string root = "https://www.svc.test/";
    // The query's prefix picks the page. Location and saved names are percent-encoded, and "/"
    // becomes %2F, so "a/../b" stays one path segment. A full address is returned unchanged. An
    // empty query gives the root followed by a second "/".
    const struct {
        std::string query;
        std::string url;
    } cases[] = {
        {"#sunset", root + "explore/tags/sunset/"},
        {"loc:12 34", root + "explore/locations/12%2034/"},
        {"saved:alice", root + "alice/saved/"},
        {"saved:a/../b", root + "a%2F..%2Fb/saved/"},
        {"https://www.svc.test/p/x/", "https://www.svc.test/p/x/"},
        {"jane", root + "jane/"},
        {"", root + "/"},
    };
    // Every source here is Unresolved with an empty title, so the address depends on the query
    // alone.
    for (const auto& c : cases)
        EXPECT_EQ(sourceOf(Subscription::Unresolved, "", c.query)->originUrl(), c.url) << c.query;
}

TEST(Source, DownloadedMediaRaiseOneCounterEachAndPendingOnesWait)
{
    // There are six downloaded media, each with one kind flag, and one pending medium.
    const SubscriptionImplPtr source = sourceOf(Subscription::User, "jane", "", true);
    source->addPhoto(medium("1", true));
    source->addPhoto(medium("2", true, [](auto& p) { p.isVideo = true; }));
    // This medium is both a story and a video but counts only as a story. Id 2 alone accounts for
    // videosCount being 1.
    source->addPhoto(medium("3", true, [](auto& p) { p.isStory = true; p.isVideo = true; }));
    source->addPhoto(medium("4", true, [](auto& p) { p.isHighlight = true; }));
    source->addPhoto(medium("5", true, [](auto& p) { p.isTaggedPost = true; }));
    source->addPhoto(medium("6", true, [](auto& p) { p.isProfilePic = true; }));
    source->addPhoto(medium("7", false));
    // The total is 6: one for each of the five counters plus the profile picture. The pending "7"
    // is not counted.
    EXPECT_EQ(source->totalMediaCount(), 6u) << "the profile picture counts in the total";
    EXPECT_EQ(source->photosCount(), 1u);
    EXPECT_EQ(source->videosCount(), 1u);
    EXPECT_EQ(source->storiesCount(), 1u);
    EXPECT_EQ(source->highlightsCount(), 1u);
    EXPECT_EQ(source->taggedPostsCount(), 1u);
    ASSERT_TRUE(source->profilePic());
    EXPECT_EQ(source->profilePic()->element().id, "6");
    EXPECT_TRUE(source->exist("7")) << "pending media are seen";

    // The pending one arrives.
    source->addPhoto(medium("7", true));
    // The same id added again as downloaded is now counted. photosCount goes from 1 to 2, and the
    // medium sits at index 6, after the six counted earlier.
    EXPECT_EQ(source->photosCount(), 2u);
    EXPECT_EQ(source->getPhotoAt(6)->element().id, "7");

    // Both -1 and the total (now 7) are past the last index, for both accessors.
    EXPECT_THROW(source->getPhotoAt(-1), std::out_of_range);
    EXPECT_THROW(source->getPhotoAt(static_cast<int>(source->totalMediaCount())), std::out_of_range);
    EXPECT_THROW(source->getPhotoImplAt(7), std::out_of_range);
}

TEST(Source, SeenIdsWithANumberSignAreSeenWithoutItToo)
{
    const SubscriptionImplPtr source = sourceOf(Subscription::Tag, "x");
    // The id is matched both as written and with the "#" removed, as "1234". The part before the
    // "#" alone does not match.
    source->addPhotoId("12#34");
    EXPECT_TRUE(source->exist("12#34"));
    EXPECT_TRUE(source->exist("1234"));
    EXPECT_FALSE(source->exist("12"));
}

TEST(Source, TheWaitForDownloadsEndsWhenTheyAreDoneOrTheJobIsCancelled)
{
    SubscriptionImplPtr source = sourceOf(Subscription::User, "jane");
    // One enqueue and one completion leave nothing pending, so the wait returns true at once even
    // without a controller.
    source->enqueueDownloadPhoto();
    source->onDownloadPhoto();
    EXPECT_TRUE(source->waitForDownloadingComplete(nullptr)) << "nothing pending";

    // One download is pending again. A cancelled controller makes the wait return false instead of
    // blocking.
    source->enqueueDownloadPhoto();
    const auto controller = orvane::Controller::createImpl();
    controller->cancel();
    EXPECT_FALSE(source->waitForDownloadingComplete(controller)) << "a cancelled job stops waiting";

    // The flag shows only that the thread has started, not that it is already inside the wait. The
    // result is true either way, because the completion leaves nothing pending.
    std::atomic<bool> waiting{false};
    bool result = false;
    std::thread waiter([&] {
        waiting = true;
        result = source->waitForDownloadingComplete(nullptr);
    });
    while (!waiting)
        std::this_thread::yield();
    source->onDownloadPhoto();
    waiter.join();
    EXPECT_TRUE(result);
}

// Resume points in a set: one strict order over any texts, numbers by value.
TEST(Source, ResumePointsOrderNumbersByValueAndKeepEveryText)
{
    std::set<SubscriptionImpl::Interval> intervals;
    // Both zeros are filler. Only lastId takes part in the order.
    for (const char* id : {"abc", "10", "9", "", "1a", "010", "100", "18446744073709551616", "9"})
        intervals.insert({id, 0, 0});
    std::vector<std::string> order;
    for (const auto& interval : intervals)
        order.push_back(interval.lastId);
    // An empty id comes first and numbers sort by value. "010" and "10" have the same value, yet
    // both are kept, "010" first. A number past the 64-bit range still sorts after 100. Texts that
    // are not numbers come last, in text order, and the duplicate "9" appears once.
    EXPECT_EQ(order, (std::vector<std::string>{"", "9", "010", "10", "100", "18446744073709551616", "1a", "abc"}));
}
