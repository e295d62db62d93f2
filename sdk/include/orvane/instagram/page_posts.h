#pragma once
// What one page of an answer may hand out as posts. The service lists 12 to
// 50 items a page; a hostile answer lists a million empty ones. An item
// that names no post is skipped before a record is kept for it, and a page
// yields at most kMaxPostsPerPage posts, the first ones of its list.

#include "orvane/instagram/descriptions.h"

#include <cstddef>

namespace orvane::instagram {

constexpr std::size_t kMaxPostsPerPage = 1000;

// A post has an id or a media address (its display or video address).
inline bool isPost(const InstagramElementDescription& post)
{
    return !post.id.empty() || !post.displayUrl.empty() || !post.videoUrl.empty();
}

} // namespace orvane::instagram
