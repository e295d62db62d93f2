#pragma once
// What the fetch jobs learn about a source and about the paging state of the
// last page read, handed to the parse process.

#include <boost/optional.hpp>

#include <cstdint>
#include <string>

namespace orvane::instagram2 {

struct SubscripriptionInfo {
    // User name, hashtag without "#", a location's numeric id, or the user
    // whose saved posts are read.
    std::string name;
    // The service's id of the user or location; a hashtag's name as its page
    // gives it.
    std::string id;
    std::string displayName;
    std::string fullName;
    std::string profilePicUrl;
    std::string slug;
    // Subscription::Type: 1 user, 2 hashtag, 3 location, 4 saved; 0 none.
    std::int32_t type = 0;
    boost::optional<bool> isPrivate;
    boost::optional<bool> followedByViewer;
    boost::optional<std::uint64_t> mediaCount;
    boost::optional<bool> privateAccessDenied;
};

struct PageInfo {
    bool hasPreviousPage = false;
    bool hasNextPage = false;
    std::string startCursor;
    std::string endCursor;
    bool hasPageInfo = false;
    bool statusOk = true;
    std::string message;
};

} // namespace orvane::instagram2
