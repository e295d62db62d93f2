// A parse process's set-up: the source it works on, the stored source after
// the source page was read, its folders, the downloads left over from
// earlier runs, and the stored posts read for a user-name recovery.
#include "orvane/instagram2/instagram_parse_process.h"

#include "orvane/encoding.h"
#include "orvane/instagram2/database.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/parse_process_texts.h"
#include "orvane/instagram2/photo_impl.h"
#include "orvane/instagram2/storage_layout.h"
#include "orvane/instagram2/subscription_impl.h"
#include "orvane/instagram2/subscriptions.h"

#include "files/path_text.h"
#include "instagram2/library_folders.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/format.hpp>

#include <algorithm>

namespace orvane::instagram2 {

namespace {

// Records read for a user-name recovery.
constexpr std::size_t kRecoveryPosts = 7;

} // namespace

bool InstagramParseProcess::initializeSubscription()
{
    if (query_.empty() && subscription_) {
        logText(6, (boost::format("[InstagramParseProcess] initializeSubscription: init subscription updating: '%1%' "
                                  "%2%") %
                    subscription_->displayName() % formatFilter(filter_))
                       .str());
        // An initialized subscription is parsed by its identifier and stays the source. An
        // uninitialized one becomes pending and subscription_ is cleared, so updateSubscription
        // looks up or creates the source by the name read from the page and then moves the pending
        // one's attributes and query onto it.
        const SubscriptionImplPtr stored = subscription_;
        if (stored->initialized()) {
            query_ = stored->identifier();
        } else {
            pendingSubscription_ = stored;
            subscription_.reset();
            query_ = stored->query();
        }
        filter_ = stored->filter();
        return true;
    }
    if (query_.empty())
        return false;
    logText(6, (boost::format("[InstagramParseProcess] initializeSubscription: init query: '%1%', %2%") % query_ %
                formatFilter(filter_))
                   .str());
    // A bare query becomes a temporary registry entry that is stored at once, which gives it a
    // database identifier that updateSubscription can later replace.
    pendingSubscription_ = subscriptions_->createTempIfNotExist(query_, filter_);
    try {
        pendingSubscription_->setDatabaseIdentifier(database_->addSubscription(pendingSubscription_));
    } catch (...) {
        logText(2, (boost::format("[InstagramParseProcess] initializeSubscription: database error: %1%, "
                                  "subscription: '%2%'") %
                    boost::current_exception_diagnostic_information() % query_)
                       .str());
    }
    return true;
}

// Runs after the source page was read. It fills the source from info_, moves a different pending
// subscription onto it and stores it; every exception is logged, not passed on.
void InstagramParseProcess::updateSubscription()
{
    try {
        // An existing source is reused only once media info was read. Otherwise the registry is
        // asked for one matching info_'s name, type and filter.
        if (!(subscription_ && mediaInfoRead_))
            subscription_ = subscriptions_->createIfNotExist(info_.name, static_cast<Subscription::Type>(info_.type),
                                                             filter_);
        SubscriptionImpl& source = *subscription_;
        source.filterRef() = filter_;
        source.setInitialized(true);
        source.setType(static_cast<Subscription::Type>(info_.type));
        source.setInstagramId(info_.id);
        // Privacy is written only when the page reported it; an unknown value leaves the stored
        // flag alone.
        if (info_.isPrivate)
            source.setIsPrivate(*info_.isPrivate);
        source.setLastUpdateTime(std::chrono::system_clock::now());
        if (info_.type == Subscription::Location)
            source.setDisplayName(info_.displayName);
        if (pendingSubscription_ && pendingSubscription_ != subscription_) {
            // Out of the registry before the source takes its query, which
            // the registry also matches by.
            subscriptions_->remove(pendingSubscription_);
            source.setAttributes(pendingSubscription_->getAttributes());
            source.setQuery(pendingSubscription_->query());
            if (const auto provisional = pendingSubscription_->databaseIdentifier()) {
                // The provisional rows go and the source is stored in one
                // transaction: a failure leaves both as they were.
                source.setDatabaseIdentifier(database_->replaceSubscription(*provisional, subscription_));
                return;
            }
        }
        // Reached when nothing is pending, the pending subscription is the source itself, or it
        // never got a database identifier.
        source.setDatabaseIdentifier(database_->addSubscription(subscription_));
    } catch (...) {
        // The log names the query when subscription_ is still empty, as when the registry call
        // threw.
        logText(2, (boost::format("[InstagramParseProcess] updateSubscription: database error: %1%, subscription: "
                                  "'%2%'") %
                    boost::current_exception_diagnostic_information() %
                    (subscription_ ? subscription_->displayName() : query_))
                       .str());
    }
}

// Makes the post, story, highlights and tagged-post folders, then the thumbnail folder unless
// thumbnails are off. The first folder that can't be made stops the work, sets
// FolderCreationFailed and returns false; later folders are not attempted.
bool InstagramParseProcess::createStorageDirectories()
{
    const std::wstring root = core_->getFolder();
    const boost::shared_ptr<Subscription> source = subscription_;
    for (const std::wstring& folder : {getDownloadPath(root, source), getDownloadPathStory(root, source),
                                       getDownloadPathHighlights(root, source), getDownloadPathTaggedPosts(root, source)}) {
        if (!makeUserOnlyFolder(folder)) {
            logText(2, (boost::format("[InstagramParseProcess] createStorageDirectories: can't create folder for "
                                      "subscription: %1%") %
                        info_.name)
                           .str());
            result_.code = ApplicationContext::FolderCreationFailed;
            result_.failed = true;
            return false;
        }
    }
    if (!core_->noThumbnails() &&
        !makeUserOnlyFolder(getDownloadThumbPath(root, source, utf8_to_wstring(core_->databaseName())))) {
        logText(2, (boost::format("[InstagramParseProcess] createStorageDirectories: can't create thumbnail folder "
                                  "for subscription: %1%") %
                    info_.name)
                       .str());
        result_.code = ApplicationContext::FolderCreationFailed;
        result_.failed = true;
        return false;
    }
    return true;
}

// Hands each stored pending photo not yet downloaded to the download manager. Both counters are
// raised before the photo is added, so they already count it when its callback arrives.
void InstagramParseProcess::downloadUnstoredPostsFromDb()
{
    for (const boost::shared_ptr<PhotoImpl>& photo : subscription_->pendingPhotos()) {
        if (photo->downloaded())
            continue;
        ++photosScheduled_;
        ++photosInProgress_;
        // The callback holds a shared pointer to this process, keeping it alive as long as the
        // download manager keeps the callback.
        Ptr self = shared_from_this();
        core_->downloadManager()->add(info_.name, photo, controller_,
                                      [self](DownloadManager::State state, const boost::shared_ptr<PhotoImpl>& done) {
                                          self->onDownloadPhotoCallback(false, done, state);
                                      });
    }
}

// Replaces result_.elements with at most kRecoveryPosts (7) stored posts, walking from the highest
// index down and skipping profile pictures, stories and highlights. With 10 stored photos where
// index 9 is a story, indexes 8 down to 2 fill the seven places.
void InstagramParseProcess::fillBySavedUserPosts()
{
    result_.elements.clear();
    const int count = static_cast<int>(subscription_->totalMediaCount());
    for (int index = count - 1; index >= 0 && result_.elements.size() < kRecoveryPosts; --index) {
        const boost::shared_ptr<PhotoImpl> photo = subscription_->getPhotoImplAt(index);
        if (photo->isProfilePic() || photo->story() || photo->highlights())
            continue;
        const Element& post = photo->element();
        // A post whose permalink is already kept doesn't use up a place, so the walk goes on to
        // lower indexes.
        const bool seen = std::any_of(result_.elements.begin(), result_.elements.end(),
                                      [&post](const Element& kept) { return kept.permalink == post.permalink; });
        if (!seen)
            result_.elements.push_back(post);
    }
}

} // namespace orvane::instagram2
