// PhotoImpl and PhotoHelper: one medium of a library source.
#include "orvane/instagram2/photo_impl.h"

#include "orvane/atomic_file.h"
#include "orvane/encoding.h"
#include "orvane/file_utils.h"
#include "orvane/image/exif_edit.h"
#include "orvane/image/jpeg_rewrite.h"
#include "orvane/instagram/caption_tags.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/storage_layout.h"
#include "orvane/instagram2/subscription_impl.h"
#include "orvane/log.h"

#include "files/path_text.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <cstdio>

namespace orvane::instagram2 {

namespace {

using orvane::instagram::InstagramElementDescription;

// An absent optional counts as false, so a description that never set a flag is treated as lacking
// it.
bool flag(const boost::optional<bool>& value)
{
    return value.value_or(false);
}

// Size of the stack buffer that loadThumb reads the thumbnail file through.
constexpr std::size_t kThumbnailChunk = 1024;

} // namespace

std::wstring Photo::title() const
{
    return utf8_to_utf16(titleUtf8());
}

// If isStory and isHighlight are both set, this and every other classifier below return false, so
// such an element matches none of them.
bool PhotoHelper::isPhoto(const InstagramElementDescription& e)
{
    return !flag(e.isVideo) && !flag(e.isStory) && !flag(e.isHighlight) && !flag(e.isTaggedPost);
}

bool PhotoHelper::isVideo(const InstagramElementDescription& e)
{
    return flag(e.isVideo) && !flag(e.isStory) && !flag(e.isHighlight) && !flag(e.isTaggedPost);
}

// The video flag is ignored here, so a story video counts as a story, not a video.
bool PhotoHelper::isStory(const InstagramElementDescription& e)
{
    return flag(e.isStory) && !flag(e.isHighlight) && !flag(e.isTaggedPost);
}

bool PhotoHelper::isHighlights(const InstagramElementDescription& e)
{
    return flag(e.isHighlight) && !flag(e.isStory) && !flag(e.isTaggedPost);
}

bool PhotoHelper::isTaggedPost(const InstagramElementDescription& e)
{
    return flag(e.isTaggedPost) && !flag(e.isStory) && !flag(e.isHighlight);
}

// Made only forwards every argument to the PhotoImpl constructor, so that boost::make_shared can
// build the object in a single allocation.
boost::shared_ptr<PhotoImpl> PhotoImpl::create(const boost::shared_ptr<NimbraCore>& core,
                                               const boost::shared_ptr<SubscriptionImpl>& source,
                                               InstagramElementDescription element,
                                               const boost::shared_ptr<Bytes>& thumbnail,
                                               const std::wstring& thumbnailPath, const std::wstring& filePath)
{
    struct Made : PhotoImpl {
        Made(const boost::shared_ptr<NimbraCore>& core, const boost::shared_ptr<SubscriptionImpl>& source,
             InstagramElementDescription&& element, const boost::shared_ptr<Bytes>& thumbnail,
             const std::wstring& thumbnailPath, const std::wstring& filePath)
            : PhotoImpl(core, source, std::move(element), thumbnail, thumbnailPath, filePath)
        {
        }
    };
    return boost::make_shared<Made>(core, source, std::move(element), thumbnail, thumbnailPath, filePath);
}

// The thumbnail counts as cached only when the buffer is non-null and non-empty. Paths are kept in
// stored form: a rooted path becomes relative to the core's folder, and a relative one is kept as
// given.
PhotoImpl::PhotoImpl(const boost::shared_ptr<NimbraCore>& core, const boost::shared_ptr<SubscriptionImpl>& source,
                     InstagramElementDescription element, const boost::shared_ptr<Bytes>& thumbnail,
                     const std::wstring& thumbnailPath, const std::wstring& filePath)
    : core_(core),
      source_(source),
      element_(std::move(element)),
      thumbnail_(thumbnail),
      thumbnailCached_(thumbnail && !thumbnail->empty()),
      thumbnailPath_(denormalizePath(core.get(), thumbnailPath)),
      filePath_(denormalizePath(core.get(), filePath))
{
}

// Hands the bytes over and drops its own reference, so the next call reads the file again. out can
// be null or empty if the file could not be read.
void PhotoImpl::getThumbnail(boost::shared_ptr<Bytes>& out) const
{
    if (!thumbnailCached_)
        loadThumb();
    out = thumbnail_;
    thumbnail_.reset();
    thumbnailCached_ = false;
}

std::wstring PhotoImpl::fileName() const
{
    // Gives the absolute path under the core's folder; when the core is gone, the stored relative
    // form comes back unchanged.
    return normalizePath(core_.lock().get(), filePath_);
}

std::wstring PhotoImpl::thumbnailFileName() const
{
    return normalizePath(core_.lock().get(), thumbnailPath_);
}

std::string PhotoImpl::originUrl() const
{
    return element_.permalink;
}

std::string PhotoImpl::titleUtf8() const
{
    return element_.caption;
}

std::wstring PhotoImpl::title() const
{
    return Photo::title();
}

bool PhotoImpl::isVideo() const
{
    return flag(element_.isVideo);
}

bool PhotoImpl::inSet() const
{
    return flag(element_.inSet);
}

bool PhotoImpl::story() const
{
    return flag(element_.isStory);
}

bool PhotoImpl::highlights() const
{
    return flag(element_.isHighlight);
}

bool PhotoImpl::taggedPost() const
{
    return flag(element_.isTaggedPost);
}

bool PhotoImpl::isProfilePic() const
{
    return flag(element_.isProfilePic);
}

const InstagramElementDescription& PhotoImpl::element() const
{
    return element_;
}

std::int64_t PhotoImpl::timestamp() const
{
    // 0 stands for an unknown time, which updateWriteTime skips.
    return element_.takenAt.value_or(0);
}

std::string PhotoImpl::author() const
{
    return element_.ownerUsername;
}

std::string PhotoImpl::locationId() const
{
    // Empty when the element has no location.
    return element_.location ? element_.location->id : std::string();
}

std::string PhotoImpl::locationName() const
{
    return element_.location ? element_.location->name : std::string();
}

void PhotoImpl::setDatabaseId(long long id)
{
    databaseId_ = id;
}

long long PhotoImpl::getDatabaseId() const
{
    return databaseId_;
}

std::wstring PhotoImpl::fileNameRelative() const
{
    // Because the constructor already stored the relative form, this normally returns filePath_
    // unchanged.
    return denormalizePath(core_.lock().get(), filePath_);
}

std::wstring PhotoImpl::thumbnailFileNameRelative() const
{
    return denormalizePath(core_.lock().get(), thumbnailPath_);
}

std::wstring PhotoImpl::folderPath() const
{
    const boost::shared_ptr<NimbraCore> core = core_.lock();
    // normalizePath with an empty path yields the core's folder itself; the result is empty when
    // the core is gone.
    return core ? normalizePath(core.get(), std::wstring()) : std::wstring();
}

boost::shared_ptr<SubscriptionImpl> PhotoImpl::getSubscription()
{
    return source_.lock();
}

boost::shared_ptr<const SubscriptionImpl> PhotoImpl::getSubscription() const
{
    return source_.lock();
}

// If the file cannot be opened, the current state is left as it is. Reading goes in
// kThumbnailChunk pieces until fread returns 0, and the reserve is only a size hint that is
// skipped when the size is unknown.
void PhotoImpl::loadThumb() const
{
    const std::wstring path = thumbnailFileName();
    const boost::shared_ptr<FILE> file = orv_fopen(path, std::string("rb"));
    if (!file)
        return;
    auto bytes = boost::make_shared<Bytes>();
    boost::system::error_code ignored;
    const auto size = boost::filesystem::file_size(path, ignored);
    if (!ignored)
        bytes->reserve(static_cast<std::size_t>(size));
    unsigned char chunk[kThumbnailChunk];
    while (const std::size_t read = std::fread(chunk, 1, sizeof chunk, file.get()))
        bytes->insert(bytes->end(), chunk, chunk + read);
    thumbnail_ = bytes;
    // An empty file is not marked as cached, so the next getThumbnail tries the file again.
    thumbnailCached_ = !bytes->empty();
}

// Returns false when there is nothing to write. The target path is resolved at call time from the
// core's current folder.
bool PhotoImpl::saveThumb() const
{
    if (!thumbnail_ || thumbnail_->empty())
        return false;
    // The database already names this file: a failed write keeps the bytes
    // so that a later call can still store them.
    if (!writeFileAtomically(files::toPath(thumbnailFileName()), thumbnail_->data(), thumbnail_->size()))
        return false;
    // Once the bytes are on disk the buffer is freed, and later readers load it from the file.
    thumbnail_.reset();
    thumbnailCached_ = false;
    return true;
}

void PhotoImpl::setDownloaded(bool downloaded) const
{
    downloaded_ = downloaded;
}

bool PhotoImpl::downloaded() const
{
    return downloaded_;
}

// A missing time is skipped, and an error such as a missing file is ignored, so the file's
// modification time is set only when both are available.
void PhotoImpl::updateWriteTime()
{
    const std::int64_t time = timestamp();
    if (time <= 0)
        return;
    boost::system::error_code ignored;
    boost::filesystem::last_write_time(files::toPath(fileName()), static_cast<std::time_t>(time), ignored);
}

// Videos are left as they are. Every failure below ends in the catch block, so the exception never
// reaches the caller.
void PhotoImpl::updateExif()
{
    if (isVideo())
        return;
    const boost::filesystem::path path = files::toPath(fileName());
    try {
        // Tagged in a copy that replaces the photo only when complete: a
        // failure or crash midway never damages the downloaded file.
        replacement_file tagged(path);
        image::JpegRewrite rewrite;
        // The photo is first copied through the JPEG rewriter into the replacement file; only that
        // copy gets the EXIF edits.
        if (!rewrite.jpegRewrite(path.string(), tagged.path()))
            throw std::runtime_error("not a readable JPEG");

        std::wstring keywords;
        // Tags are joined with ';' and no leading separator, e.g. "sea" and "sun" give "sea;sun".
        for (const std::wstring& tag : instagram::extractTags(titleUtf8())) {
            if (!keywords.empty())
                keywords += L';';
            keywords += tag;
        }
        image::ExifEdit edit;
        edit.loadJpeg(tagged.path());
        edit.setComment(titleUtf8());
        edit.setArtist(author());
        edit.setXpAuthor(author());
        edit.setXpComment(titleUtf8());
        edit.setXPKeywords(utf16_to_utf8(keywords));
        edit.setImageDescription(originUrl());
        if (!edit.writeJpeg(tagged.path()))
            throw std::runtime_error("cannot write the tagged copy");
        tagged.commit();
    } catch (...) {
        logError((boost::format("updateExif: %1%: %2%") % path.string() %
                  boost::current_exception_diagnostic_information())
                     .str());
    }
}

std::string PhotoHelper::mediaUrl(const orvane::instagram::InstagramElementDescription& element)
{
    // A video without a videoUrl falls back to displayUrl, the same as a photo.
    return flag(element.isVideo) && !element.videoUrl.empty() ? element.videoUrl : element.displayUrl;
}

std::string PhotoImpl::mediaUrl() const
{
    return PhotoHelper::mediaUrl(element_);
}

void PhotoImpl::logError(const std::string& text) const
{
    // The message is dropped when the core is gone or has no log.
    if (const boost::shared_ptr<NimbraCore> core = core_.lock())
        if (Log* log = core->log())
            log->write(LogLevel::Error, "PhotoImpl", text);
}

} // namespace orvane::instagram2
