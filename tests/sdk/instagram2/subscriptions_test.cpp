// The registry of sources: which entry is "the same source", creation under
// concurrency, snapshots.
#include "orvane/instagram2/subscriptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace orvane::instagram2;

namespace {

// Only the upper time bound is set; every other field keeps its default.
SubscriptionFilter withTo(std::int64_t to)
{
    SubscriptionFilter filter;
    filter.toDateTime = to;
    return filter;
}

SubscriptionFilter withoutVideos()
{
    SubscriptionFilter filter;
    filter.downloadVideos = false;
    return filter;
}

} // namespace

TEST(Subscriptions, NamesMatchIgnoringCaseWithTheSameTypeAndAnEqualFilter)
{
    // The registry has no owner.
    Subscriptions registry(nullptr);
    const SubscriptionImplPtr nature = registry.createIfNotExist("Nature", Subscription::Tag, withTo(-1));
    // A temporary entry is Unresolved, has an empty title and is looked up by its query.
    const SubscriptionImplPtr untitled = registry.createTempIfNotExist("https://www.svc.test/x/", {});

    // The bounds -1 and -3 count as equal filters. A different type, or a filter that differs in
    // downloadVideos, finds nothing. An empty name does not find the temporary entry, even though
    // its title is empty.
    EXPECT_EQ(registry.search("nature", Subscription::Tag, withTo(-3)), nature) << "negative bounds are equal";
    EXPECT_EQ(registry.search("nature", Subscription::User, {}), nullptr);
    EXPECT_EQ(registry.search("", Subscription::Unresolved, {}), nullptr) << "an empty name matches nothing";
    EXPECT_EQ(registry.search("nature", Subscription::Tag, withoutVideos()), nullptr);

    // A differing filter creates a second entry. The default filter finds the entry made with
    // bound -1, and queries are compared without regard to case.
    const SubscriptionImplPtr second = registry.createIfNotExist("nature", Subscription::Tag, withoutVideos());
    EXPECT_NE(second, nature) << "another filter is another source";
    EXPECT_EQ(registry.createIfNotExist("NATURE", Subscription::Tag, {}), nature);
    EXPECT_EQ(registry.createTempIfNotExist("HTTPS://WWW.SVC.TEST/X/", {}), untitled);
    EXPECT_EQ(untitled->type(), Subscription::Unresolved);
    EXPECT_EQ(untitled->title(), "");
    // The list is in creation order.
    EXPECT_EQ(registry.subscriptions(), (Subscriptions::List{nature, untitled, second}));
}

TEST(Subscriptions, AGivenSourceIsFoundByTitleAndTypeOrElseByItsRawQuery)
{
    Subscriptions registry(nullptr);
    const SubscriptionImplPtr jane = registry.createIfNotExist("jane", Subscription::User, {});
    const SubscriptionImplPtr pending = registry.createTempIfNotExist("q", {});

    // The title and type are matched without regard to case. Once the title is empty, the query is
    // compared with the temporary entries instead. A null pointer finds nothing.
    const SubscriptionImplPtr outsider = SubscriptionImpl::create(nullptr);
    outsider->setTitle("JANE");
    outsider->setType(Subscription::User);
    EXPECT_EQ(registry.search(outsider), jane);
    outsider->setType(Subscription::Tag);
    EXPECT_EQ(registry.search(outsider), nullptr);
    outsider->setTitle("");
    outsider->setQuery("Q");
    EXPECT_EQ(registry.search(outsider), pending) << "an empty title is found through the raw query";
    EXPECT_EQ(registry.search(boost::shared_ptr<Subscription>()), nullptr);
}

TEST(Subscriptions, RemoveTakesOnlyTheRegistrysEntryAndKeepsTheOrder)
{
    Subscriptions registry(nullptr);
    const auto a = registry.createIfNotExist("a", Subscription::User, {});
    const auto b = registry.createIfNotExist("b", Subscription::User, {});
    const auto c = registry.createTempIfNotExist("c", {});

    // A source the registry does not hold is not removed, and the list keeps all three entries.
    const SubscriptionImplPtr stranger = SubscriptionImpl::create(nullptr);
    stranger->setTitle("z");
    EXPECT_FALSE(registry.remove(stranger));
    EXPECT_EQ(registry.subscriptions().size(), 3u);
    EXPECT_TRUE(registry.remove(b));
    EXPECT_EQ(registry.subscriptions(), (Subscriptions::List{a, c}));
    EXPECT_TRUE(registry.remove(c));
    EXPECT_EQ(registry.subscriptions(), (Subscriptions::List{a}));
}

TEST(Subscriptions, ConcurrentCreationMakesOneSourceAndSnapshotsStayValid)
{
    Subscriptions registry(nullptr);
    // Eight threads create the same name at once. Every one of them gets the same pointer, and the
    // registry holds one entry.
    std::vector<SubscriptionImplPtr> made(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { made[i] = registry.createIfNotExist("same", Subscription::User, {}); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& source : made)
        EXPECT_EQ(source, made[0]);
    EXPECT_EQ(registry.subscriptions().size(), 1u);

    // One thread appends while another walks snapshots (ASan finds a walk
    // over a reallocated list).
    std::atomic<bool> done{false};
    // The writer adds 2000 entries while the main thread walks snapshot after snapshot. The final
    // count of 2001 is those 2000 plus "same".
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            registry.createIfNotExist("s" + std::to_string(i), Subscription::User, {});
        done = true;
    });
    std::size_t seen = 0;
    while (!done)
        for (const SubscriptionImplPtr& source : registry.subscriptions())
            seen += source->title().size();
    writer.join();
    EXPECT_GT(seen, 0u);
    EXPECT_EQ(registry.subscriptions().size(), 2001u);
}
