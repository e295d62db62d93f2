#pragma once
// InstagramParseProcess: one import of the photo library. It turns a typed
// query into a stored source, or refreshes a stored source, walks the
// source's posts page by page (newest first, resuming where an earlier run
// stopped) and hands every new post that passes the filter to the download
// manager. Every step runs on the core's working pool, one job at a time;
// the run ends with exactly one code through loadFinished.
//
//     auto process = InstagramParseProcess::perform(core, "#sunset", filter, callbacks);
//     Controller controller = process->getController();   // cancel through it

#include "orvane/controller.h"
#include "orvane/debug_object_counter.h"
#include "orvane/instagram/descriptions.h"
#include "orvane/instagram2/application_context.h"
#include "orvane/instagram2/download_manager.h"
#include "orvane/instagram2/parsing_result.h"
#include "orvane/instagram2/source_records.h"
#include "orvane/instagram2/subscription_filter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace orvane::instagram2 {

class DataBase;
class NimbraCore;
class PhotoImpl;
class Subscription;
class SubscriptionImpl;
class Subscriptions;

class InstagramParseProcess : public orvane::DebugObjectCounter<InstagramParseProcess>,
                              public boost::enable_shared_from_this<InstagramParseProcess> {
public:
    using ParsingResult = orvane::instagram2::ParsingResult;
    using Element = orvane::instagram::InstagramElementDescription;
    using NameCallback = boost::function<void(const std::string&, bool)>;
    using Ptr = boost::shared_ptr<InstagramParseProcess>;

    // Made, not started.
    static Ptr create(const boost::shared_ptr<NimbraCore>& core, const std::string& query,
                      const SubscriptionFilter& filter, const ApplicationContext::LoadUserCallback& callback);
    static Ptr create(const boost::shared_ptr<NimbraCore>& core, const boost::shared_ptr<Subscription>& subscription,
                      const ApplicationContext::LoadUserCallback& callback);
    // Made and started.
    static Ptr perform(const boost::shared_ptr<NimbraCore>& core, const std::string& query,
                       const SubscriptionFilter& filter, const ApplicationContext::LoadUserCallback& callback);
    static Ptr perform(const boost::shared_ptr<NimbraCore>& core, const boost::shared_ptr<Subscription>& subscription,
                       const ApplicationContext::LoadUserCallback& callback);
    // Only resolves the query and reports (source identifier, private flag).
    static Ptr username(const boost::shared_ptr<NimbraCore>& core, const std::string& query,
                        const NameCallback& callback);

    ~InstagramParseProcess();

    // Posts the first step to the working pool; nothing when the core's
    // context is being torn down. Throws boost::bad_weak_ptr when no shared
    // pointer owns the process.
    void perform();
    Controller getController() const;

    // One entry of the driver: runs from the recorded step until the next
    // job or wait has started.
    void operator()();
    void run() { (*this)(); }

    // The steps of the driver; public for the jobs' resume handlers only.
    enum class Step : std::int32_t {
        Complete = -1,
        Start = 0,
        Admission,
        Query,
        SourcePage,
        RecoveryPost,
        Stories,
        Highlights,
        TaggedPosts,
        Page,
        Refresh,
        Thumbnail,
        Rerun,
    };

private:
    InstagramParseProcess(const boost::shared_ptr<NimbraCore>& core, const std::string& query,
                          const SubscriptionFilter& filter, const ApplicationContext::LoadUserCallback& callback,
                          const NameCallback& nameCallback, bool usernameOnly);
    InstagramParseProcess(const boost::shared_ptr<NimbraCore>& core, const boost::shared_ptr<Subscription>& subscription,
                          const ApplicationContext::LoadUserCallback& callback, const NameCallback& nameCallback,
                          bool usernameOnly);
    void init();

    // Callbacks towards the caller.
    void onLoadUserStart(const boost::shared_ptr<Subscription>& subscription);
    void onLoadPhoto(const boost::shared_ptr<Photo>& photo);
    void onDownloadPhoto(const boost::shared_ptr<Photo>& photo);
    void onDownloadProfilePic(const boost::shared_ptr<Photo>& photo);
    // The run's end: keeps the first code, drops later ones with a warning.
    void onLoadUserFinish(ApplicationContext::ErrorCode code);
    void reportName(const std::string& name, bool isPrivate);

    void logText(int level, const std::string& text) const;
    void logTagged(int level, const std::string& text) const;

    // Driver (parse_process_driver.cpp).
    bool postStopIfRequested();
    // The first pending stop's code, or Success.
    ApplicationContext::ErrorCode pendingStopCode() const;
    void resumeBody();
    void start();
    void onAdmitted(const boost::system::error_code& error);
    void admitted();
    void queryAttempt();
    void queryResolved();
    void sourcePageAttempt();
    void sourcePageRead();
    void countSourcePageAttempt();
    void startRecovery();
    void recoveryPost();
    void recoveryPostRead();
    void recoveryDone();
    void sourceKnown();
    void completion();
    // The completion's code of a walk that has ended.
    ApplicationContext::ErrorCode walkCode() const;
    void storeFinished();
    void cancellation();
    void end() { step_ = Step::Complete; }
    void postRerun();
    void onCancelSignal();
    boost::function<void()> handler();

    // Post phase (parse_process_paging.cpp).
    void contentReceivers(Step from);
    void firstSet();
    void pageRequest();
    void pageRead();
    void setStart();
    void elementLoop();
    // One post: false when a wait started.
    bool element();
    void refreshRead();
    void thumbnailAttempt();
    bool usePrefetchedThumbnail();
    void prefetchNextThumbnail();
    void thumbnailRead();
    void nextElement();
    void pageEnd();
    void newPage();

    // Set-up (parse_process_setup.cpp).
    bool initializeSubscription();
    void updateSubscription();
    bool createStorageDirectories();
    void downloadUnstoredPostsFromDb();
    void fillBySavedUserPosts();

    // Selection and download (parse_process_selection.cpp).
    bool suitableForDownload();
    // Whether the walk will fetch the thumbnail of `post`, reached after
    // `between` more posts that it fetches, told without changing anything;
    // false when downloads finishing first could change the answer.
    bool certainToFetch(const Element& post, std::int32_t between) const;
    bool wantedKind(const Element& post) const;
    bool inDateRange(const Element& post) const;
    // The overflow rule for a download that finishes after `earlier` more
    // downloads of the run (at most that many more stored media).
    bool overflowStops(std::int32_t earlier) const;
    void expandCurrentElement();
    // Whether an address from the service's answers may be fetched
    // (answer_addresses.h); the first refusal of the run is logged.
    bool answerAddressAllowed(const std::string& url);
    // The address when it may be fetched, else "" (fetched as no address).
    std::string fetchable(const std::string& url);
    void downloadCurrentElement();
    void queueDownload(const boost::shared_ptr<PhotoImpl>& photo);
    void onDownloadPhotoCallback(bool onPool, const boost::shared_ptr<PhotoImpl>& photo, DownloadManager::State state);
    void recordDownload(const boost::shared_ptr<PhotoImpl>& photo, DownloadManager::State state);
    void downloadEnded();
    Element& current() { return result_.elements[currentElement_]; }
    bool hasCurrent() const { return currentElement_ < result_.elements.size(); }

    boost::shared_ptr<NimbraCore> core_;
    std::string query_;
    ApplicationContext::LoadUserCallback loadCallback_;
    NameCallback usernameCallback_;
    bool usernameOnly_ = false;
    SubscripriptionInfo info_;
    std::string maxId_;
    ParsingResult result_;
    std::size_t currentElement_ = 0;
    bool subscriptionFinished_ = false;
    bool parsingComplete_ = false;
    std::int32_t elementsSeen_ = 0;
    boost::shared_ptr<Subscriptions> subscriptions_;
    boost::shared_ptr<SubscriptionImpl> pendingSubscription_;
    boost::shared_ptr<SubscriptionImpl> subscription_;
    boost::shared_ptr<DataBase> database_;
    boost::shared_ptr<std::vector<unsigned char>> currentThumbnail_;
    // The next posts' thumbnails, fetched while the current one is read;
    // in post order.
    struct ThumbnailPrefetch;
    std::deque<boost::shared_ptr<ThumbnailPrefetch>> prefetched_;
    boost::shared_ptr<Controller::Impl> controller_;
    bool refusedAddressLogged_ = false;
    std::int32_t photosScheduled_ = 0;
    std::int32_t photosInProgress_ = 0;
    std::int32_t attemptCount_ = 0;
    std::int32_t photosInSet_ = 0;
    std::int32_t currentDepth_ = 0;
    bool highlightsBeforeRange_ = false;
    bool postsBeforeRange_ = false;
    std::int32_t existingInSet_ = 0;
    bool setAlreadyKnown_ = false;
    bool stopTooManyPhotosInTag_ = false;
    bool stopDailyLimitReached_ = false;
    bool stopDownloadDepthReached_ = false;
    std::int32_t downloadedInRun_ = 0;
    bool completed_ = false;
    SubscriptionFilter filter_;
    bool holdsProcessSlot_ = false;
    bool stopNotEnoughSpace_ = false;
    bool mediaInfoRead_ = false;

    Step step_ = Step::Start;
    // The final code went out; later ones are dropped.
    bool finished_ = false;
    bool recoveryTried_ = false;
    bool workStarted_ = false;
    // Cursors requested in this run: a cursor met again ends the walk.
    std::vector<std::string> requestedCursors_;
};

} // namespace orvane::instagram2
