// InstagramParseProcess: construction, start, the callbacks towards the
// caller and the run's single end. The driver is in parse_process_driver.cpp,
// the post phase in parse_process_paging.cpp, the set-up in
// parse_process_setup.cpp, selection and downloads in
// parse_process_selection.cpp.
#include "orvane/instagram2/instagram_parse_process.h"

#include "orvane/instagram2/database.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/parse_process_controller.h"
#include "orvane/instagram2/subscription_impl.h"
#include "orvane/instagram2/subscriptions.h"
#include "orvane/log.h"

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

namespace orvane::instagram2 {

namespace {

constexpr char kTag[] = "InstagramParseProcess";

// What a stored source's process starts from until its set-up reads the
// stored filter.
SubscriptionFilter refreshFilter()
{
    SubscriptionFilter filter;
    // Both dates are -1, and every kind of download is on except tagged posts.
    filter.fromDateTime = -1;
    filter.toDateTime = -1;
    filter.downloadPhotos = filter.downloadVideos = filter.downloadStories = filter.downloadHighlights = true;
    filter.downloadTaggedPosts = false;
    return filter;
}

} // namespace

// The query form: the caller's filter is used, and the name callback is kept apart from the load
// callbacks.
InstagramParseProcess::InstagramParseProcess(const boost::shared_ptr<NimbraCore>& core, const std::string& query,
                                             const SubscriptionFilter& filter,
                                             const ApplicationContext::LoadUserCallback& callback,
                                             const NameCallback& nameCallback, bool usernameOnly)
    : core_(core),
      query_(query),
      loadCallback_(callback),
      usernameCallback_(nameCallback),
      usernameOnly_(usernameOnly),
      filter_(filter)
{
    init();
}

// The stored-source form, where query_ stays empty.
InstagramParseProcess::InstagramParseProcess(const boost::shared_ptr<NimbraCore>& core,
                                             const boost::shared_ptr<Subscription>& subscription,
                                             const ApplicationContext::LoadUserCallback& callback,
                                             const NameCallback& nameCallback, bool usernameOnly)
    : core_(core),
      loadCallback_(callback),
      usernameCallback_(nameCallback),
      usernameOnly_(usernameOnly),
      filter_(refreshFilter())
{
    // init must come first because it fetches subscriptions_, which the search below needs.
    init();
    if (subscriptions_ && subscription)
        subscription_ = subscriptions_->search(subscription);
}

void InstagramParseProcess::init()
{
    subscriptions_ = core_->getUsers();
    database_ = core_->getDb();
    // Each process gets a fresh controller, which getController hands to the caller.
    controller_ = Controller::createImpl();
    logText(4, (boost::format("[InstagramParseProcess] create: %1%, counter: %2%") % query_ % liveObjects()).str());
}

InstagramParseProcess::~InstagramParseProcess()
{
    // Logs one less than liveObjects() while this object still exists.
    logText(4, (boost::format("[InstagramParseProcess] destroy: %1%, counter: %2%") % query_ % (liveObjects() - 1))
                   .str());
}

InstagramParseProcess::Ptr InstagramParseProcess::create(const boost::shared_ptr<NimbraCore>& core,
                                                         const std::string& query, const SubscriptionFilter& filter,
                                                         const ApplicationContext::LoadUserCallback& callback)
{
    // A full load (usernameOnly is false) whose name callback comes from the load callbacks.
    return Ptr(new InstagramParseProcess(core, query, filter, callback, callback.userNameResolved, false));
}

InstagramParseProcess::Ptr InstagramParseProcess::create(const boost::shared_ptr<NimbraCore>& core,
                                                         const boost::shared_ptr<Subscription>& subscription,
                                                         const ApplicationContext::LoadUserCallback& callback)
{
    return Ptr(new InstagramParseProcess(core, subscription, callback, callback.userNameResolved, false));
}

InstagramParseProcess::Ptr InstagramParseProcess::perform(const boost::shared_ptr<NimbraCore>& core,
                                                          const std::string& query, const SubscriptionFilter& filter,
                                                          const ApplicationContext::LoadUserCallback& callback)
{
    Ptr process = create(core, query, filter, callback);
    process->perform();
    return process;
}

InstagramParseProcess::Ptr InstagramParseProcess::perform(const boost::shared_ptr<NimbraCore>& core,
                                                          const boost::shared_ptr<Subscription>& subscription,
                                                          const ApplicationContext::LoadUserCallback& callback)
{
    Ptr process = create(core, subscription, callback);
    process->perform();
    return process;
}

InstagramParseProcess::Ptr InstagramParseProcess::username(const boost::shared_ptr<NimbraCore>& core,
                                                           const std::string& query, const NameCallback& callback)
{
    // Name-only: usernameOnly is true, there are no load callbacks, and the stored-source filter
    // is used.
    Ptr process(new InstagramParseProcess(core, query, refreshFilter(), {}, callback, true));
    process->perform();
    return process;
}

void InstagramParseProcess::perform()
{
    // Both queued steps capture self, so the process stays alive while queued even if the caller
    // drops the returned pointer.
    Ptr self = shared_from_this();
    // A library whose load has not ended yet would take the import into the
    // store that the load replaces: the first step waits for the load.
    core_->runAfterLoad([self] { self->core_->runAsync([self] { (*self)(); }); });
}

Controller InstagramParseProcess::getController() const
{
    // Wraps the same Impl, so every copy controls this one run.
    return Controller(controller_);
}

void InstagramParseProcess::onLoadUserStart(const boost::shared_ptr<Subscription>& subscription)
{
    if (loadCallback_.loadStarted)
        loadCallback_.loadStarted(subscription);
}

void InstagramParseProcess::onLoadPhoto(const boost::shared_ptr<Photo>& photo)
{
    if (loadCallback_.photoLoaded)
        loadCallback_.photoLoaded(photo);
}

void InstagramParseProcess::onDownloadPhoto(const boost::shared_ptr<Photo>& photo)
{
    if (loadCallback_.photoDownloaded)
        loadCallback_.photoDownloaded(photo);
}

void InstagramParseProcess::onDownloadProfilePic(const boost::shared_ptr<Photo>& photo)
{
    if (loadCallback_.profilePicDownloaded)
        loadCallback_.profilePicDownloaded(photo);
}

void InstagramParseProcess::onLoadUserFinish(ApplicationContext::ErrorCode code)
{
    // Only the first code reaches the caller; later ones are logged and dropped.
    if (finished_) {
        logTagged(3, (boost::format("a second final code %1% dropped, query: '%2%'") % code % query_).str());
        return;
    }
    finished_ = true;
    // The gate slot is released once and before the caller hears the code, so the gate can admit
    // the next waiting process.
    if (holdsProcessSlot_) {
        holdsProcessSlot_ = false;
        if (const auto gate = core_->parseProcessController())
            gate->notifyProcessFinished();
    }
    // The caller hears the code even when its function throws; the work
    // still ends.
    struct EndWork {
        InstagramParseProcess& process;
        ~EndWork()
        {
            // Runs when loadFinished returns or throws; workStarted_ makes end_work happen only
            // once.
            if (process.controller_ && process.workStarted_) {
                process.workStarted_ = false;
                process.controller_->end_work();
            }
        }
    } endWork{*this};
    if (loadCallback_.loadFinished)
        loadCallback_.loadFinished(code);
}

void InstagramParseProcess::reportName(const std::string& name, bool isPrivate)
{
    if (!usernameCallback_)
        return;
    // Cleared before the call so the name is reported once even if the callback reports again; the
    // copy keeps the function alive during the call.
    const NameCallback callback = usernameCallback_;
    usernameCallback_.clear();
    callback(name, isPrivate);
}

void InstagramParseProcess::logText(int level, const std::string& text) const
{
    // Nothing is written without a core or a log, and the level is cast straight to LogLevel.
    if (orvane::Log* log = core_ ? core_->log() : nullptr)
        log->write(static_cast<LogLevel>(level), text);
}

void InstagramParseProcess::logTagged(int level, const std::string& text) const
{
    // Like logText, but with the process tag.
    if (orvane::Log* log = core_ ? core_->log() : nullptr)
        log->write(static_cast<LogLevel>(level), kTag, text);
}

} // namespace orvane::instagram2
