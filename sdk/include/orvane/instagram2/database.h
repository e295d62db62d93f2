#pragma once
// The photo library's store: sources, their posts and paging intervals in
// one SQLite file (schema version 20; files of versions 10 to 19 are
// migrated on open). The core holds a stub until the real store opens.
//
// Misuse raises std::runtime_error; SQLite failures the wrapper's
// sqlite_error. Every operation is safe from any thread.

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace orvane::instagram2 {

class NimbraCore;
class Subscriptions;
class SubscriptionImpl;
class PhotoImpl;

// The file's schema version is older than any this program migrates.
class DatabaseUnsupportedVersionException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file was written by a newer program.
class DatabaseVersionDowngradingException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file fails SQLite's quick check, or is no database at all.
class DatabaseDamagedException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opening would have made a table (the file is missing, empty or lost a
// table), and the caller asked for a refusal instead.
class DatabaseTablesMissingException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What an open does about a missing table: make it empty, or refuse
// (DatabaseTablesMissingException) before writing anything.
enum class MissingTables { Create, Refuse };

class DataBaseImpl : private boost::noncopyable {
public:
    virtual ~DataBaseImpl() = default;

    // Reads every source with its posts (in post order) and intervals.
    virtual boost::shared_ptr<Subscriptions> load(const boost::shared_ptr<NimbraCore>& core) = 0;
    // Copies the whole database into the file at `path`; a database that
    // fails the quick check is not copied (DatabaseDamagedException).
    virtual void backup(const std::wstring& path) = 0;
    // Inserts the source (drawing its identifier) or updates its row.
    virtual boost::uuids::uuid addSubscription(const boost::shared_ptr<SubscriptionImpl>& subscription) = 0;
    // Inserts the photo (returns the new row id) or updates its row.
    virtual std::int64_t addPhoto(const boost::shared_ptr<PhotoImpl>& photo) = 0;
    // The photo's id, or -1 when its row is gone.
    virtual std::int64_t updatePhotoState(const boost::shared_ptr<PhotoImpl>& photo) = 0;
    virtual void removeSubscription(const boost::shared_ptr<SubscriptionImpl>& subscription) = 0;
    // Intervals, photos and row of the source, in one transaction.
    virtual void removeSubscription(const boost::uuids::uuid& identifier) = 0;
    virtual std::string readMetadata(const std::string& name) const = 0;
    virtual void addSubscriptionIntervalId(const boost::shared_ptr<SubscriptionImpl>& subscription,
                                           const std::string& lastId, std::int64_t ts, std::int64_t depth) = 0;
    virtual void removeSubscriptionIntervalId(const boost::shared_ptr<SubscriptionImpl>& subscription,
                                              const std::string& lastId) = 0;
    virtual void shutdown() = 0;
    // Deletes the rows stored under `oldIdentifier` and stores `subscription`
    // as a new source, in one transaction; returns its new identifier.
    virtual boost::uuids::uuid replaceSubscription(const boost::uuids::uuid& oldIdentifier,
                                                   const boost::shared_ptr<SubscriptionImpl>& subscription) = 0;
};

class DataBase : private boost::noncopyable {
public:
    // Opens or creates the database file and brings it to the current
    // version. A file is refused without a single write when its version is
    // not one this program reads (DatabaseUnsupportedVersionException,
    // DatabaseVersionDowngradingException), when it fails the quick check
    // (DatabaseDamagedException) or when it lacks a table and `missing` says
    // Refuse (DatabaseTablesMissingException); other failures are what
    // SQLite throws.
    static boost::shared_ptr<DataBase> create(const std::wstring& path,
                                              MissingTables missing = MissingTables::Create);
    // A store that keeps nothing: every operation succeeds without effect.
    static boost::shared_ptr<DataBase> createStub();

    explicit DataBase(std::unique_ptr<DataBaseImpl> impl);

    // The stored schema version as text; empty for the stub.
    std::string getVersion() const;

    boost::shared_ptr<Subscriptions> load(const boost::shared_ptr<NimbraCore>& core);
    void backup(const std::wstring& path);
    boost::uuids::uuid addSubscription(const boost::shared_ptr<SubscriptionImpl>& subscription);
    std::int64_t addPhoto(const boost::shared_ptr<PhotoImpl>& photo);
    std::int64_t updatePhotoState(const boost::shared_ptr<PhotoImpl>& photo);
    void removeSubscription(const boost::shared_ptr<SubscriptionImpl>& subscription);
    void removeSubscription(const boost::uuids::uuid& identifier);
    std::string readMetadata(const std::string& name) const;
    void addSubscriptionIntervalId(const boost::shared_ptr<SubscriptionImpl>& subscription, const std::string& lastId,
                                   std::int64_t ts, std::int64_t depth);
    void removeSubscriptionIntervalId(const boost::shared_ptr<SubscriptionImpl>& subscription,
                                      const std::string& lastId);
    void shutdown();
    boost::uuids::uuid replaceSubscription(const boost::uuids::uuid& oldIdentifier,
                                           const boost::shared_ptr<SubscriptionImpl>& subscription);

private:
    std::unique_ptr<DataBaseImpl> impl_;
};

} // namespace orvane::instagram2
