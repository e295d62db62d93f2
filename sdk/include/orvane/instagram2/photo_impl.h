#pragma once
// PhotoImpl: the store's object for one medium of a source: its post
// record, database id, media and thumbnail paths (kept relative to the
// library's root folder), the thumbnail bytes until they are written or
// handed out, and the downloaded flag. It writes and reads the thumbnail
// file, tags a downloaded JPEG with EXIF text from the post and gives the
// file the post's time. PhotoHelper classifies a post record by media kind.
//
// The core and the source are held weakly: once the core is gone, paths come
// back in their stored form and folderPath() is empty.

#include "orvane/instagram/descriptions.h"
#include "orvane/instagram2/photo.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::instagram2 {

class NimbraCore;
class SubscriptionImpl;

struct PhotoHelper {
    // Each true only for its own kind: a record with two of the story,
    // highlights and tagged flags is none of them.
    static bool isPhoto(const orvane::instagram::InstagramElementDescription& element);
    static bool isVideo(const orvane::instagram::InstagramElementDescription& element);
    static bool isStory(const orvane::instagram::InstagramElementDescription& element);
    static bool isHighlights(const orvane::instagram::InstagramElementDescription& element);
    static bool isTaggedPost(const orvane::instagram::InstagramElementDescription& element);
    // The video URL for a video that has one, else the display URL.
    static std::string mediaUrl(const orvane::instagram::InstagramElementDescription& element);
};

class PhotoImpl : public Photo, public boost::enable_shared_from_this<PhotoImpl> {
public:
    using Bytes = std::vector<unsigned char>;

    // Absolute paths below the core's root folder are kept relative to it.
    // `thumbnail` is shared, not copied.
    static boost::shared_ptr<PhotoImpl> create(const boost::shared_ptr<NimbraCore>& core,
                                               const boost::shared_ptr<SubscriptionImpl>& source,
                                               orvane::instagram::InstagramElementDescription element,
                                               const boost::shared_ptr<Bytes>& thumbnail,
                                               const std::wstring& thumbnailPath, const std::wstring& filePath);

    void getThumbnail(boost::shared_ptr<Bytes>& out) const override;
    std::wstring fileName() const override;
    std::wstring thumbnailFileName() const override;
    std::string originUrl() const override;
    std::string titleUtf8() const override;
    std::wstring title() const override;
    bool isVideo() const override;
    bool inSet() const override;
    bool story() const override;
    bool highlights() const override;
    bool taggedPost() const override;
    bool isProfilePic() const override;
    const orvane::instagram::InstagramElementDescription& element() const override;
    std::int64_t timestamp() const override;
    std::string author() const override;
    std::string locationId() const override;
    std::string locationName() const override;

    void setDatabaseId(long long id);
    long long getDatabaseId() const;
    // The stored forms.
    std::wstring fileNameRelative() const;
    std::wstring thumbnailFileNameRelative() const;
    // The core's root folder; empty once the core is gone.
    std::wstring folderPath() const;
    boost::shared_ptr<SubscriptionImpl> getSubscription();
    boost::shared_ptr<const SubscriptionImpl> getSubscription() const;

    // Reads the thumbnail file into memory; a missing file changes nothing.
    void loadThumb() const;
    // Writes the thumbnail bytes to their file (replacing it whole) and then
    // drops them; false, keeping them, when there are none or the write
    // fails.
    bool saveThumb() const;
    void setDownloaded(bool downloaded) const;
    bool downloaded() const;
    // The media file's modification time becomes the post time (when > 0).
    void updateWriteTime();
    // Writes caption, owner, hashtags and post address into a JPEG's EXIF
    // text tags by way of a temporary file renamed over it; a video, or any
    // failure, leaves the file as it was.
    void updateExif();
    // The video URL for a video that has one, else the display URL.
    std::string mediaUrl() const;

protected:
    PhotoImpl(const boost::shared_ptr<NimbraCore>& core, const boost::shared_ptr<SubscriptionImpl>& source,
              orvane::instagram::InstagramElementDescription element, const boost::shared_ptr<Bytes>& thumbnail,
              const std::wstring& thumbnailPath, const std::wstring& filePath);

private:
    void logError(const std::string& text) const;

    boost::weak_ptr<NimbraCore> core_;
    boost::weak_ptr<SubscriptionImpl> source_;
    long long databaseId_ = -1;
    orvane::instagram::InstagramElementDescription element_;
    mutable boost::shared_ptr<Bytes> thumbnail_;
    mutable bool thumbnailCached_ = false;
    std::wstring thumbnailPath_;
    std::wstring filePath_;
    mutable bool downloaded_ = false;
};

} // namespace orvane::instagram2
