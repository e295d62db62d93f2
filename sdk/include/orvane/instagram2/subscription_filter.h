#pragma once
// SubscriptionFilter: what an import of a source downloads (a time window
// and five media kinds), and SubscriptionFilterHelper, its predicates.
//
//     SubscriptionFilter onlyPhotos;
//     onlyPhotos.downloadVideos = onlyPhotos.downloadStories = onlyPhotos.downloadHighlights = false;

#include <cstdint>

namespace orvane::instagram2 {

struct SubscriptionFilter {
    // In the units of a post's creation time; negative: no bound.
    std::int64_t fromDateTime = -1;
    std::int64_t toDateTime = -1;
    bool downloadPhotos = true;
    bool downloadVideos = true;
    bool downloadStories = true;
    bool downloadHighlights = true;
    bool downloadTaggedPosts = false;
};

// Equal bounds, or both unbounded (negative).
bool isEqualDates(std::int64_t a, std::int64_t b);
bool operator==(const SubscriptionFilter& a, const SubscriptionFilter& b);
bool operator!=(const SubscriptionFilter& a, const SubscriptionFilter& b);

// True when exactly the named kind is switched on.
struct SubscriptionFilterHelper {
    static bool downloadOnlyVideos(const SubscriptionFilter& filter);
    static bool downloadOnlyStories(const SubscriptionFilter& filter);
    static bool downloadOnlyHighlights(const SubscriptionFilter& filter);
    static bool downloadOnlyTaggedPosts(const SubscriptionFilter& filter);
};

} // namespace orvane::instagram2
