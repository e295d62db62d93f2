#pragma once
// Subscription: one source of the photo library (a user's posts, a hashtag,
// a location, a user's saved posts) as the application sees it, read-only
// but for its overflow behaviour and attributes. The store's object is
// SubscriptionImpl.

#include "orvane/instagram2/subscription_filter.h"

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <string>

namespace orvane::instagram2 {

class Photo;

class Subscription {
public:
    // Stored in the library database as numbers.
    enum Type : std::int32_t { Unresolved = 0, User = 1, Tag = 2, Location = 3, Saved = 4 };
    // For a Tag or Location source above 999 media: 0 stops it, 1 stops it
    // after 199 posts of one update, any other value never.
    enum OverflowBehavior : std::int32_t { StopAtOverflow = 0, StopAfterUpdateLimit = 1 };

    virtual ~Subscription() = default;
    // The name without prefix: user name, hashtag, location id, or the user
    // whose saved posts are followed.
    virtual std::string title() const = 0;
    // The service's id of the user or location.
    virtual std::string id() const = 0;
    // "#tag", "loc:id", "saved:user" or the title.
    virtual std::string identifier() const = 0;
    virtual std::string displayName() const = 0;
    virtual Type type() const = 0;
    virtual bool getFinished() const = 0;
    virtual bool isPrivate() const = 0;
    // The source's page on the service.
    virtual std::string originUrl() const = 0;
    virtual OverflowBehavior overflowBehavior() const = 0;
    virtual void setOverflowBehavior(OverflowBehavior behavior) = 0;
    // Downloaded media, profile picture included.
    virtual std::uint64_t totalMediaCount() const = 0;
    // Downloaded media by kind, profile picture not counted.
    virtual std::uint64_t photosCount() const = 0;
    virtual std::uint64_t videosCount() const = 0;
    virtual std::uint64_t storiesCount() const = 0;
    virtual std::uint64_t highlightsCount() const = 0;
    virtual std::uint64_t taggedPostsCount() const = 0;
    // Throws std::out_of_range outside 0 .. totalMediaCount() - 1.
    virtual boost::shared_ptr<Photo> getPhotoAt(int index) = 0;
    virtual boost::shared_ptr<Photo> profilePic() const = 0;
    virtual SubscriptionFilter filter() const = 0;
    // Stores a changed value (an absent attribute reads as "").
    virtual void attribute(const std::string& key, const std::string& value) = 0;
    virtual std::string attribute(const std::string& key) const = 0;
    virtual std::chrono::system_clock::time_point lastUpdateTime() const = 0;
    virtual std::chrono::system_clock::time_point dateAdded() const = 0;
    // The raw query the user typed.
    virtual std::string query() const = 0;
    virtual bool initialized() const = 0;
    // The source's download folder; empty once the library is gone.
    virtual std::wstring downloadsFolderPath() const = 0;
};

} // namespace orvane::instagram2
