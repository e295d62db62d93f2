#pragma once
// The vocabulary in which the application and the photo library store talk
// about a library: creation settings, the callback records of a load and of a
// source job, the handle of a stored source, the session states and the
// result code of every load and import.

#include "orvane/instagram2/source_records.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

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

class ApplicationContext : public boost::enable_shared_from_this<ApplicationContext> {
public:
    struct Settings {
        // Parse processes that may run at once.
        std::int32_t simultaneousProcessCount = 2;
        boost::shared_ptr<orvane::Log> log;
        // Base name of the library database; empty means "nimbra".
        std::string databaseName;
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
};

} // namespace orvane::instagram2
