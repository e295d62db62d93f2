#pragma once
// What the source page job reads of a user's page: the source object found
// in the page's script data and copied out once, then read (benchmarks that
// link orvane_instagram2).

#include "orvane/instagram/page_extractors.h"
#include "orvane/instagram2/page_reader.h"
#include "orvane/instagram2/subscription.h"

#include <string>
#include <vector>

namespace framory::bench {

struct UserPageRead {
    bool read = false;
    std::size_t posts = 0;
    std::string id;
};

inline UserPageRead readUserPage(const std::string& page)
{
    using namespace orvane::instagram;
    const std::string object(objectBehindKeyIn(windowSharedDataIn(page), "user"));
    std::vector<InstagramElementDescription> posts;
    orvane::instagram2::PageInfo paging;
    orvane::instagram2::SubscripriptionInfo info;
    info.type = orvane::instagram2::Subscription::User;
    const bool read = orvane::instagram2::parse_json_response2(object, posts, paging, info);
    return {read, posts.size(), info.id};
}

} // namespace framory::bench
