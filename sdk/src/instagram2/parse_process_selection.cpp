// A parse process's post selection, the hand-off of each selected post to
// the download manager, and what a finished download does to the run.
#include "orvane/instagram2/instagram_parse_process.h"

#include "orvane/encoding.h"
#include "orvane/http/http_context.h"
#include "orvane/instagram2/answer_addresses.h"
#include "orvane/instagram2/database.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/parse_process_texts.h"
#include "orvane/instagram2/photo_impl.h"
#include "orvane/instagram2/storage_layout.h"
#include "orvane/instagram2/subscription_impl.h"
#include "orvane/redact.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/format.hpp>

namespace orvane::instagram2 {

namespace {

// A hashtag or location source holding this many media stops growing.
constexpr std::uint64_t kOverflowMediaCount = 1000;
// Downloads of one run that overflow behaviour 1 still allows.
constexpr std::int32_t kOverflowRunDownloads = 200;

// Decides for each walked post whether it is downloaded, splits carousels into their items, builds
// the file paths, and queues a PhotoImpl with the download manager; then it handles each
// download's outcome. certainToFetch mirrors suitableForDownload and the walk's limits for
// prefetching. Each queued download raises photosInProgress_. Its callback moves to the core,
// records the outcome and the stop flags, and the last download to end reports the run's code when
// parsing is complete or the depth stop was taken.
std::size_t itemCount(const InstagramParseProcess::Element& post)
{
    return post.children.size();
}

} // namespace

// Posts of a kind already found before the date range are refused without being counted. A stored
// post advances currentDepth_ by its item count and counts as existing: a stored carousel of three
// adds 3 to both, while a stored single post adds 0 to the depth and 1 to existingInSet_. A
// profile picture is accepted before the split and the kind and date checks.
bool InstagramParseProcess::suitableForDownload()
{
    {
        const Element& post = current();
        if ((highlightsBeforeRange_ && PhotoHelper::isHighlights(post)) ||
            (postsBeforeRange_ && (PhotoHelper::isPhoto(post) || PhotoHelper::isVideo(post))))
            return false;
        ++photosInSet_;
        if (subscription_->exist(post.id)) {
            currentDepth_ += static_cast<std::int32_t>(itemCount(post));
            existingInSet_ += post.children.empty() ? 1 : static_cast<std::int32_t>(itemCount(post));
            return false;
        }
        if (post.isProfilePic.value_or(false))
            return true;
    }
    expandCurrentElement();
    const Element& post = current();
    if (!wantedKind(post))
        return false;
    // A post older than fromDateTime marks its kind as past the range, which ends the walk in
    // newPage once both kinds are. inDateRange then refuses the post when fromDateTime is not
    // negative.
    if (post.takenAt && *post.takenAt < filter_.fromDateTime) {
        if (PhotoHelper::isHighlights(post))
            highlightsBeforeRange_ = true;
        if (PhotoHelper::isPhoto(post) || PhotoHelper::isVideo(post))
            postsBeforeRange_ = true;
    }
    return inDateRange(post);
}

// Refuses a post of any kind the filter turns off; a post matching no kind is wanted.
bool InstagramParseProcess::wantedKind(const Element& post) const
{
    return !((PhotoHelper::isPhoto(post) && !filter_.downloadPhotos) ||
             (PhotoHelper::isVideo(post) && !filter_.downloadVideos) ||
             (PhotoHelper::isStory(post) && !filter_.downloadStories) ||
             (PhotoHelper::isHighlights(post) && !filter_.downloadHighlights) ||
             (PhotoHelper::isTaggedPost(post) && !filter_.downloadTaggedPosts));
}

// A negative bound is open, and a post without takenAt is always in range. Both bounds are
// inclusive: with fromDateTime 100, taken 100 passes and 99 does not.
bool InstagramParseProcess::inDateRange(const Element& post) const
{
    if (!post.takenAt)
        return true;
    const std::int64_t taken = *post.takenAt;
    return !(filter_.fromDateTime >= 0 && taken < filter_.fromDateTime) &&
           !(filter_.toDateTime >= 0 && taken > filter_.toDateTime);
}

// Predicts whether the walk will fetch this post when `between` posts lie between it and the
// current one. It repeats the checks of suitableForDownload and element, but refuses multi-item
// carousels, whose split shifts the later positions.
bool InstagramParseProcess::certainToFetch(const Element& post, std::int32_t between) const
{
    if (controller_->isCancel() || pendingStopCode() != ApplicationContext::Success)
        return false;
    if ((highlightsBeforeRange_ && PhotoHelper::isHighlights(post)) ||
        (postsBeforeRange_ && (PhotoHelper::isPhoto(post) || PhotoHelper::isVideo(post))))
        return false;
    if (subscription_->exist(post.id))
        return false;
    // A carousel is split into its items first.
    if (post.typeName == "GraphSidecar" && post.children.size() > 1)
        return false;
    if (!post.isProfilePic.value_or(false) && !(wantedKind(post) && inDateRange(post)))
        return false;
    if (core_->getDownloadDepth() <= currentDepth_ + between)
        return false;
    // The limits as the walk may find them: every outstanding download, the
    // current post's and those of the posts in between finished by then.
    const std::int32_t finishing = photosInProgress_ + 1 + between;
    const int count = core_->getDailyDownloadPostsCount();
    // A negative daily count is compared as it is. With 3 downloads running, one post between and
    // a count of 95, 5 is added, and a limit of 100 refuses.
    if ((count >= 0 ? count + finishing : count) >= core_->getDailyDownloadPostsLimit())
        return false;
    return !overflowStops(finishing);
}

// Only tag and location sources overflow, once their stored media plus earlier downloads reach
// kOverflowMediaCount. StopAtOverflow stops at once. StopAfterUpdateLimit stops when this run's
// downloads plus earlier reach kOverflowRunDownloads, so 190 downloaded plus 10 earlier stops.
bool InstagramParseProcess::overflowStops(std::int32_t earlier) const
{
    const auto type = subscription_->type();
    if ((type != Subscription::Tag && type != Subscription::Location) ||
        subscription_->totalMediaCount() + static_cast<std::uint64_t>(earlier) < kOverflowMediaCount)
        return false;
    const auto behavior = subscription_->overflowBehavior();
    return behavior == Subscription::StopAtOverflow ||
           (behavior == Subscription::StopAfterUpdateLimit && downloadedInRun_ + earlier >= kOverflowRunDownloads);
}

// Replaces a carousel of more than one item by its items in place. A carousel at 2 with items a, b
// and c becomes a at 2, keeping the carousel's id, then b and c at 3 and 4. The post is copied
// first because the insert can reallocate. Items missing a date, place, caption, link, owner or
// tag flag take the carousel's.
void InstagramParseProcess::expandCurrentElement()
{
    auto& elements = result_.elements;
    if (current().typeName != "GraphSidecar" || current().children.size() <= 1)
        return;
    const Element post = current();
    const std::size_t position = currentElement_;
    elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(position) + 1, post.children.begin() + 1,
                    post.children.end());
    elements[position] = post.children.front();
    elements[position].id = post.id;
    for (std::size_t index = position; index < position + post.children.size(); ++index) {
        Element& item = elements[index];
        if (!item.takenAt)
            item.takenAt = post.takenAt;
        if (!item.location)
            item.location = post.location;
        if (item.caption.empty())
            item.caption = post.caption;
        if (item.permalink.empty())
            item.permalink = post.permalink;
        if (item.ownerUsername.empty())
            item.ownerUsername = post.ownerUsername;
        if (item.ownerId.empty())
            item.ownerId = post.ownerId;
        if (!item.owner)
            item.owner = post.owner;
        if (!item.isTaggedPost)
            item.isTaggedPost = post.isTaggedPost;
    }
}

// An empty address passes. A refused one is logged redacted, only the first time in this process.
bool InstagramParseProcess::answerAddressAllowed(const std::string& url)
{
    if (url.empty() || instagram2::answerAddressAllowed(url, *core_->getHttpContext().connectionSettings()))
        return true;
    if (!refusedAddressLogged_) {
        refusedAddressLogged_ = true;
        logText(2, "[InstagramParseProcess] addresses of the answers refused (https to a public host only), first: " +
                       redact(url));
    }
    return false;
}

// A refused address becomes empty, and that empty address is what the job is given.
std::string InstagramParseProcess::fetchable(const std::string& url)
{
    return answerAddressAllowed(url) ? url : std::string();
}

void InstagramParseProcess::downloadCurrentElement()
{
    Element& post = current();
    if (post.id.find('_') == std::string::npos)
        post.id += "_" + info_.id;
    // Ids come from the service's answers and name files in the library.
    if (!isSafePostId(post.id)) {
        logText(2, (boost::format("[InstagramParseProcess] downloadCurrentElement: post id unfit for a file name "
                                  "skipped (%1% bytes)") %
                    post.id.size())
                       .str());
        return;
    }
    if (post.displayUrl.empty() && post.videoUrl.empty()) {
        logText(2, "[InstagramParseProcess] downloadCurrentElement: can't create 'photo' for current element");
        return;
    }
    // Skipped like a post without media.
    if (!answerAddressAllowed(PhotoHelper::mediaUrl(post)))
        return;
    // The media goes to a folder chosen by kind, with .mp4 for videos and .jpg otherwise, and the
    // thumbnail to the database's thumbnail folder. Both paths must lie inside the source's
    // download folder, or the post is skipped.
    const std::wstring root = core_->getFolder();
    const boost::shared_ptr<Subscription> source = subscription_;
    const std::wstring name = createFileName(post);
    const std::wstring thumbnail =
        getDownloadThumbPath(root, source, utf8_to_wstring(core_->databaseName())) + L"/" + name + L".jpg";
    std::wstring folder;
    if (post.isStory.value_or(false))
        folder = getDownloadPathStory(root, source);
    else if (post.isHighlight.value_or(false))
        folder = getDownloadPathHighlights(root, source);
    else if (post.isTaggedPost.value_or(false))
        folder = getDownloadPathTaggedPosts(root, source);
    else
        folder = getDownloadPath(root, source);
    const std::wstring media = folder + L"/" + name + (post.isVideo.value_or(false) ? L".mp4" : L".jpg");
    const std::wstring sourceFolder = getDownloadPath(root, source);
    if (!liesInside(sourceFolder, media) || !liesInside(sourceFolder, thumbnail)) {
        logText(2, "[InstagramParseProcess] downloadCurrentElement: a file outside the source's folder skipped");
        return;
    }
    const boost::shared_ptr<PhotoImpl> photo =
        PhotoImpl::create(core_, subscription_, post, currentThumbnail_, thumbnail, media);
    // The photo is stored before it is queued, so its database id exists when the outcome is
    // recorded.
    photo->setDatabaseId(database_->addPhoto(photo));
    // The thumbnail's write syncs the disk: off the walk, but before the
    // photo's outcome is reported.
    if (!core_->noThumbnails())
        core_->downloadManager()->beforeLaterReports([photo] { photo->saveThumb(); });
    // Raised before queueing, so that an early outcome cannot bring the count to zero while this
    // download is still counted.
    ++photosInProgress_;
    ++photosScheduled_;
    queueDownload(photo);
}

// The callback holds the process strongly, so the process outlives every download it queued.
void InstagramParseProcess::queueDownload(const boost::shared_ptr<PhotoImpl>& photo)
{
    Ptr self = shared_from_this();
    core_->downloadManager()->add(subscription_->title(), photo, controller_,
                                  [self](DownloadManager::State state, const boost::shared_ptr<PhotoImpl>& done) {
                                      self->onDownloadPhotoCallback(false, done, state);
                                  });
}

// Called first from the download manager with onPool false, then re-posted through core_->runAsync
// with onPool true, so the recording runs like the process's other re-entries.
void InstagramParseProcess::onDownloadPhotoCallback(bool onPool, const boost::shared_ptr<PhotoImpl>& photo,
                                                    DownloadManager::State state)
{
    if (!onPool) {
        Ptr self = shared_from_this();
        core_->runAsync([self, photo, state] { self->onDownloadPhotoCallback(true, photo, state); });
        return;
    }
    try {
        recordDownload(photo, state);
    } catch (...) {
        logTagged(2, "onDownloadPhotoCallback: unexpected error: " + boost::current_exception_diagnostic_information());
    }
    // Every outcome ends its slot, so the run always ends.
    try {
        downloadEnded();
    } catch (...) {
        logTagged(2, "onDownloadPhotoCallback: unexpected error: " + boost::current_exception_diagnostic_information());
    }
}

// Every outcome, failed or not, counts toward the daily limit and this run's downloads and can
// raise the overflow and disk stops. Only a success is marked downloaded, stored and announced.
// overflowStops(0) uses downloadedInRun_ as it was before this download.
void InstagramParseProcess::recordDownload(const boost::shared_ptr<PhotoImpl>& photo, DownloadManager::State state)
{
    if (!subscription_)
        return;
    if (overflowStops(0))
        stopTooManyPhotosInTag_ = true;
    if (state == DownloadManager::NotEnoughDiskSpace)
        stopNotEnoughSpace_ = true;
    // The counters first: a failure recording the file below must not keep
    // the run from counting it.
    core_->registerDownloadEvent();
    const int count = core_->getDailyDownloadPostsCount();
    // A negative count never reaches the limit.
    stopDailyLimitReached_ = stopDailyLimitReached_ || (count >= 0 && count >= core_->getDailyDownloadPostsLimit());
    ++downloadedInRun_;
    if (state != DownloadManager::Success)
        return;
    // A file that arrived is recorded even past a stop: the stop only keeps
    // further downloads from starting.
    photo->setDownloaded(true);
    database_->updatePhotoState(photo);
    subscription_->setLastUpdateTime(std::chrono::system_clock::now());
    database_->addSubscription(subscription_);
    subscription_->addPhoto(photo);
    onDownloadPhoto(photo);
    onLoadPhoto(photo);
    if (photo->element().isProfilePic.value_or(false))
        onDownloadProfilePic(photo);
}

// The last running download ends the run only when the depth stop was taken or parsing is
// complete; otherwise the walk goes on. A count that went below zero is set back to 0. The code
// follows completion's rule: a pending stop first, then the walk's.
void InstagramParseProcess::downloadEnded()
{
    if (--photosInProgress_ > 0)
        return;
    photosInProgress_ = 0;
    if (stopDownloadDepthReached_) {
        logText(4, (boost::format("InstagramParseProcess::onDownloadPhotoCallback: stopDownloadDepthReached, query: "
                                  "'%1%'") %
                    query_)
                       .str());
    } else if (parsingComplete_) {
        logText(4, (boost::format("InstagramParseProcess::onDownloadPhotoCallback: finishParsing %1%") % query_).str());
    } else {
        // The walk goes on; the driver ends the run.
        return;
    }
    if (finished_)
        return;
    ApplicationContext::ErrorCode code = pendingStopCode();
    if (code == ApplicationContext::Success)
        code = walkCode();
    if (code == ApplicationContext::Success)
        storeFinished();
    onLoadUserFinish(code);
}

} // namespace orvane::instagram2
