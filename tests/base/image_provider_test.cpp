/*
 * Tests Base::Qml::ImageProvider, a keyed pixmap cache that QML reads through requestPixmap, and
 * ProxyImageProvider, which forwards to it. Pixmaps go in through updatePixmap. A positive cache
 * limit makes the cache trim to that limit, dropping the least recently used entries, both on a
 * fixed schedule of stores and at setCacheLimit. Requests scale to the asked size using the aspect
 * mode given at construction, and they report the stored size. The helpers build solid pixmaps and
 * count which numbered identifiers are still held.
 */
#include "Base/Qml/ImageProvider.h"
#include "Base/Qml/ProxyImageProvider.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using Base::Qml::ImageProvider;

namespace {

QPixmap filled(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::red);
    return pixmap;
}

// Counts how many of the identifiers "0" to upTo-1 the cache still holds; each bool adds 0 or 1.
int cached(const ImageProvider& cache, int upTo)
{
    int count = 0;
    for (int i = 0; i < upTo; ++i)
        count += cache.containsPixmap(QString::number(i));
    return count;
}

} // namespace

TEST(QtBaseImageProvider, WithoutLimitKeepsEverything)
{
    ImageProvider cache(Qt::IgnoreAspectRatio);
    const QPixmap pixmap = filled(2, 2);
    for (int i = 0; i < 5000; ++i)
        cache.updatePixmap(QString::number(i), pixmap);
    EXPECT_EQ(cached(cache, 5000), 5000);
    EXPECT_EQ(cache.cacheLimit(), -1);
}

TEST(QtBaseImageProvider, TrimsToTheLimitEveryHalfLimitOfStores)
{
    ImageProvider cache(Qt::IgnoreAspectRatio);
    cache.setCacheLimit(10); // checks on the 6th, 12th, 18th … store
    const QPixmap pixmap = filled(2, 2);
    // Each pair is (stores so far, expected count). The count grows by one per store even past the
    // limit, reaching 11 after 11 stores. On the 12th store it drops to 10, then grows to 15 by
    // the 17th and drops to 10 again on the 18th.
    const std::pair<int, int> countAfterStore[] = {{5, 5}, {6, 6}, {11, 11}, {12, 10}, {17, 15}, {18, 10}, {20, 12}};
    int stored = 0;
    for (const auto& [stores, expected] : countAfterStore) {
        while (stored < stores)
            cache.updatePixmap(QString::number(stored++), pixmap);
        EXPECT_EQ(cached(cache, stored), expected) << "after " << stores << " stores";
    }
    // The oldest go first: after the 12th store, 0 and 1 were removed.
    EXPECT_FALSE(cache.containsPixmap("0"));
    EXPECT_FALSE(cache.containsPixmap("1"));
    EXPECT_TRUE(cache.containsPixmap("19"));
}

TEST(QtBaseImageProvider, RecentlyRequestedSurvivesTheTrim)
{
    ImageProvider cache(Qt::IgnoreAspectRatio);
    for (int i = 0; i < 4; ++i)
        cache.updatePixmap(QString::number(i), filled(2, 2));
    // Requesting "0" makes it the most recently used entry, so it outlives 1 and 2 although it was
    // stored first.
    cache.requestPixmap("0", nullptr, QSize());
    cache.setCacheLimit(2); // trims at once: 1 and 2 are the least recently used
    EXPECT_TRUE(cache.containsPixmap("0"));
    EXPECT_TRUE(cache.containsPixmap("3"));
    EXPECT_EQ(cached(cache, 4), 2);
}

TEST(QtBaseImageProvider, SmallAndNonPositiveLimits)
{
    ImageProvider cache(Qt::IgnoreAspectRatio);
    cache.setCacheLimit(1); // step 1: every second store trims
    // Trace: the second store trims two entries down to one, keeping "1"; the fourth store trims
    // again, keeping "3".
    for (int i = 0; i < 4; ++i)
        cache.updatePixmap(QString::number(i), filled(1, 1));
    EXPECT_EQ(cached(cache, 4), 1);
    EXPECT_TRUE(cache.containsPixmap("3"));

    cache.setCacheLimit(0); // unlimited again, and nothing trimmed
    for (int i = 4; i < 20; ++i)
        cache.updatePixmap(QString::number(i), filled(1, 1));
    cache.updateCache();
    // The one entry kept from before plus 16 new ones gives 17, so updateCache with limit 0
    // removes nothing.
    EXPECT_EQ(cached(cache, 20), 17);
}

TEST(QtBaseImageProvider, RequestScalesToPositiveSizesAndReportsStoredSize)
{
    ImageProvider stretch(Qt::IgnoreAspectRatio);
    stretch.updatePixmap("photo", filled(400, 300));
    QSize size;
    // Under IgnoreAspectRatio a positive requested size is returned as given, while size receives
    // the stored 400x300.
    EXPECT_EQ(stretch.requestPixmap("photo", &size, QSize(100, 100)).size(), QSize(100, 100));
    EXPECT_EQ(size, QSize(400, 300));
    // A zero or negative dimension means no scaling, so the stored size comes back.
    EXPECT_EQ(stretch.requestPixmap("photo", &size, QSize(0, 0)).size(), QSize(400, 300));
    EXPECT_EQ(stretch.requestPixmap("photo", nullptr, QSize(-1, 50)).size(), QSize(400, 300));

    ImageProvider keep(Qt::KeepAspectRatio);
    keep.updatePixmap("photo", filled(400, 300));
    // KeepAspectRatio fits 400x300 into 100x100 with the width as the bound: 300*100/400 = 75,
    // giving 100x75.
    EXPECT_EQ(keep.requestPixmap("photo", nullptr, QSize(100, 100)).size(), QSize(100, 75));

    EXPECT_TRUE(stretch.requestPixmap("missing", &size, QSize(10, 10)).isNull());
    // A missing identifier gives a null pixmap and overwrites the reported size with 0x0.
    EXPECT_EQ(size, QSize(0, 0));
}

TEST(QtBaseImageProvider, NullPixmapLetsGoOfTheIdentifier)
{
    ImageProvider cache(Qt::IgnoreAspectRatio);
    cache.updatePixmap("old", filled(4, 4));
    // A null pixmap removes the entry rather than storing it, so the later request also resets
    // size from 9x9 to 0x0.
    cache.updatePixmap("old", QPixmap()); // the view model replaced the image
    EXPECT_FALSE(cache.containsPixmap("old"));
    QSize size(9, 9);
    EXPECT_TRUE(cache.requestPixmap("old", &size, QSize()).isNull());
    EXPECT_EQ(size, QSize(0, 0));

    cache.updatePixmap("gone", filled(4, 4));
    cache.removePixmap("gone");
    EXPECT_FALSE(cache.containsPixmap("gone"));
}

TEST(QtBaseImageProvider, ProxyForwardsWithoutOwning)
{
    auto cache = std::make_shared<ImageProvider>(Qt::IgnoreAspectRatio);
    cache->updatePixmap("a", filled(8, 6));
    {
        // The proxy gets a raw pointer. Ownership stays with the shared pointer, so destroying the
        // proxy leaves the cache in use.
        auto proxy = std::make_unique<Base::Qml::ProxyImageProvider>(cache.get());
        EXPECT_EQ(proxy->imageType(), QQuickImageProvider::Pixmap);
        QSize size;
        EXPECT_EQ(proxy->requestPixmap("a", &size, QSize(4, 3)).size(), QSize(4, 3));
        EXPECT_EQ(size, QSize(8, 6));
    }
    EXPECT_TRUE(cache->containsPixmap("a")) << "the engine's proxy is gone, the cache stays";
}

TEST(QtBaseImageProvider, RequestsFromAnotherThreadWhileStoring)
{
    // QML asks from its own threads while the view model stores; requests
    // read a QImage-backed copy, so only the maps are shared.
    ImageProvider cache(Qt::IgnoreAspectRatio);
    cache.setCacheLimit(50);
    const QPixmap pixmap = filled(4, 4);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done)
            for (int i = 0; i < 100; i += 7)
                cache.requestPixmap(QString::number(i), nullptr, QSize());
    });
    for (int i = 0; i < 2000; ++i)
        cache.updatePixmap(QString::number(i % 100), pixmap);
    done = true;
    reader.join();
    // Identifiers cycle over 0-99 with a limit of 50. The bound 75 allows the limit plus up to
    // half a limit of stores made since the last trim.
    EXPECT_LE(cached(cache, 100), 75);
}
