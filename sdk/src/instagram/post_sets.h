#pragma once
// Carousel posts: a post and every member below it belong to a set.
#include "orvane/instagram/descriptions.h"

namespace orvane::instagram {

inline void markAsSet(InstagramElementDescription& post)
{
    post.inSet = true;
    for (auto& child : post.children)
        markAsSet(child);
}

} // namespace orvane::instagram
