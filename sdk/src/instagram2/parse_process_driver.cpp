// The parse process driver: the entry rules, admission, query resolution,
// the source page with user-name recovery, the completion, cancellation and
// the stop tasks. Each entry runs until one job or wait has started.
#include "orvane/instagram2/instagram_parse_process.h"

#include "instagram/answer_excerpt.h"
#include "orvane/instagram2/database.h"
#include "orvane/instagram2/get_user_info_async.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/parse_process_controller.h"
#include "orvane/instagram2/parse_process_texts.h"
#include "orvane/instagram2/parse_query_async.h"
#include "orvane/instagram2/photo_impl.h"
#include "orvane/instagram2/subscription_impl.h"
#include "orvane/instagram2/update_media_info_async.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/format.hpp>

#include <algorithm>

namespace orvane::instagram2 {

namespace {

// Attempts of the query and of the stored posts read in a recovery.
constexpr int kMaxAttempts = 7;
// Failed source page requests that are repeated in a row.
constexpr int kSourcePageRepeats = 6;

} // namespace

// Drives one parse process as a resumable state machine. Every asynchronous job it starts is
// handed handler(), whose call re-enters operator(); operator() dispatches on step_ to the method
// that reads that job's result and starts the next job. The run goes through the admission gate,
// then query resolution with retries, then the source page, with a user-name recovery through
// stored posts on a 404. It then hands over to the content receivers and the post paging. Stop
// flags, cancellation and the finish code are checked on every entry, and completion() gives back
// the admission slot and reports, unless downloads are still running, in which case the last of
// them reports.
boost::function<void()> InstagramParseProcess::handler()
{
    // The callback holds a strong reference, so the process stays alive as long as any job holds
    // the handler.
    Ptr self = shared_from_this();
    return [self] { (*self)(); };
}

// Re-enters operator() through core_->runAsync rather than calling it directly, so the entry that
// asked for the re-run returns before the step it set is taken up.
void InstagramParseProcess::postRerun()
{
    Ptr self = shared_from_this();
    core_->runAsync([self] { (*self)(); });
}

// The single entry point for every resumption, and its order matters. A pending stop is posted
// before anything resumes. The step runs only when not cancelled. completion() follows in the same
// entry when step_ is left at Complete. A cancel seen afterwards still ends the run through
// cancellation(). completed_ makes any entry after an unexpected exception return at once.
void InstagramParseProcess::operator()()
{
    if (completed_)
        return;
    try {
        if (postStopIfRequested())
            return;
        if (!controller_->isCancel())
            resumeBody();
        if (step_ == Step::Complete)
            completion();
        if (controller_->isCancel())
            cancellation();
    } catch (...) {
        // Any exception ends the run for good. step_ is forced to Complete and the name is still
        // reported, with a failure there ignored so that the UnexpectedError code always goes out.
        // completed_ then blocks later entries.
        step_ = Step::Complete;
        logTagged(2, "parsing process: unexpected error: " + boost::current_exception_diagnostic_information());
        try {
            reportName(subscriptionIdentifier(info_), info_.isPrivate.value_or(false));
        } catch (...) {
        }
        onLoadUserFinish(ApplicationContext::UnexpectedError);
        completed_ = true;
    }
}

// Maps the stop flags to a finish code in fixed priority: with both the daily limit and the
// disk-space stop set, DailyLimitReached wins. Success means no stop is pending. Unlike
// postStopIfRequested, the depth stop counts here whether or not downloads are running.
ApplicationContext::ErrorCode InstagramParseProcess::pendingStopCode() const
{
    if (stopTooManyPhotosInTag_)
        return ApplicationContext::TooManyPhotosInTag;
    if (stopDailyLimitReached_)
        return ApplicationContext::DailyLimitReached;
    if (stopDownloadDepthReached_)
        return ApplicationContext::DownloadDepthReached;
    if (stopNotEnoughSpace_)
        return ApplicationContext::NotEnoughDiskSpace;
    return ApplicationContext::Success;
}

// Returns true whenever a stop applies, which keeps operator() from resuming the walk; the finish
// itself is posted to the core and logged there. The depth stop is taken only once
// photosInProgress_ is 0, so with downloads running the entry goes on to the Rerun step. The
// disk-space stop is logged at level 2 through logTagged, and an already finished run only gets
// the true.
bool InstagramParseProcess::postStopIfRequested()
{
    std::string message;
    ApplicationContext::ErrorCode code = ApplicationContext::Success;
    int level = 4;
    if (stopTooManyPhotosInTag_) {
        code = ApplicationContext::TooManyPhotosInTag;
        message = "[InstagramParseProcess] stopTooManyPhotosInTag, query: '%1%'";
    } else if (stopDailyLimitReached_) {
        code = ApplicationContext::DailyLimitReached;
        message = "[InstagramParseProcess] stopDailyLimitReached, query: '%1%'";
    } else if (stopDownloadDepthReached_ && photosInProgress_ == 0) {
        code = ApplicationContext::DownloadDepthReached;
        message = "[InstagramParseProcess] stopDownloadDepthReached, query: '%1%'";
    } else if (stopNotEnoughSpace_) {
        code = ApplicationContext::NotEnoughDiskSpace;
        message = "Error not enough free space, query: '%1%'";
        level = 2;
    } else {
        return false;
    }
    if (finished_)
        return true;
    Ptr self = shared_from_this();
    const std::string text = (boost::format(message) % query_).str();
    core_->runAsync([self, code, text, level] {
        if (level == 2)
            self->logTagged(level, text);
        else
            self->logText(level, text);
        self->onLoadUserFinish(code);
    });
    return true;
}

void InstagramParseProcess::resumeBody()
{
    // Each Step names the job that was running, so each case calls the method that reads that
    // job's result. The receiver steps chain through contentReceivers with the following step as
    // lower bound, and a finished TaggedPosts receiver moves on to the first set of posts.
    switch (step_) {
    case Step::Start:
        return start();
    case Step::Admission:
        return admitted();
    case Step::Query:
        return queryResolved();
    case Step::SourcePage:
        return sourcePageRead();
    case Step::RecoveryPost:
        return recoveryPostRead();
    case Step::Stories:
        return contentReceivers(Step::Highlights);
    case Step::Highlights:
        return contentReceivers(Step::TaggedPosts);
    case Step::TaggedPosts:
        return firstSet();
    case Step::Page:
        return pageRead();
    case Step::Refresh:
        return refreshRead();
    case Step::Thumbnail:
        return thumbnailRead();
    case Step::Rerun:
        // The depth stop's re-run with downloads still running: the last of
        // them reports the code.
        return end();
    case Step::Complete:
        return;
    }
}

// First entry: starts work on the controller, hooks the cancel signal, loads the subscription,
// checks the depth and waits at the library's admission gate for a process slot.
void InstagramParseProcess::start()
{
    controller_->start_work();
    workStarted_ = true;
    // A cancel ends the run at once, whatever it waits for (the admission
    // gate included).
    boost::weak_ptr<InstagramParseProcess> weak = shared_from_this();
    controller_->subscribeOnFinishSignal([weak] {
        if (const Ptr self = weak.lock())
            self->core_->runAsync([self] { self->onCancelSignal(); });
    });
    // The library's load has ended: its store is the one to write into.
    subscriptions_ = core_->getUsers();
    database_ = core_->getDb();

    if (!initializeSubscription()) {
        logText(2, "[InstagramParseProcess] invalid subscription");
        return end();
    }
    if (pendingSubscription_)
        onLoadUserStart(pendingSubscription_);
    // A negative download depth is clamped to 0, which makes every source count as reached. With a
    // depth of 500, a source already holding 500 media stops before admission. With neither
    // subscription nor pending one set, the depth is never reached here.
    const std::uint64_t depth = static_cast<std::uint64_t>(std::max(0, core_->getDownloadDepth()));
    const bool depthReached = subscription_ ? subscription_->totalMediaCount() >= depth
                                            : pendingSubscription_ && pendingSubscription_->totalMediaCount() >= depth;
    if (depthReached) {
        stopDownloadDepthReached_ = true;
        // The Rerun step makes the re-entry end the run, and postStopIfRequested posts
        // DownloadDepthReached once no download is running.
        step_ = Step::Rerun;
        return postRerun();
    }
    subscriptionFinished_ = false;
    parsingComplete_ = false;
    const auto gate = core_->parseProcessController();
    if (!gate) {
        // The library is shut down.
        return onLoadUserFinish(ApplicationContext::Cancelled);
    }
    // step_ is set before waiting so that the re-entry from onAdmitted dispatches to admitted().
    step_ = Step::Admission;
    Ptr self = shared_from_this();
    gate->waitForProcessStart([self](const boost::system::error_code& error) { self->onAdmitted(error); });
}

// Ends the gate's wait. Success means a slot was granted, so holdsProcessSlot_ is set first;
// completion() later gives the slot back and clears the flag.
void InstagramParseProcess::onAdmitted(const boost::system::error_code& error)
{
    if (error) {
        // The gate went away with the library: no slot was given.
        if (!finished_)
            onLoadUserFinish(ApplicationContext::Cancelled);
        return;
    }
    holdsProcessSlot_ = true;
    if (finished_) {
        // Cancelled while it waited: the slot goes back at once.
        holdsProcessSlot_ = false;
        if (const auto gate = core_->parseProcessController())
            gate->notifyProcessFinished();
        return;
    }
    (*this)();
}

// Logs the start and fills a missing id or name from the stored subscription, so that a known
// source can skip its source page in queryResolved.
void InstagramParseProcess::admitted()
{
    std::string name;
    if (subscription_)
        name = subscription_->displayName();
    else if (pendingSubscription_)
        name = pendingSubscription_->displayName();
    logText(6, (boost::format("[InstagramParseProcess] start subscription updating: '%1%' %2%") % name %
                formatFilter(filter_))
                   .str());
    if (subscription_) {
        if (info_.id.empty() && !subscription_->id().empty())
            info_.id = subscription_->id();
        if (info_.name.empty() && !subscription_->title().empty())
            info_.name = subscription_->title();
    }
    // attemptCount_ counts query attempts from here on.
    attemptCount_ = 0;
    queryAttempt();
}

void InstagramParseProcess::queryAttempt()
{
    // Raised before the job starts, so queryResolved sees the number of attempts already made.
    ++attemptCount_;
    step_ = Step::Query;
    ParseQueryAsync::create(core_, controller_, query_, info_, result_, handler())->start();
}

void InstagramParseProcess::queryResolved()
{
    // Retries while fewer than kMaxAttempts have been made: failures on attempts 1 to 6 retry, and
    // the 7th goes on. A failed query that still yielded a name carries on as if it had succeeded.
    if (result_.failed) {
        logText(2, (boost::format("[InstagramParseProcess] can't get info, query: '%1%'") % query_).str());
        if (attemptCount_ < kMaxAttempts)
            return queryAttempt();
    }
    // Without a name nothing identifies the source, so the run ends.
    if (info_.name.empty()) {
        logText(2, (boost::format("[InstagramParseProcess] invalid query: '%1%'") % query_).str());
        return end();
    }
    // The first result post is remembered under its owner's name; firstSet takes it back by the
    // source's identifier and puts it at the front of the first set.
    if (!result_.elements.empty())
        core_->addUserUndownloadedPhoto(result_.elements.front().ownerUsername, result_.elements.front());
    // attemptCount_ now counts source page requests.
    attemptCount_ = 0;
    if (!info_.id.empty() && !info_.name.empty()) {
        // Known by its id, the source's page is needed only for a profile
        // picture the source still lacks (its first run ended right after
        // recording it): the picture's address is on the page alone.
        if (!lacksProfilePicture())
            return sourceKnown();
        pictureOnly_ = true;
    }
    sourcePageAttempt();
}

// True only for a user source that has no stored profile picture and none waiting among its
// pending photos. Any other type, or a missing subscription, gives false.
bool InstagramParseProcess::lacksProfilePicture() const
{
    if (!subscription_ || subscription_->type() != Subscription::User || subscription_->profilePic())
        return false;
    const auto pending = subscription_->pendingPhotos();
    return std::none_of(pending.begin(), pending.end(),
                        [](const boost::shared_ptr<PhotoImpl>& photo) { return photo->isProfilePic(); });
}

// Each request reads into info_ and result_, and its handler resumes in sourcePageRead.
void InstagramParseProcess::sourcePageAttempt()
{
    step_ = Step::SourcePage;
    InstagramGetUserInfoAsync::create(core_, controller_, info_, result_, handler())->start();
}

void InstagramParseProcess::sourcePageRead()
{
    if (pictureOnly_ && result_.failed) {
        // Asked once, for the picture alone: the refresh goes on without it.
        logText(3, (boost::format("[InstagramParseProcess] no source page for the profile picture, code: %1%, "
                                  "error: %2%, query: '%3%'") %
                    result_.code % result_.error.message() % query_)
                       .str());
        result_.failed = false;
        result_.code = ApplicationContext::Success;
        result_.error = {};
        return sourceKnown();
    }
    // A 404 for a user source holding more than one medium starts a search for a new name in its
    // stored posts, once per run.
    if (result_.failed && result_.code == ApplicationContext::NotFound && subscription_ &&
        subscription_->type() == Subscription::User && subscription_->totalMediaCount() > 1 && !recoveryTried_)
        return startRecovery();
    // A private or missing source stops the repeats. A non-tag source goes to sourceKnown with its
    // failure still set, which ends the run. A tag instead takes its name as id and has the
    // failure cleared, so the count below goes straight on to sourceKnown.
    if (result_.failed &&
        (result_.code == ApplicationContext::PrivateAccount || result_.code == ApplicationContext::NotFound)) {
        logText(2, (boost::format("[InstagramParseProcess] can't get info, query: '%1%', code: %2%") % query_ %
                    result_.code)
                       .str());
        if (info_.type != Subscription::Tag)
            return sourceKnown();
        info_.id = info_.name;
        result_.failed = false;
        result_.code = ApplicationContext::Success;
    }
    countSourcePageAttempt();
}

// Counts the request just read and repeats a failed one while the count is at most
// kSourcePageRepeats. Starting from 0, that makes the first request plus six repeats; then
// sourceKnown gets the last result, failed or not.
void InstagramParseProcess::countSourcePageAttempt()
{
    ++attemptCount_;
    if (result_.failed && attemptCount_ <= kSourcePageRepeats)
        return sourcePageAttempt();
    sourceKnown();
}

void InstagramParseProcess::startRecovery()
{
    // One round per run: a page that again answers 404 under the new name
    // ends the run with NotFound.
    recoveryTried_ = true;
    logText(2, (boost::format("[InstagramParseProcess] get user info error, code: %1%, error: %2%") % result_.code %
                result_.error.message())
                   .str());
    logText(4, "[InstagramParseProcess] Probably username was changed, trying to get new username through the posts");
    // fillBySavedUserPosts supplies the posts walked below. With none of them, recoveryDone finds
    // no owner and treats the account as deleted.
    fillBySavedUserPosts();
    attemptCount_ = 0;
    // currentElement_ walks the stored posts, and recoveryPostRead takes mediaInfoRead_ as the
    // sign that the current post's info was read.
    currentElement_ = 0;
    mediaInfoRead_ = false;
    if (!hasCurrent())
        return recoveryDone();
    recoveryPost();
}

void InstagramParseProcess::recoveryPost()
{
    step_ = Step::RecoveryPost;
    UpdateMediaInfoAsync::create(core_, controller_, current(), mediaInfoRead_, false, handler())->start();
}

// Stops on the first post that was read, after kMaxAttempts posts in all, or when the posts run
// out; otherwise it asks for the next post. Here attemptCount_ counts posts, not repeats of one
// post.
void InstagramParseProcess::recoveryPostRead()
{
    ++attemptCount_;
    if (mediaInfoRead_ || attemptCount_ >= kMaxAttempts)
        return recoveryDone();
    ++currentElement_;
    if (!hasCurrent())
        return recoveryDone();
    recoveryPost();
}

// The owner of the post that was read becomes the new name only if it differs from the old one. No
// owner, or the same name, means the account is taken as deleted, and sourceKnown ends the run
// with the 404 still set.
void InstagramParseProcess::recoveryDone()
{
    const std::string owner = mediaInfoRead_ && hasCurrent() ? current().ownerUsername : std::string();
    if (owner.empty() || owner == info_.name) {
        mediaInfoRead_ = false;
        logText(2, "[InstagramParseProcess] probably account was deleted");
        return sourceKnown();
    }
    attemptCount_ = 0;
    info_.name = owner;
    query_ = owner;
    subscription_->setTitle(owner);
    subscription_->setDisplayName(owner);
    // The stored posts were read only for the name.
    result_.elements.clear();
    // result_ still holds the failed 404, so countSourcePageAttempt counts 1 and requests the page
    // again under the new name.
    countSourcePageAttempt();
}

// Settles the source. A failure ends the run after logging an excerpt of the answer. Otherwise the
// name is reported and a name-only run ends. Other runs update the subscription and check private
// access and storage folders, then call downloadUnstoredPostsFromDb and start the content
// receivers from Stories.
void InstagramParseProcess::sourceKnown()
{
    if (result_.failed) {
        logText(2, (boost::format("[InstagramParseProcess] get user info error, code: %1%, error: %2%, query: %3%, "
                                  "response:\n%4%") %
                    result_.code % result_.error.message() % query_ % orvane::instagram::textExcerpt(result_.response))
                       .str());
        return end();
    }
    reportName(subscriptionIdentifier(info_), info_.isPrivate.value_or(false));
    if (usernameOnly_)
        return end();
    updateSubscription();
    if (info_.privateAccessDenied) {
        logText(2, (boost::format("[InstagramParseProcess] can't get access to private user, query: %1%") % query_)
                       .str());
        // Set by hand so that walkCode reports PrivateAccount at the finish.
        result_.code = ApplicationContext::PrivateAccount;
        result_.failed = true;
        return end();
    }
    if (!createStorageDirectories())
        return end();
    downloadUnstoredPostsFromDb();
    onLoadUserStart(subscription_);
    contentReceivers(Step::Stories);
}

// Gives the walk's finish code when no stop is pending. A failure keeps its own code, or becomes
// ParseFailed if that code is Success. A run that saw no post at all gives EmptyResult.
ApplicationContext::ErrorCode InstagramParseProcess::walkCode() const
{
    if (result_.failed)
        return result_.code == ApplicationContext::Success ? ApplicationContext::ParseFailed : result_.code;
    if (elementsSeen_ <= 0)
        return ApplicationContext::EmptyResult;
    return ApplicationContext::Success;
}

// Only a run that set subscriptionFinished_ marks the subscription finished and writes it to the
// database. With that mark, element() ends later runs at the first stored post.
void InstagramParseProcess::storeFinished()
{
    if (!subscriptionFinished_ || !subscription_)
        return;
    subscription_->setFinished(true);
    core_->getDb()->addSubscription(subscription_);
}

// Runs from operator() in an entry that leaves step_ at Complete. The admission slot is given back
// first, whatever the outcome. While downloads still run, the report is left to the last
// download's downloadEnded, which sees parsingComplete_. Otherwise the code is the pending stop's,
// or failing that the walk's.
void InstagramParseProcess::completion()
{
    logText(6, (boost::format("[InstagramParseProcess] coro complete, query: '%1%'") % query_).str());
    if (holdsProcessSlot_) {
        holdsProcessSlot_ = false;
        if (const auto gate = core_->parseProcessController())
            gate->notifyProcessFinished();
    }
    parsingComplete_ = true;
    if (!result_.failed)
        subscriptionFinished_ = true;
    if (finished_)
        return;
    if (photosInProgress_ != 0) {
        logText(6, (boost::format("[InstagramParseProcess] coro complete, photosInProgress: %1%, query: '%2%'") %
                    photosInProgress_ % query_)
                       .str());
        return;
    }
    reportName(subscriptionIdentifier(info_), info_.isPrivate.value_or(false));
    ApplicationContext::ErrorCode code = pendingStopCode();
    if (code == ApplicationContext::Success)
        code = walkCode();
    if (result_.failed)
        logText(2, (boost::format("[InstagramParseProcess] error: %1% query: '%2%'") % result_.code % query_).str());
    else if (code == ApplicationContext::EmptyResult)
        logText(6, (boost::format("[InstagramParseProcess] empty results, query: '%1%'") % query_).str());
    if (code == ApplicationContext::Success)
        storeFinished();
    onLoadUserFinish(code);
}

// Reports an empty name and the Cancelled code; it does nothing once finished_ is set.
void InstagramParseProcess::cancellation()
{
    if (finished_)
        return;
    const std::string name = subscription_ ? subscription_->displayName() : query_;
    logText(6, (boost::format("[InstagramParseProcess] cancel process: '%1%'") % name).str());
    reportName(std::string(), false);
    onLoadUserFinish(ApplicationContext::Cancelled);
}

// Runs on the core from the finish signal's slot. An exception is only logged, since no entry is
// left to end.
void InstagramParseProcess::onCancelSignal()
{
    // Our own end of work raises the same signal; by then the code is out.
    if (finished_ || completed_)
        return;
    try {
        cancellation();
    } catch (...) {
        logTagged(2, "parsing process: unexpected error: " + boost::current_exception_diagnostic_information());
    }
}

} // namespace orvane::instagram2
