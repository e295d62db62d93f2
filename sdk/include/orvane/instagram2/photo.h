#pragma once
// Photo: one medium of the photo library as the application sees it (a
// post's picture or video, a story, a highlight item, a tagged post or a
// profile picture), read-only. The store's object is PhotoImpl.

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::instagram {
struct InstagramElementDescription;
}

namespace orvane::instagram2 {

class Photo {
public:
    virtual ~Photo() = default;
    // The thumbnail's bytes (read from its file when not in memory), handed
    // over: the photo keeps none afterwards. Empty when there is no file.
    virtual void getThumbnail(boost::shared_ptr<std::vector<unsigned char>>& out) const = 0;
    // Absolute paths of the media file and of its thumbnail.
    virtual std::wstring fileName() const = 0;
    virtual std::wstring thumbnailFileName() const = 0;
    // The post's page address.
    virtual std::string originUrl() const = 0;
    // The caption, UTF-8 and wide.
    virtual std::string titleUtf8() const = 0;
    virtual std::wstring title() const;
    virtual bool isVideo() const = 0;
    virtual bool inSet() const = 0;
    virtual bool story() const = 0;
    virtual bool highlights() const = 0;
    virtual bool taggedPost() const = 0;
    virtual bool isProfilePic() const = 0;
    virtual const orvane::instagram::InstagramElementDescription& element() const = 0;
    // Taken-at time in Unix seconds, 0 when unknown.
    virtual std::int64_t timestamp() const = 0;
    virtual std::string author() const = 0;
    // Empty when the post has no place.
    virtual std::string locationId() const = 0;
    virtual std::string locationName() const = 0;
};

} // namespace orvane::instagram2
