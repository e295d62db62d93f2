#pragma once
// NimbraCore: the one object behind a photo library. It owns the library's
// asynchronous context (its own HTTP context and working pool), the photo
// service's session with its cookie store and sign-in performer, the
// database, the registry of sources, the download manager, the admission
// gate of parse processes, the request error gate, the remote settings
// document with the client settings read from it, and the limits that parse
// processes consult. Everything that runs for the library holds the core by
// shared or weak pointer and reaches those services through it.
//
//     auto core = NimbraCore::create(folder, false, {2, log, "nimbra"});
//     core->load({onSource, onFinished}).wait();   // after onFinished
//
// After Shutdown() (the destructor calls it) every operation is refused:
// controllers come back ended, finished functions get Cancelled.

#include "orvane/AsyncContext.h"
#include "orvane/controller.h"
#include "orvane/inheritable_enable_shared_from_this.h"
#include "orvane/instagram/descriptions.h"
#include "orvane/instagram2/application_context.h"
#include "orvane/instagram2/application_settings.h"
#include "orvane/instagram2/subscription_filter.h"

#include <boost/function.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_category.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/unordered_set.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvane {
class Log;
namespace http {
class cookie_store;
class HttpSessionEmulator;
} // namespace http
namespace instagram {
class AuthPerform;
class InternalSettigns;
} // namespace instagram
} // namespace orvane

namespace orvane::instagram2 {

class AuthToken;
class BlendedSearch;
class DataBase;
class SearchUsers;
struct SearchResult;
class DownloadManager;
class ParseProcessControllerSettings;
class Subscription;
class Subscriptions;

struct NimbraCoreSettings {
    // Parse processes that may run at once.
    int processCount = 2;
    boost::shared_ptr<orvane::Log> log;
    // Base name of the database files (the facade makes "" into "nimbra").
    std::string databaseName;
    // Service hosts and proxy of every request and download.
    ApplicationContext::Connection connection;
    // Bytes free on the library's volume before each download; unset: the
    // file system is asked (tests bring their own).
    std::function<std::uint64_t(const std::wstring& folder)> spaceQuery;
};

// Shared by every request performer of one core: a throttled request holds
// back all others (the performers read and write it under its mutex).
struct HttpErrorModerator {
    boost::mutex mutex;
    // The last request to the service ended in a retryable error.
    bool error = false;
    std::chrono::system_clock::time_point time{};
};

// Downloads counted on one local calendar day.
struct DailyEventsCounter {
    // A local midnight.
    std::chrono::system_clock::time_point dayStart;
    unsigned long count = 0;
};

// "orvane.nimbra.general": value 1 is a cancelled operation.
const boost::system::error_category& getGeneralErrorCategory();

class NimbraCore : private boost::noncopyable,
                   public orvane::AsyncContext,
                   public orvane::inheritable_enable_shared_from_this<NimbraCore> {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Clock = std::function<TimePoint()>;
    using DayChanged = boost::function<void(const TimePoint&)>;
    using CountChanged = boost::function<void(unsigned long)>;
    using ChallengeCallback = boost::function<void(const std::string&)>;
    using AuthCallback = ApplicationContext::AuthCallback;

    static constexpr int kNoLimit = 2147483647;
    // Every request and media download of the library carries it.
    static constexpr char kUserAgent[] =
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/80.0.3987.163 Safari/537.36.";

    // The core of the library in `folder`. Throws what building its
    // context, session or sign-in performer throws.
    static boost::shared_ptr<NimbraCore> create(const std::wstring& folder, bool noThumbnails,
                                                const NimbraCoreSettings& settings);
    ~NimbraCore() override;

    using orvane::inheritable_enable_shared_from_this<NimbraCore>::shared_from_this;
    boost::weak_ptr<NimbraCore> weak_from_this();

    // Stops downloads and admissions, tears the context down and closes the
    // database; once. Processes waiting for admission hear ECANCELED first.
    void Shutdown();

    // Loads the library on a thread of its own: client settings, database
    // (opened or created), sources, backup; then one handle per source and
    // the finished function (0, or 15 to 19). Waiting on the controller ends
    // after the finished function. Throws boost::thread_resource_error.
    Controller load(const ApplicationContext::LoadFolderCallback& callback);
    // Runs `task` now, or, while a load is under way, on the load's thread
    // once it has ended (whatever its code): work for the library then finds
    // the loaded store, not the placeholder.
    void runAfterLoad(const boost::function<void()>& task);
    // Parse processes: an import of a typed query, a refresh of a stored
    // source, a name resolution. Each returns the process's controller.
    Controller parse(const std::string& query, const SubscriptionFilter& filter,
                     const ApplicationContext::LoadUserCallback& callback);
    Controller update(const boost::shared_ptr<Subscription>& source, const ApplicationContext::LoadUserCallback& callback);
    Controller username(const std::string& query, const boost::function<void(const std::string&, bool)>& callback);
    // The top search and the user search: one searcher of each kind per
    // core, made on first use; each call gets a controller of its own.
    Controller blendedSearch(const std::string& query,
                             const boost::function<void(const std::vector<SearchResult>&)>& callback);
    Controller searchUsers(const std::string& query, const ApplicationContext::SearchUsersCallBack& callback);
    // The admission gate's slot count; -1 once shut down.
    int getSimultaneousProcessCount() const;
    void setSimultaneousProcessCount(int count);
    // Moves the library folder on a thread of its own; `done` hears whether
    // it moved. A failure leaves no folder it created behind.
    static void changeLocation(const std::wstring& from, const std::wstring& to,
                               const boost::function<void(bool)>& done);

    std::wstring getFolder() const;
    std::string databaseName() const;
    // "." + database name + ".sqlite", and that + ".backup".
    std::string databaseFileName() const;
    std::string databaseBackupFileName() const;
    bool noThumbnails() const;
    // Addresses of the remote settings document, for the next load.
    void setInternalSettingsUrl(const std::vector<std::string>& addresses);

    orvane::Log* log() const;
    // The database once loaded, else a stub that keeps nothing.
    boost::shared_ptr<DataBase> getDb() const;
    boost::shared_ptr<Subscriptions> getUsers() const;
    boost::shared_ptr<orvane::instagram::InternalSettigns> clientSettings() const;
    boost::shared_ptr<orvane::http::HttpSessionEmulator> httpSession() const;
    boost::shared_ptr<HttpErrorModerator> httpErrorModerator() const;
    boost::shared_ptr<DownloadManager> downloadManager() const;
    // Empty after Shutdown().
    boost::shared_ptr<ParseProcessControllerSettings> parseProcessController() const;

    // Removes the source from the database and the registry; a database
    // failure is logged and the registry change stands.
    void remove(const boost::shared_ptr<Subscription>& source);
    // Gives the registry's source the filter and stores it; a database
    // failure is logged and the new filter stays in memory.
    void updateSubscriptionFilters(const boost::shared_ptr<Subscription>& source, const SubscriptionFilter& filter);

    // Limits: 0 .. 2147483646, anything else means none (2147483647).
    void setDailyDownloadPostsLimit(int limit);
    int getDailyDownloadPostsLimit() const;
    // Today's downloads, 0 for a counter of an earlier day, -1 without one.
    int getDailyDownloadPostsCount() const;
    // The first call creates the counter (a stored count of an earlier day
    // starts today at 0) and tells the functions what changed; later calls
    // are ignored until resetDailyEventsCounter().
    void initDailyEventsCounter(const TimePoint& start, unsigned long count, const DayChanged& dayChanged,
                                const CountChanged& countChanged);
    void resetDailyEventsCounter();
    // One more download today; the functions hear of a new day or count.
    void registerDownloadEvent();
    void setDownloadDepth(int depth);
    int getDownloadDepth() const;
    // The time the limits' days are counted by; tests set their own.
    void setClock(const Clock& clock);

    // One post per key, carried from one parse to the next; working pool only.
    void addUserUndownloadedPhoto(const std::string& key, const orvane::instagram::InstagramElementDescription& post);
    // The key's post, removed; an empty record when there is none.
    orvane::instagram::InstagramElementDescription popUserUndownloadedPhoto(const std::string& key);
    // A request of the service succeeded: challenges may be reported again.
    void successfullRequest();

    // Sign-in and session. Each callback hears the state once, on a thread
    // of the working pool; after Shutdown() at once with NotAuthorized.
    void checkAuth(const AuthCallback& callback);
    // Password sign-in; the user name is trimmed, the password sent as given.
    void performAuth(const std::string& userName, const std::string& password, const AuthCallback& callback);
    // Signs out; until the service has answered, relogin and new-session
    // notices are dropped. Reports nothing.
    void logOut();
    void authTwoFactor(const std::string& code, const AuthCallback& callback);
    void authTwoFactorResend(const AuthCallback& callback);
    void checkpointSelect(int choice, const AuthCallback& callback);
    void checkpointConfirm(const std::string& code, const AuthCallback& callback);
    void reloginRequired(const AuthCallback& callback);
    void newSessionReceived(const AuthCallback& callback);
    void setSessionId(const std::string& sessionId);
    void resetUserName(const std::string& userName);
    std::string getSessionId() const;
    bool isAuthTwoFactor() const;
    std::string authTwoFactorPhone() const;
    std::string authTwoFactorMessage() const;
    boost::shared_ptr<AuthToken> getAuthToken() const;
    bool isCheckpointRequired() const;
    std::vector<std::string> checkpointData() const;
    void instagramChallenge(const ChallengeCallback& callback);
    // The session's notices.
    void onReloginRequired(const std::string& reason);
    void onNewSessionReceived(const std::string& sessionId);
    void challengeReceived(const std::string& type);

protected:
    NimbraCore(const std::wstring& folder, bool noThumbnails, const NimbraCoreSettings& settings);

private:
    struct Deleter;
    using Reporter = boost::function<void(boost::shared_ptr<orvane::instagram::AuthPerform>)>;

    bool isShutDown() const;
    void loadImpl(const boost::shared_ptr<Controller::Impl>& controller,
                  const ApplicationContext::LoadFolderCallback& callback);
    void loadInternalSettings();
    void releaseHeldUntilLoaded();
    // `restored` becomes true when the backup took the place of a damaged,
    // lost or emptied file.
    int createDb(bool& restored);
    int loadFromDb();
    int backupDb();
    void createUsers();
    void initAuth();
    static bool changeLocationImpl(const std::wstring& from, const std::wstring& to);
    std::wstring databasePath() const;
    std::wstring backupPath() const;
    void logError(const std::string& text) const;
    void logInfo(const std::string& text) const;
    TimePoint now() const;
    // Under the core mutex: the counter's change since (day, count), as the
    // calls it asks for.
    std::vector<boost::function<void()>> counterChangesLocked(const TimePoint& day, unsigned long count) const;
    // The performer's state as reported: by the full rule (signed in,
    // two-factor, checkpoint, none) or by the signed-in rule.
    ApplicationContext::AuthState authState(bool fullRule) const;
    // The completion of a sign-in step: holds the core and reports the state
    // by the given rule, the user name and, when signed in, the picture.
    Reporter reportTo(const AuthCallback& callback, bool fullRule);
    // After Shutdown(): reports NotAuthorized at once and gives true.
    bool refusedAfterShutdown(const AuthCallback& callback) const;

    mutable boost::mutex mutex_;
    boost::shared_ptr<orvane::Log> log_;
    const std::wstring folder_;
    const std::string databaseName_;
    const bool noThumbnails_;
    boost::shared_ptr<Subscriptions> users_;
    boost::shared_ptr<orvane::instagram::AuthPerform> auth_;
    boost::shared_ptr<DataBase> database_;
    boost::shared_ptr<DataBase> stubDatabase_;
    boost::shared_ptr<DownloadManager> downloadManager_;
    std::map<std::string, orvane::instagram::InstagramElementDescription> undownloadedPhotos_;
    ApplicationSettings remoteSettings_;
    boost::shared_ptr<orvane::instagram::InternalSettigns> clientSettings_;
    boost::shared_ptr<HttpErrorModerator> httpErrorModerator_;
    std::shared_ptr<orvane::http::cookie_store> cookies_;
    boost::shared_ptr<orvane::http::HttpSessionEmulator> session_;
    AuthCallback reloginCallback_;
    AuthCallback newSessionCallback_;
    boost::shared_ptr<ParseProcessControllerSettings> processController_;
    int dailyDownloadPostsLimit_ = kNoLimit;
    boost::shared_ptr<DailyEventsCounter> dailyCounter_;
    DayChanged dayChanged_;
    CountChanged countChanged_;
    int downloadDepth_ = kNoLimit;
    // Sign-outs the performer has not finished; notices wait for none.
    std::atomic<int> logoutsRunning_{0};
    bool shutDown_ = false;
    bool loading_ = false;
    std::vector<boost::function<void()>> heldUntilLoaded_;
    boost::shared_ptr<BlendedSearch> blendedSearch_;
    // Weak: the user search holds the core, and a held searcher would keep
    // the core alive for ever. It stays while a search of it runs.
    boost::weak_ptr<SearchUsers> searchUsers_;
    ChallengeCallback challengeCallback_;
    boost::unordered_set<std::string> reportedChallenges_;
    Clock clock_;
};

} // namespace orvane::instagram2
