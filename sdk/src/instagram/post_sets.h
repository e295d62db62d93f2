#pragma once
// What both post readers do once a post's members are read: its page
// address, the addresses that stand in for missing ones, and the set marks
// of a carousel post and all its members.
#include "orvane/instagram/descriptions.h"
#include "orvane/instagram/service_hosts.h"

namespace orvane::instagram {

inline void markAsSet(InstagramElementDescription& post)
{
    post.inSet = true;
    for (auto& child : post.children)
        markAsSet(child);
}

// thumbnailFromDisplay: an empty thumbnail address takes the display address.
inline void completePost(InstagramElementDescription& post, bool thumbnailFromDisplay)
{
    if (!post.shortcode.empty())
        post.permalink = ServiceHosts::current().permalink(post.shortcode);
    // A video without a picture shows its own address.
    if (!post.videoUrl.empty() && post.displayUrl.empty())
        post.displayUrl = post.videoUrl;
    if (thumbnailFromDisplay && post.thumbnailUrl.empty())
        post.thumbnailUrl = post.displayUrl;
    if (!post.children.empty())
        markAsSet(post);
}

} // namespace orvane::instagram
