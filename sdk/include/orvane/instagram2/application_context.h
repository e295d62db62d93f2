#pragma once
// The vocabulary in which the application and the photo library store talk
// about a library: creation settings, the callback records of a load and of a
// source job, the handle of a stored source, the session states and the
// result code of every load and import.

#include "orvane/controller.h"
#include "orvane/http/http_context.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram2/source_records.h"
#include "orvane/instagram2/subscription_filter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include <chrono>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvane {
class Log;
}

namespace orvane::instagram2 {

class NimbraCore;
class Subscription;
class Photo;
struct SearchResult;

class ApplicationContext : public boost::enable_shared_from_this<ApplicationContext> {
public:
    // How the library reaches the photo service.
    struct Connection {
        // Unset: the built-in hosts (the hosts are one setting of the process).
        boost::optional<orvane::instagram::ServiceHosts> hosts;
        // Unset: direct.
        boost::optional<orvane::http::HttpProxySettings> proxy;
    };

    struct Settings {
        // Parse processes that may run at once.
        std::int32_t simultaneousProcessCount = 2;
        boost::shared_ptr<orvane::Log> log;
        // Base name of the library database; empty means "nimbra".
        std::string databaseName;
        Connection connection;
    };

    enum ErrorCode : std::int32_t {
        Success = 0,
        UnexpectedError = 1,
        PageRequestFailed = 2,
        ParseFailed = 3,
        Cancelled = 4,
        EmptyResult = 5,
        FolderCreationFailed = 7,
        NotEnoughDiskSpace = 8,
        NotFound = 9,
        PostsPageFailed = 10,
        TooManyPhotosInTag = 11,
        PrivateAccount = 12,
        DailyLimitReached = 13,
        DownloadDepthReached = 14,
        DatabaseVersionDowngrading = 15,
        DatabaseUnsupportedVersion = 16,
        DatabaseCreationFailed = 17,
        DatabaseLoadingFailed = 18,
        DatabaseBackupFailed = 19,
    };

    enum AuthState : std::int32_t {
        NotAuthorized = 0,
        TwoFactorRequired = 1,
        Authorized = 2,
        CheckpointRequired = 3,
    };

    // State, user name, and a further text from the authorised user's record.
    using AuthCallback = boost::function<void(AuthState, const std::string&, const std::string&)>;

    // One stored source, handed out by the library load.
    class UserHandle;

    // Every field may be empty; an empty one is skipped.
    struct LoadFolderCallback {
        boost::function<void(const boost::shared_ptr<UserHandle>&)> subscriptionLoaded;
        boost::function<void(ErrorCode)> loadFinished;
    };

    // Every field may be empty; an empty one is skipped.
    struct LoadUserCallback {
        boost::function<void(const boost::shared_ptr<Subscription>&)> loadStarted;
        boost::function<void(const boost::shared_ptr<Photo>&)> photoLoaded;
        boost::function<void(ErrorCode)> loadFinished;
        boost::function<void(const boost::shared_ptr<Photo>&)> photoDownloaded;
        // Source identifier and private flag.
        boost::function<void(const std::string&, bool)> userNameResolved;
        boost::function<void(const boost::shared_ptr<Photo>&)> profilePicDownloaded;
    };

    struct SearchUsersCallBack {
        boost::function<void(const std::vector<SubscripriptionInfo>&)> onUsers;
        std::function<void(bool)> onFinished;
    };

    class UserHandle {
    public:
        virtual boost::shared_ptr<Subscription> subsription() = 0;
        // Replays the stored source on a thread of its own.
        virtual void load(const LoadUserCallback& callback) = 0;
        virtual ~UserHandle() = default;
    };

    using TimePoint = std::chrono::system_clock::time_point;

    // The library in `folder` (not opened yet: load() does that). An empty
    // database name becomes "nimbra". Throws what building the core throws.
    static boost::shared_ptr<ApplicationContext> create(const std::wstring& folder, bool noThumbnails,
                                                        const Settings& settings);

    // Opens, reads and backs up the library on a thread of its own.
    Controller load(const LoadFolderCallback& callback);
    // An import of a typed query, and a refresh of a stored source; the
    // callbacks run on the library's working pool.
    Controller parse(const std::string& query, const SubscriptionFilter& filter, const LoadUserCallback& callback);
    Controller update(const boost::shared_ptr<Subscription>& source, const LoadUserCallback& callback);
    // The top search (users, hashtags, places) and the user search.
    Controller blendedSearch(const std::string& query,
                             const boost::function<void(const std::vector<SearchResult>&)>& callback);
    Controller searchUsers(const std::string& query, const SearchUsersCallBack& callback);
    // Resolves the query only: (source identifier, private flag).
    Controller username(const std::string& query, const boost::function<void(const std::string&, bool)>& callback);

    void Shutdown();
    void setInternalSettingsUrl(const std::vector<std::string>& addresses);
    void checkAuth(const AuthCallback& callback) const;
    void performAuth(const std::string& userName, const std::string& password, const AuthCallback& callback);
    void logOut();
    void authTwoFactor(const std::string& code, const AuthCallback& callback);
    void authTwoFactorResend(const AuthCallback& callback);
    void checkpointSelect(int choice, const AuthCallback& callback);
    void checkpointConfirm(const std::string& code, const AuthCallback& callback);
    void reloginRequired(const AuthCallback& callback);
    void newSessionReceived(const AuthCallback& callback);
    void setSessionId(const std::string& sessionId);
    std::string getSessionId() const;
    bool isAuthTwoFactor() const;
    bool isCheckpointRequired() const;
    std::string authTwoFactorPhone() const;
    std::string authTwoFactorMessage() const;
    std::vector<std::string> checkpointData() const;
    void instagramChallenge(const boost::function<void(const std::string&)>& callback);
    void resetUserName(const std::string& userName);

    void remove(const boost::shared_ptr<Subscription>& source);
    void updateSubscriptionFilters(const boost::shared_ptr<Subscription>& source, const SubscriptionFilter& filter);
    static void changeLocation(const std::wstring& from, const std::wstring& to,
                               const boost::function<void(bool)>& done);
    std::string databaseFileName() const;
    orvane::http::HttpApplicationContext& getHttpContext();

    int getSimultaneousProcessCount() const;
    void setSimultaneousProcessCount(int count);
    int getDownloadDepth() const;
    void setDownloadDepth(int depth);
    int getDailyDownloadPostsLimit() const;
    void setDailyDownloadPostsLimit(int limit);
    void initDailyEventsCounter(const TimePoint& day, std::uint64_t count,
                                const boost::function<void(const TimePoint&)>& dayChanged,
                                const boost::function<void(std::uint64_t)>& countChanged);
    int getDailyDownloadPostsCount() const;

    // The core behind the facade, for the store's own tests and tools.
    const boost::shared_ptr<NimbraCore>& core() const { return core_; }

private:
    explicit ApplicationContext(const boost::shared_ptr<NimbraCore>& core);

    boost::shared_ptr<NimbraCore> core_;
};

} // namespace orvane::instagram2
