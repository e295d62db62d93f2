#pragma once
// DataBaseSQLite: the library store over one SQLite connection. Every
// operation takes the connection's lock for its whole run; the two photo
// statements, prepared once, are kept until shutdown.

#include "orvane/SQLiteConnection.h"
#include "orvane/instagram2/database.h"

namespace orvane::instagram2 {

class DataBaseSQLite : public DataBaseImpl {
public:
    // Opens the UTF-8 form of `path` and brings it to the current version
    // (LibrarySchema::open).
    DataBaseSQLite(const std::wstring& path, MissingTables missing);
    ~DataBaseSQLite() override;

    boost::shared_ptr<Subscriptions> load(const boost::shared_ptr<NimbraCore>& core) override;
    void backup(const std::wstring& path) override;
    boost::uuids::uuid addSubscription(const boost::shared_ptr<SubscriptionImpl>& subscription) override;
    std::int64_t addPhoto(const boost::shared_ptr<PhotoImpl>& photo) override;
    std::int64_t updatePhotoState(const boost::shared_ptr<PhotoImpl>& photo) override;
    void removeSubscription(const boost::shared_ptr<SubscriptionImpl>& subscription) override;
    void removeSubscription(const boost::uuids::uuid& identifier) override;
    std::string readMetadata(const std::string& name) const override;
    void addSubscriptionIntervalId(const boost::shared_ptr<SubscriptionImpl>& subscription, const std::string& lastId,
                                   std::int64_t ts, std::int64_t depth) override;
    void removeSubscriptionIntervalId(const boost::shared_ptr<SubscriptionImpl>& subscription,
                                      const std::string& lastId) override;
    void shutdown() override;
    boost::uuids::uuid replaceSubscription(const boost::uuids::uuid& oldIdentifier,
                                           const boost::shared_ptr<SubscriptionImpl>& subscription) override;

private:
    using LockType = sqlite::Connection::LockType;

    boost::uuids::uuid addSubscriptionImpl(const LockType& lock, SubscriptionImpl& subscription);
    void removeSubscriptionImpl(const LockType& lock, const boost::uuids::uuid& identifier);
    sqlite::StatementPtr cachedStatement(const LockType& lock, sqlite::StatementPtr& slot, const char* sql);

    sqlite::ConnectionPtr connection_;
    // The open's quick check still stands (no backup made since).
    bool checkedByOpen_ = true;
    sqlite::StatementPtr insertPhoto_;
    sqlite::StatementPtr updatePhoto_;
};

} // namespace orvane::instagram2
