// SubscriptionFilter comparison and SubscriptionFilterHelper.
#include "orvane/instagram2/subscription_filter.h"

namespace orvane::instagram2 {

namespace {

// The five kinds, in the filter's order.
struct Kinds {
    // The fields are listed in the same order that kindsOf fills them, because aggregate
    // initialization depends on that order.
    bool photos, videos, stories, highlights, tagged;
};

Kinds kindsOf(const SubscriptionFilter& f)
{
    return {f.downloadPhotos, f.downloadVideos, f.downloadStories, f.downloadHighlights, f.downloadTaggedPosts};
}

// The flags are summed as integers. Only videos on gives on == 1 and kinds.videos, so true. Videos
// and photos on gives 2, so false, and no flag on gives false.
bool onlyKind(const SubscriptionFilter& filter, bool Kinds::*kind)
{
    const Kinds kinds = kindsOf(filter);
    const int on = kinds.photos + kinds.videos + kinds.stories + kinds.highlights + kinds.tagged;
    return on == 1 && kinds.*kind;
}

} // namespace

// Any two negative values count as equal, for example -1 and -100, while 0 and -1 differ.
bool isEqualDates(std::int64_t a, std::int64_t b)
{
    return a == b || (a < 0 && b < 0);
}

// Only the two dates, compared with isEqualDates, and the five download flags decide equality
// here.
bool operator==(const SubscriptionFilter& a, const SubscriptionFilter& b)
{
    return isEqualDates(a.toDateTime, b.toDateTime) && isEqualDates(a.fromDateTime, b.fromDateTime) &&
           a.downloadPhotos == b.downloadPhotos && a.downloadVideos == b.downloadVideos &&
           a.downloadStories == b.downloadStories && a.downloadHighlights == b.downloadHighlights &&
           a.downloadTaggedPosts == b.downloadTaggedPosts;
}

bool operator!=(const SubscriptionFilter& a, const SubscriptionFilter& b)
{
    return !(a == b);
}

bool SubscriptionFilterHelper::downloadOnlyVideos(const SubscriptionFilter& filter)
{
    return onlyKind(filter, &Kinds::videos);
}

bool SubscriptionFilterHelper::downloadOnlyStories(const SubscriptionFilter& filter)
{
    return onlyKind(filter, &Kinds::stories);
}

bool SubscriptionFilterHelper::downloadOnlyHighlights(const SubscriptionFilter& filter)
{
    return onlyKind(filter, &Kinds::highlights);
}

bool SubscriptionFilterHelper::downloadOnlyTaggedPosts(const SubscriptionFilter& filter)
{
    return onlyKind(filter, &Kinds::tagged);
}

} // namespace orvane::instagram2
