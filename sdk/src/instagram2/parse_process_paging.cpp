// The post phase of a parse process: content receivers, the first set's
// special posts, the pages of posts with their resume intervals, and each
// post's refresh, selection, limits and thumbnail.
#include "orvane/instagram2/instagram_parse_process.h"

#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram2/content_receiver_start.h"
#include "orvane/instagram2/download_thumbnail_async.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/parse_process_texts.h"
#include "orvane/instagram2/parse_subscription_async.h"
#include "orvane/instagram2/photo_impl.h"
#include "orvane/instagram2/subscription_impl.h"
#include "orvane/instagram2/update_media_info_async.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <chrono>
#include <unordered_set>

namespace orvane::instagram2 {

namespace {

// Walks the posts of a source. The enabled content receivers run first; then firstSet puts a
// remembered post and the profile picture in front, and pages of posts are requested by cursor.
// Each set is deduplicated and walked post by post in elementLoop. A post may get a media-info
// refresh, must pass the selection and the limits, and has its thumbnail fetched, with a few later
// thumbnails prefetched, before it is handed to the download manager. At a set's end, a set of
// only stored posts jumps to the next stored interval; otherwise the next cursor is recorded as an
// interval before its page is requested.
constexpr int kMaxRefreshAttempts = 7;
// Thumbnails asked for beyond the current post's: each comes over a new
// connection, so a few at once keep the walk from waiting on each set-up.
constexpr std::int32_t kThumbnailsAhead = 3;

// A video without its video address, or a carousel without its items, cannot be downloaded from
// the page's data, so its media info is read again first. The type name is compared without case.
bool needsRefresh(const InstagramParseProcess::Element& post)
{
    return (post.isVideo.value_or(false) && post.videoUrl.empty()) ||
           (boost::algorithm::iequals(post.typeName, "GraphSidecar") && post.children.empty());
}

// The address the walk fetches a post's thumbnail from.
std::string thumbnailAddress(const InstagramParseProcess::Element& post)
{
    // The display address stands in when the answer gave no thumbnail address.
    return post.thumbnailUrl.empty() ? post.displayUrl : post.thumbnailUrl;
}

// Seconds since the system clock's epoch, stored with each new interval.
std::int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// One thumbnail asked for ahead of the walk. It is shared by prefetched_ and the download's
// callback: the callback fills thumbnail, sets done, and calls and clears resume if the walk has
// set it.
struct InstagramParseProcess::ThumbnailPrefetch {
    // Index in result_.elements of the post the thumbnail belongs to.
    std::size_t element = 0;
    // The address asked for. It is compared with the post's address on use, because posts after a
    // split carousel shift position.
    std::string url;
    boost::shared_ptr<std::vector<unsigned char>> thumbnail;
    bool done = false;
    // Set when the walk reached the post before its thumbnail arrived.
    boost::function<void()> resume;
};

// Starts the first enabled receiver whose step is at or after next, relying on Stories, Highlights
// and TaggedPosts being declared in that order. For example, with next at Highlights, stories on,
// highlights off and tagged posts on, the tagged-posts receiver starts. Its handler resumes in
// resumeBody, which calls here with the following step, and with none left the first set starts.
void InstagramParseProcess::contentReceivers(Step next)
{
    const struct {
        Step step;
        bool on;
        ContentKind kind;
    } receivers[] = {
        {Step::Stories, filter_.downloadStories, ContentKind::Stories},
        {Step::Highlights, filter_.downloadHighlights, ContentKind::Highlights},
        {Step::TaggedPosts, filter_.downloadTaggedPosts, ContentKind::TaggedPosts},
    };
    for (const auto& receiver : receivers) {
        if (static_cast<int>(receiver.step) < static_cast<int>(next) || !receiver.on)
            continue;
        step_ = receiver.step;
        return startContentReceiver(receiver.kind, core_, controller_, info_, result_, handler());
    }
    firstSet();
}

// Inserts the remembered post at the front, then the profile picture ahead of it, so the picture
// is walked first. Its takenAt of 0 does not matter, since suitableForDownload accepts a profile
// picture before the kind and date checks.
void InstagramParseProcess::firstSet()
{
    const Element remembered = core_->popUserUndownloadedPhoto(subscriptionIdentifier(info_));
    if (!remembered.shortcode.empty())
        result_.elements.insert(result_.elements.begin(), remembered);
    if (!info_.profilePicUrl.empty() && info_.type == Subscription::User) {
        Element picture;
        picture.id = info_.name + "_profilepic";
        picture.displayUrl = info_.profilePicUrl;
        picture.ownerUsername = info_.name;
        picture.ownerId = info_.id;
        picture.permalink = "https://" + orvane::instagram::ServiceHosts::current().webHost + "/" + info_.name;
        picture.takenAt = 0;
        picture.isProfilePic = true;
        result_.elements.insert(result_.elements.begin(), picture);
    }
    // With no highlights in the first set, highlights count as already past the range, so newPage
    // ends the walk on postsBeforeRange_ alone.
    if (std::none_of(result_.elements.begin(), result_.elements.end(), PhotoHelper::isHighlights))
        highlightsBeforeRange_ = true;
    // An empty cursor asks for the first page.
    maxId_.clear();
    pageRequest();
}

void InstagramParseProcess::pageRequest()
{
    // Cleared so that a set walked without a request ends the walk in pageEnd.
    result_.nextPage = false;
    // A tag without an id takes the query stripped of '#', spaces, tabs and newlines, so '#cats '
    // gives 'cats'.
    if (info_.type == Subscription::Tag && info_.id.empty())
        info_.id = boost::algorithm::trim_copy_if(query_, boost::algorithm::is_any_of("# \t\n"));
    // Without an id, or with neither photos nor videos wanted, no page is requested and the posts
    // already gathered are walked as the only set.
    if (info_.id.empty() || !(filter_.downloadPhotos || filter_.downloadVideos))
        return setStart();
    const std::string name = subscription_ ? subscription_->displayName() : std::string();
    // A service that hands out a cursor again would walk in a circle.
    if (std::find(requestedCursors_.begin(), requestedCursors_.end(), maxId_) != requestedCursors_.end()) {
        logText(2, (boost::format("[InstagramParseProcess] page cursor repeated, maxId: '%1%', query: %2%") % maxId_ %
                    query_)
                       .str());
        result_.code = ApplicationContext::PostsPageFailed;
        result_.failed = true;
        return end();
    }
    // Every cursor is remembered for the whole run, the empty first one included.
    requestedCursors_.push_back(maxId_);
    logText(4, (boost::format("[InstagramParseProcess] call ParseSubscriptionAsync (%1%, maxId: '%2%')") % name %
                maxId_)
                   .str());
    step_ = Step::Page;
    ParseSubscriptionAsync::create(core_, controller_, info_, maxId_, result_, handler())->start();
}

void InstagramParseProcess::pageRead()
{
    const std::string name = subscription_ ? subscription_->displayName() : std::string();
    logText(4, (boost::format("[InstagramParseProcess] call ParseSubscriptionAsync finished (%1%, maxId: '%2%')") %
                name % maxId_)
                   .str());
    if (result_.failed) {
        logText(2, (boost::format("[InstagramParseProcess] parse subscriptions error. Code: %1%, message: %2%, "
                                  "query: %3%") %
                    result_.code % result_.error.message() % query_)
                       .str());
        // A failed page ends the run with PostsPageFailed, whatever its own code was.
        // result_.failed stays set, so walkCode reports it.
        result_.code = ApplicationContext::PostsPageFailed;
        return end();
    }
    // Without page info, nextPage stays false and this set is the last.
    if (result_.pageInfo.hasPageInfo)
        result_.nextPage = result_.pageInfo.hasNextPage;
    setStart();
}

void InstagramParseProcess::setStart()
{
    auto& elements = result_.elements;
    // A private source that gave no posts means no access, and the run ends with PrivateAccount.
    if (subscription_->isPrivate() && elements.empty()) {
        info_.privateAccessDenied = true;
        logText(2, (boost::format("[InstagramParseProcess] can't get access to private user posts, query: %1%") %
                    query_)
                       .str());
        result_.code = ApplicationContext::PrivateAccount;
        result_.failed = true;
        return end();
    }
    // Bare ids get the source id appended, as downloadCurrentElement also does, so the duplicate
    // check below compares ids in one form.
    for (Element& post : elements) {
        if (post.id.find('_') == std::string::npos)
            post.id += "_" + info_.id;
    }
    // The source page, a receiver and the newest page can carry one post
    // twice: two downloads of it would write one file at once.
    std::unordered_set<std::string> ids;
    // remove_if keeps the first copy of each id in order, so the front-inserted picture and
    // remembered post win over their later duplicates.
    elements.erase(std::remove_if(elements.begin(), elements.end(),
                                  [&ids](const Element& post) { return !ids.insert(post.id).second; }),
                   elements.end());
    // Counts deduplicated posts over all sets; walkCode gives EmptyResult while it stays 0.
    elementsSeen_ += static_cast<std::int32_t>(elements.size());
    setAlreadyKnown_ = false;
    photosInSet_ = 0;
    existingInSet_ = 0;
    logText(6, (boost::format("[InstagramParseProcess] process set, elements: %1%") % elements.size()).str());
    currentElement_ = 0;
    attemptCount_ = 0;
    // Prefetches hold the previous set's positions, so they are dropped.
    prefetched_.clear();
    elementLoop();
}

// Walks the set synchronously while element() returns true. False means a job was started or the
// run ended; the job's handler later re-enters at the same post, or at the following one through
// nextElement.
void InstagramParseProcess::elementLoop()
{
    while (hasCurrent()) {
        if (!element())
            return;
        ++currentElement_;
        attemptCount_ = 0;
    }
    pageEnd();
}

bool InstagramParseProcess::element()
{
    // Allows up to kMaxRefreshAttempts refreshes of one post. refreshRead does not reset
    // attemptCount_, so after seven attempts the post goes on as it is.
    if (attemptCount_ < kMaxRefreshAttempts && needsRefresh(current())) {
        ++attemptCount_;
        step_ = Step::Refresh;
        UpdateMediaInfoAsync::create(core_, controller_, current(), mediaInfoRead_, false, handler())->start();
        return false;
    }
    {
        const Element& post = current();
        // A finished subscription that already holds this post gets its page's interval dropped,
        // and the run ends without failure with subscriptionFinished_ set, so completion stores it
        // as finished again.
        if (subscription_->getFinished() && subscription_->exist(post.id) && !post.isProfilePic &&
            (PhotoHelper::isPhoto(post) || PhotoHelper::isVideo(post))) {
            logText(6, (boost::format("[InstagramParseProcess] subscription is fully downloaded, query: '%1%'") %
                        query_)
                           .str());
            subscriptionFinished_ = true;
            result_.failed = false;
            subscription_->removeInterval(maxId_);
            logText(6, (boost::format("[InstagramParseProcess] query: '%1%', removeInterval: %2%") % query_ % maxId_)
                           .str());
            end();
            return false;
        }
    }
    if (!suitableForDownload())
        return true;
    // currentDepth_ grows before the check, and the check uses the old value. With a download
    // depth of 100, a currentDepth_ of 100 takes the depth stop, while 99 lets the post go on.
    const std::int32_t depth = currentDepth_;
    currentDepth_ = depth + 1;
    if (core_->getDownloadDepth() <= depth) {
        stopDownloadDepthReached_ = true;
        step_ = Step::Rerun;
        postRerun();
        return false;
    }
    // The count is checked as it stands before this post, and postStopIfRequested posts the stop
    // on re-entry.
    if (core_->getDailyDownloadPostsCount() >= core_->getDailyDownloadPostsLimit()) {
        stopDailyLimitReached_ = true;
        step_ = Step::Rerun;
        postRerun();
        return false;
    }
    Element& post = current();
    const auto type = subscription_->type();
    // Posts of user and saved sources lacking an owner take the source's title, and location posts
    // lacking a place name take it as their location.
    if (post.ownerUsername.empty() && (type == Subscription::User || type == Subscription::Saved))
        post.ownerUsername = subscription_->title();
    if ((!post.location || post.location->name.empty()) && type == Subscription::Location) {
        orvane::instagram::SimpleLocation location;
        location.name = subscription_->title();
        post.location = location;
    }
    // From here attemptCount_ counts thumbnail attempts.
    attemptCount_ = 0;
    thumbnailAttempt();
    return false;
}

// Re-enters elementLoop without moving on, so element() sees the same post again and refreshes it
// once more if it is still incomplete.
void InstagramParseProcess::refreshRead()
{
    const Element& post = current();
    if (post.isVideo.value_or(false) && post.videoUrl.empty())
        logText(3, (boost::format("[InstagramParseProcess] can't obtain video url for %1%") % post.permalink).str());
    elementLoop();
}

void InstagramParseProcess::thumbnailAttempt()
{
    // Cleared so that a failed fetch leaves it empty for thumbnailRead.
    currentThumbnail_.reset();
    ++attemptCount_;
    Element& post = current();
    post.thumbnailUrl = thumbnailAddress(post);
    step_ = Step::Thumbnail;
    // Only the first attempt may take a prefetched thumbnail and start new prefetches; a retry
    // always fetches afresh, from an empty address if fetchable refuses it.
    const bool first = attemptCount_ == 1;
    if (!(first && usePrefetchedThumbnail()))
        DownloadThumbnailAsync::create(core_, controller_, fetchable(post.thumbnailUrl), currentThumbnail_, handler())
            ->start();
    // The next posts' thumbnails are asked for while this one arrives, as
    // far as it is certain that the walk will ask for them.
    if (first)
        prefetchNextThumbnail();
}

// Takes the prefetch for the current post, if one exists. Prefetches for earlier, skipped posts
// are dropped first, and an address mismatch, as when a carousel split shifted the posts, leads to
// a normal fetch. A finished prefetch re-enters through postRerun; an unfinished one leaves resume
// to re-enter when its download ends. Both paths land in thumbnailRead, since step_ is Thumbnail.
bool InstagramParseProcess::usePrefetchedThumbnail()
{
    while (!prefetched_.empty() && prefetched_.front()->element < currentElement_)
        prefetched_.pop_front();
    if (prefetched_.empty() || prefetched_.front()->element != currentElement_)
        return false;
    const boost::shared_ptr<ThumbnailPrefetch> prefetch = prefetched_.front();
    prefetched_.pop_front();
    if (prefetch->url != current().thumbnailUrl)
        return false;
    if (prefetch->done) {
        currentThumbnail_ = prefetch->thumbnail;
        postRerun();
        return true;
    }
    Ptr self = shared_from_this();
    prefetch->resume = [self, prefetch] {
        self->currentThumbnail_ = prefetch->thumbnail;
        (*self)();
    };
    return true;
}

// Starts up to kThumbnailsAhead fetches for the posts right after the current one. It stops at the
// first post that needs a refresh or is not certain to be fetched, and skips posts already asked
// for. With the current post at 4 and the last prefetch at 6, only post 7 is started.
void InstagramParseProcess::prefetchNextThumbnail()
{
    for (std::int32_t ahead = 0; ahead < kThumbnailsAhead; ++ahead) {
        const std::size_t next = currentElement_ + 1 + static_cast<std::size_t>(ahead);
        if (next >= result_.elements.size())
            return;
        const Element& post = result_.elements[next];
        // Only a run of posts each certain to be fetched: a post in between
        // that the walk skips may change what it does with the later ones.
        if (needsRefresh(post) || !certainToFetch(post, ahead))
            return;
        if (!prefetched_.empty() && prefetched_.back()->element >= next)
            continue;
        auto prefetch = boost::make_shared<ThumbnailPrefetch>();
        prefetch->element = next;
        prefetch->url = thumbnailAddress(post);
        prefetched_.push_back(prefetch);
        // Holds only the prefetch: one the walk no longer needs is dropped.
        DownloadThumbnailAsync::create(core_, controller_, fetchable(prefetch->url), prefetch->thumbnail, [prefetch] {
            // done is set before resuming, so a walk reaching the post later takes the thumbnail
            // at once. resume is cleared before its call so that it runs only once.
            prefetch->done = true;
            const boost::function<void()> resume = prefetch->resume;
            prefetch->resume.clear();
            if (resume)
                resume();
        })->start();
    }
}

// A missing thumbnail is retried once; after the second attempt the post is downloaded without
// one.
void InstagramParseProcess::thumbnailRead()
{
    if (!currentThumbnail_) {
        logText(3, (boost::format("[InstagramParseProcess] can't download thumbnail for %1%") % current().permalink)
                       .str());
        if (attemptCount_ <= 1)
            return thumbnailAttempt();
    }
    downloadCurrentElement();
    nextElement();
}

// Used after an asynchronous step; elementLoop advances by itself for the synchronous ones.
void InstagramParseProcess::nextElement()
{
    ++currentElement_;
    attemptCount_ = 0;
    elementLoop();
}

void InstagramParseProcess::pageEnd()
{
    // photosInSet_ counts the posts not excluded by the before-range flags. A set where
    // existingInSet_ matches that count, an empty set included, counts as known.
    if (photosInSet_ == existingInSet_)
        setAlreadyKnown_ = true;
    logText(6, (boost::format("[InstagramParseProcess] photos in set: %1%, current depth: %2%") % photosInSet_ %
                currentDepth_)
                   .str());
    // The walked page's interval is dropped, whatever follows.
    subscription_->removeInterval(maxId_);
    logText(6, (boost::format("[InstagramParseProcess] query: '%1%', removeInterval: %2%") % query_ % maxId_).str());
    // A known set jumps to the next stored interval and resumes its recorded depth. An empty
    // lastId means none is left, and the page's own next cursor decides.
    if (setAlreadyKnown_) {
        const SubscriptionImpl::Interval next = subscription_->nextInterval();
        maxId_ = next.lastId;
        if (!maxId_.empty())
            currentDepth_ = static_cast<std::int32_t>(next.depth);
        logText(6, (boost::format("[InstagramParseProcess] found exist, next interval: %1%, depth: %2%, query: '%3%'") %
                    maxId_ % currentDepth_ % query_)
                       .str());
        if (!maxId_.empty())
            return newPage();
    }
    // A new cursor is stored as an interval with the current time and depth before its page is
    // requested. An empty cursor despite hasNextPage ends the walk.
    if (result_.nextPage) {
        maxId_ = result_.pageInfo.endCursor;
        if (!maxId_.empty()) {
            logText(6, (boost::format("[InstagramParseProcess] query: '%1%', addInterval: %2%") % query_ % maxId_)
                           .str());
            subscription_->addInterval({maxId_, nowSeconds(), currentDepth_});
            return newPage();
        }
        logText(3, (boost::format("[InstagramParseProcess] maxId empty, finish parsing, photos: %1% query: '%2%'") %
                    photosScheduled_ % query_)
                       .str());
        return end();
    }
    logText(4, (boost::format("[InstagramParseProcess] finish parsing, photos: %1% query: '%2%'") % photosScheduled_ %
                query_)
                   .str());
    end();
}

// Once both highlights and posts have been found before the date range, the walk ends here, with
// the subscription counted as finished.
void InstagramParseProcess::newPage()
{
    result_.elements.clear();
    if (highlightsBeforeRange_ && postsBeforeRange_) {
        logText(4, "[InstagramParseProcess] finish by reason of filter");
        subscriptionFinished_ = true;
        return end();
    }
    pageRequest();
}

} // namespace orvane::instagram2
