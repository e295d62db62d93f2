#pragma once
// Which posts of a source an import takes. Times are seconds since 1970 UTC,
// both bounds inclusive; a negative bound is open.

#include <cstdint>

namespace orvane::instagram2 {

struct SubscriptionFilter {
    std::int64_t fromDateTime = -1;
    std::int64_t toDateTime = -1;
    bool downloadPhotos = true;
    bool downloadVideos = true;
    bool downloadStories = true;
    bool downloadHighlights = true;
    bool downloadTaggedPosts = false;
};

} // namespace orvane::instagram2
