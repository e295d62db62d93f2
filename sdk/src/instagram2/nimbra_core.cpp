// NimbraCore: construction, load and backup, shutdown, the library folder
// move and the accessors. Operations and limits are in nimbra_core_limits.cpp,
// sign-in in nimbra_core_auth.cpp.
#include "orvane/instagram2/nimbra_core.h"

#include "orvane/encoding.h"
#include "orvane/http/cookie_store.h"
#include "orvane/http/http_context.h"
#include "orvane/instagram/auth_perform.h"
#include "orvane/instagram/instagram_session.h"
#include "orvane/instagram/internal_settings.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram2/answer_addresses.h"
#include "orvane/instagram2/database.h"
#include "orvane/instagram2/download_manager.h"
#include "orvane/instagram2/parse_process_controller.h"
#include "orvane/instagram2/subscriptions.h"
#include "user_handle.h"
#include "orvane/log.h"
#include "orvane/path_utils.h"

#include "files/path_text.h"
#include "instagram2/database_rescue.h"

#include <boost/asio/post.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include <future>
#include <thread>

namespace orvane::instagram2 {

namespace fs = boost::filesystem;

namespace {

constexpr char kLogTag[] = "NimbraCore";
// How long Shutdown waits for the working pool to tell waiting processes
// that they were cancelled.
constexpr auto kCancelAnswersWait = std::chrono::seconds(5);

// Value 1 stands for cancellation, as sent by HttpRequestPerform::deliverCancelled; any other
// value gets the generic message.
class GeneralErrorCategory : public boost::system::error_category {
public:
    const char* name() const noexcept override { return "orvane.nimbra.general"; }
    std::string message(int value) const override
    {
        return value == 1 ? "Operation cancelled" : "orvane.nimbra.general error";
    }
};

// User-only files and folders: the library holds the user's session data.
void restrictTo(const fs::path& path, fs::perms perms)
{
    // Permission errors are ignored, so a file system without POSIX modes leaves the path as it
    // is.
    boost::system::error_code ignored;
    fs::permissions(path, perms, ignored);
}

// The hosts are one setting of the process: a second library with the same
// hosts is fine, other hosts are refused.
void useServiceHosts(const instagram::ServiceHosts& hosts)
{
    // When configure refuses with logic_error, the call still passes if the current web host,
    // domain and API host all match. Any difference rethrows that exception out of create.
    try {
        instagram::ServiceHosts::configure(hosts);
    } catch (const std::logic_error&) {
        const instagram::ServiceHosts& current = instagram::ServiceHosts::current();
        if (current.webHost != hosts.webHost || current.domain != hosts.domain || current.apiHost != hosts.apiHost)
            throw;
    }
}

} // namespace

const boost::system::error_category& getGeneralErrorCategory()
{
    // A single instance serves every call, so codes made with this category compare equal across
    // calls.
    static const GeneralErrorCategory category;
    return category;
}

// The last reference may go on one of the core's own threads (a parse
// process ending on the working pool): the teardown, which joins those
// threads, then runs on a thread of its own.
struct NimbraCore::Deleter {
    void operator()(NimbraCore* core) const
    {
        // The detached thread owns the pointer from here on, so the joins in Shutdown do not run
        // on a thread they would have to join.
        if (core->runningOnOwnThread())
            std::thread([core] { delete core; }).detach();
        else
            delete core;
    }
};

// Members rely on the AsyncContext base being built first: the download manager and remote
// settings use its HTTP context, and the process controller uses its working service. The
// session's four callbacks route its notices to the core.
NimbraCore::NimbraCore(const std::wstring& folder, bool noThumbnails, const NimbraCoreSettings& settings)
    : AsyncContext(ErrorHandler()),
      log_(settings.log),
      folder_(folder),
      databaseName_(settings.databaseName),
      noThumbnails_(noThumbnails),
      stubDatabase_(DataBase::createStub()),
      downloadManager_(DownloadManager::create(getHttpContext(), settings.spaceQuery)),
      remoteSettings_(getHttpContext(), std::string()),
      clientSettings_(instagram::InternalSettigns::createDefault()),
      httpErrorModerator_(boost::make_shared<HttpErrorModerator>()),
      cookies_(std::make_shared<http::cookie_store>()),
      session_(instagram::InstagramSession::create(
          cookies_, [this](const std::string& reason) { onReloginRequired(reason); },
          [this](const std::string& id) { onNewSessionReceived(id); },
          [this](const std::string& type) { challengeReceived(type); }, [this] { successfullRequest(); })),
      processController_(ParseProcessControllerSettings::create(getWorkingService(), settings.processCount))
{
    reportedChallenges_.max_load_factor(1.0f);
    getHttpContext().userAgent(kUserAgent);
    if (settings.connection.proxy)
        getHttpContext().connectionSettings()->proxy = *settings.connection.proxy;
    // Media and thumbnails come from addresses in the service's answers:
    // none of the library's transfers is redirected anywhere else.
    getHttpContext().connectionSettings()->redirectPolicy = answerRedirects(getHttpContext().connectionSettings());
}

// Hosts are settled before anything is built, so a host conflict throws before a core exists.
// createUsers and initAuth call shared_from_this, so they run only after the shared pointer, with
// its Deleter, owns the core.
boost::shared_ptr<NimbraCore> NimbraCore::create(const std::wstring& folder, bool noThumbnails,
                                                 const NimbraCoreSettings& settings)
{
    if (settings.connection.hosts)
        useServiceHosts(*settings.connection.hosts);
    boost::shared_ptr<NimbraCore> core(new NimbraCore(folder, noThumbnails, settings), Deleter());
    core->createUsers();
    core->initAuth();
    return core;
}

NimbraCore::~NimbraCore()
{
    // Shutdown returns at once if it already ran, so an earlier explicit call makes this a no-op.
    Shutdown();
}

boost::weak_ptr<NimbraCore> NimbraCore::weak_from_this()
{
    return shared_from_this();
}

bool NimbraCore::isShutDown() const
{
    boost::mutex::scoped_lock lock(mutex_);
    return shutDown_;
}

// Shutdown runs in order: it swaps the process controller out so parseProcessController returns
// null, drops that controller and shuts the download manager. Off the core's own threads, it posts
// a marker to the working pool, waits up to kCancelAnswersWait for it, and disposes the context.
// The database, or the stub when none opened, shuts down last. Each step's failure is logged and
// does not stop the ones after it.
void NimbraCore::Shutdown()
{
    // The flag and the members under the mutex; the teardown outside it, so
    // that a pool task waiting for the mutex can end and be joined.
    boost::shared_ptr<ParseProcessControllerSettings> controller;
    boost::shared_ptr<DataBase> database;
    {
        boost::mutex::scoped_lock lock(mutex_);
        if (shutDown_)
            return;
        shutDown_ = true;
        controller.swap(processController_);
    }
    database = boost::atomic_load(&database_);
    if (!database)
        database = stubDatabase_;

    // The last reference: its thread posts ECANCELED to every waiting process.
    controller.reset();
    if (downloadManager_)
        downloadManager_->shutdown();
    if (!runningOnOwnThread()) {
        // Let the working pool run those answers before it is torn down, so
        // that every waiting process reports its end.
        try {
            auto drained = std::make_shared<std::promise<void>>();
            std::future<void> done = drained->get_future();
            boost::asio::post(getWorkingService(), [drained] { drained->set_value(); });
            done.wait_for(kCancelAnswersWait);
        } catch (const std::exception&) {
            // Already being disposed.
        }
        try {
            dispose();
        } catch (const std::exception& error) {
            logError(std::string("Shutdown: ") + error.what());
        }
    }
    try {
        database->shutdown();
    } catch (...) {
        logError("Shutdown: database: " + boost::current_exception_diagnostic_information());
    }
}

Controller NimbraCore::load(const ApplicationContext::LoadFolderCallback& callback)
{
    const boost::shared_ptr<Controller::Impl> controller = Controller::createImpl();
    // After Shutdown, a load reports Cancelled at once and returns a controller that never had
    // work started.
    if (isShutDown()) {
        if (callback.loadFinished)
            callback.loadFinished(ApplicationContext::Cancelled);
        return Controller(controller);
    }
    // Running from here on, so that a wait on the controller cannot slip in
    // before the thread starts.
    controller->start_work();
    {
        boost::mutex::scoped_lock lock(mutex_);
        // While loading_ is set, runAfterLoad queues tasks instead of running them.
        loading_ = true;
    }
    try {
        boost::thread([core = shared_from_this(), controller, callback]() mutable {
            try {
                core->loadImpl(controller, callback);
            } catch (...) {
                core->logError("loadImpl: unexpected error: " + boost::current_exception_diagnostic_information());
            }
            // The held tasks run whatever loadImpl returned or threw, on this load thread.
            core->releaseHeldUntilLoaded();
            // The load's reference goes before waiters wake: when it was the
            // last one, the library is closed by the time wait() returns.
            core.reset();
            controller->end_work();
        }).detach();
    } catch (...) {
        // If the thread cannot start, the held tasks still run and waiters are released before the
        // exception goes to the caller.
        releaseHeldUntilLoaded();
        controller->end_work();
        throw;
    }
    return Controller(controller);
}

// When no load is running, the task runs at once on the caller's thread. Otherwise it runs on the
// load thread after loadImpl.
void NimbraCore::runAfterLoad(const boost::function<void()>& task)
{
    {
        boost::mutex::scoped_lock lock(mutex_);
        if (loading_) {
            heldUntilLoaded_.push_back(task);
            return;
        }
    }
    task();
}

// The queue is taken under the mutex but run outside it, so a task may call runAfterLoad, which
// then runs it directly. A throwing task is logged, and the rest still run.
void NimbraCore::releaseHeldUntilLoaded()
{
    std::vector<boost::function<void()>> held;
    {
        boost::mutex::scoped_lock lock(mutex_);
        loading_ = false;
        held.swap(heldUntilLoaded_);
    }
    for (const auto& task : held) {
        try {
            task();
        } catch (...) {
            logError("runAfterLoad: " + boost::current_exception_diagnostic_information());
        }
    }
}

void NimbraCore::loadImpl(const boost::shared_ptr<Controller::Impl>& controller,
                          const ApplicationContext::LoadFolderCallback& callback)
{
    // A code of 0 is success and is not logged. Example: if createDb returns
    // DatabaseUnsupportedVersion, the log reads "loadImpl: database creation error - <code>", that
    // code goes to loadFinished, and nothing is loaded.
    const auto finish = [&](int code, const char* what) {
        if (code != 0)
            logError((boost::format("loadImpl: %1% - %2%") % what % code).str());
        if (callback.loadFinished)
            callback.loadFinished(static_cast<ApplicationContext::ErrorCode>(code));
    };
    // Settings come first. Each later step runs only if the one before returned 0.
    loadInternalSettings();
    bool restored = false;
    if (const int code = createDb(restored))
        return finish(code, "database creation error");
    if (const int code = loadFromDb())
        return finish(code, "database loading error");
    if (const int code = backupDb())
        return finish(code, "database backup error");
    if (callback.subscriptionLoaded) {
        const boost::shared_ptr<NimbraCore> self = shared_from_this();
        for (const SubscriptionImplPtr& source : getUsers()->subscriptions())
            callback.subscriptionLoaded(makeUserHandle(self, controller, source));
    }
    // The restored library is handed out, and the user hears that what
    // changed since the backup was made is not in it.
    if (restored)
        return finish(ApplicationContext::DatabaseLoadingFailed, "database loading error");
    finish(0, "");
}

void NimbraCore::loadInternalSettings()
{
    remoteSettings_.reload();
    boost::shared_ptr<instagram::InternalSettigns> settings;
    try {
        // Content that cannot be parsed falls back to the defaults rather than failing the load.
        settings = instagram::InternalSettigns::createFromJson(remoteSettings_.content());
    } catch (...) {
        settings = instagram::InternalSettigns::createDefault();
    }
    boost::atomic_store(&clientSettings_, settings);
}

std::wstring NimbraCore::databasePath() const
{
    // Example: with the folder L"/lib" and the database name "nimbra", the path is
    // L"/lib/.nimbra.sqlite"; the backup is the same path with ".backup" added.
    return folder_ + L"/" + utf8_to_wstring(databaseFileName());
}

int NimbraCore::createDb(bool& restored)
{
    // An open database is kept, so a second load neither reopens it nor sets restored.
    if (boost::atomic_load(&database_))
        return 0;
    try {
        const fs::path folder = files::toPath(folder_);
        // Only a folder this call creates is restricted here; an existing one keeps its
        // permissions.
        if (!fs::exists(folder)) {
            fs::create_directories(folder);
            restrictTo(folder, fs::owner_all);
        }
        const std::string backup = wstring_to_utf8(backupPath());
        // The open may fall back to the backup. The result then reports the damage and any file
        // set aside, and the database is still used.
        const OpenedLibrary opened = openLibraryDatabase(wstring_to_utf8(databasePath()), backup);
        if (opened.restored) {
            logError("create database error: " + opened.damage);
            logError("database restored from " + backup +
                     (opened.setAside.empty() ? std::string() : "; the file it replaced is kept as " + opened.setAside));
            restored = true;
        }
        boost::atomic_store(&database_, opened.database);
        return 0;
    } catch (const DatabaseDamagedException&) {
        // Left as it was, and nothing copied over the backup.
        logError("create database error: " + boost::current_exception_diagnostic_information());
        return ApplicationContext::DatabaseLoadingFailed;
    } catch (const DatabaseUnsupportedVersionException&) {
        logError("create database error: " + boost::current_exception_diagnostic_information());
        return ApplicationContext::DatabaseUnsupportedVersion;
    } catch (const DatabaseVersionDowngradingException&) {
        logError("create database error: " + boost::current_exception_diagnostic_information());
        return ApplicationContext::DatabaseVersionDowngrading;
    } catch (...) {
        logError("create database error: " + boost::current_exception_diagnostic_information());
        return ApplicationContext::DatabaseCreationFailed;
    }
}

int NimbraCore::loadFromDb()
{
    try {
        // This replaces the empty Subscriptions that createUsers installed at create.
        boost::atomic_store(&users_, getDb()->load(shared_from_this()));
        return 0;
    } catch (...) {
        logError("load from database error: " + boost::current_exception_diagnostic_information());
        return ApplicationContext::DatabaseLoadingFailed;
    }
}

std::wstring NimbraCore::backupPath() const
{
    return folder_ + L"/" + utf8_to_wstring(databaseBackupFileName());
}

int NimbraCore::backupDb()
{
    const fs::path backup = files::toPath(backupPath());
    // The database's own backup is tried first. A damaged database gets no fallback copy.
    try {
        getDb()->backup(files::toWide(backup));
    } catch (const DatabaseDamagedException&) {
        // A copy of a damaged file would replace the last good one.
        logError("backup database error: " + boost::current_exception_diagnostic_information());
        return ApplicationContext::DatabaseBackupFailed;
    } catch (...) {
        logError("backup database error: " + boost::current_exception_diagnostic_information());
        // The copy goes beside the backup and replaces it only when whole:
        // a failed copy keeps the last good backup.
        const fs::path partial = backup.string() + ".part";
        boost::system::error_code error;
        fs::copy_file(files::toPath(databasePath()), partial, fs::copy_options::overwrite_existing, error);
        if (!error) {
            restrictTo(partial, fs::owner_read | fs::owner_write);
            fs::rename(partial, backup, error);
        }
        if (error) {
            boost::system::error_code ignored;
            fs::remove(partial, ignored);
            std::ostringstream code;
            code << error;
            logError("copy database error: " + code.str());
            return ApplicationContext::DatabaseBackupFailed;
        }
    }
    // Reached after either the database's backup or the file copy succeeded.
    restrictTo(backup, fs::owner_read | fs::owner_write);
    logInfo("database backup file: " + backup.string());
    return 0;
}

void NimbraCore::createUsers()
{
    // This gives getUsers an empty list between create and the end of a load.
    boost::atomic_store(&users_, boost::make_shared<Subscriptions>(shared_from_this()));
}

void NimbraCore::changeLocation(const std::wstring& from, const std::wstring& to,
                                const boost::function<void(bool)>& done)
{
    // The work touches no core member and runs on a detached thread; done runs on that thread with
    // the result.
    boost::thread([from, to, done] {
        const bool moved = changeLocationImpl(from, to);
        if (done)
            done(moved);
    }).detach();
}

bool NimbraCore::changeLocationImpl(const std::wstring& from, const std::wstring& to)
{
    // Folders this move created, deepest last, removed again on failure.
    std::vector<fs::path> created;
    try {
        const fs::path source = files::toPath(from);
        const fs::path target = fs::absolute(files::toPath(to)).lexically_normal();
        // The source must be a directory and the target must not exist yet; the target is made
        // absolute and normalized first.
        if (!fs::is_directory(source) || fs::exists(target))
            return false;
        // A target inside the library would move the library into itself.
        const fs::path canonicalSource = fs::canonical(source);
        const fs::path resolvedTarget = fs::weakly_canonical(target);
        // If every component of the canonical source starts the resolved target, the target lies
        // inside the library. Example: the source /a/lib and the target /a/lib/new are refused,
        // while /a/library is allowed because "library" differs from "lib".
        const auto [sourceEnd, targetAt] = std::mismatch(canonicalSource.begin(), canonicalSource.end(),
                                                         resolvedTarget.begin(), resolvedTarget.end());
        if (sourceEnd == canonicalSource.end())
            return false;
        (void)targetAt;
        // Missing ancestors are collected from the deepest up, each inserted at the front, so they
        // are created from the top down.
        for (fs::path parent = target.parent_path(); !parent.empty() && !fs::exists(parent);
             parent = parent.parent_path())
            created.insert(created.begin(), parent);
        for (const fs::path& folder : created)
            fs::create_directory(folder);
        if (utils::moveDir(from, files::toWide(target)))
            return true;
    } catch (...) {
    }
    boost::system::error_code ignored;
    // Removal goes deepest first. fs::remove fails on a folder that is not empty, and that error
    // is ignored here.
    for (auto folder = created.rbegin(); folder != created.rend(); ++folder)
        fs::remove(*folder, ignored);
    return false;
}

std::wstring NimbraCore::getFolder() const
{
    return folder_;
}

std::string NimbraCore::databaseName() const
{
    return databaseName_;
}

std::string NimbraCore::databaseFileName() const
{
    return "." + databaseName_ + ".sqlite";
}

std::string NimbraCore::databaseBackupFileName() const
{
    return databaseFileName() + ".backup";
}

bool NimbraCore::noThumbnails() const
{
    return noThumbnails_;
}

void NimbraCore::setInternalSettingsUrl(const std::vector<std::string>& addresses)
{
    remoteSettings_.setUrl(addresses);
}

Log* NimbraCore::log() const
{
    return log_.get();
}

boost::shared_ptr<DataBase> NimbraCore::getDb() const
{
    boost::shared_ptr<DataBase> database = boost::atomic_load(&database_);
    // The stub stands in until a database opens, so callers never get null.
    return database ? database : stubDatabase_;
}

boost::shared_ptr<Subscriptions> NimbraCore::getUsers() const
{
    return boost::atomic_load(&users_);
}

boost::shared_ptr<instagram::InternalSettigns> NimbraCore::clientSettings() const
{
    return boost::atomic_load(&clientSettings_);
}

boost::shared_ptr<http::HttpSessionEmulator> NimbraCore::httpSession() const
{
    return session_;
}

boost::shared_ptr<HttpErrorModerator> NimbraCore::httpErrorModerator() const
{
    return httpErrorModerator_;
}

boost::shared_ptr<DownloadManager> NimbraCore::downloadManager() const
{
    return downloadManager_;
}

boost::shared_ptr<ParseProcessControllerSettings> NimbraCore::parseProcessController() const
{
    boost::mutex::scoped_lock lock(mutex_);
    // This is null after Shutdown has swapped the controller out.
    return processController_;
}

void NimbraCore::logError(const std::string& text) const
{
    // Without a log, messages are dropped.
    if (log_)
        log_->write(LogLevel::Error, kLogTag, text);
}

void NimbraCore::logInfo(const std::string& text) const
{
    if (log_)
        log_->write(LogLevel::Info, kLogTag, text);
}

} // namespace orvane::instagram2
