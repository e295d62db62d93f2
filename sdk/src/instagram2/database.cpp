/*
 * Gives the library one storage interface, `DataBase`, whose methods each forward to a
 * `DataBaseImpl` chosen when it is built. `create` picks the SQLite-backed store at `path`, and
 * `createStub` picks an in-file stub that stores nothing. Callers treat both the same way. With
 * the stub, reads come back empty, ids come back as the nil uuid or -1, and writes are dropped.
 * Apart from `getVersion`, which reads the "version" metadata entry, the methods add no logic of
 * their own. Results and exceptions pass through unchanged.
 */
#include "orvane/instagram2/database.h"

#include "instagram2/database_sqlite.h"
#include "orvane/instagram2/subscriptions.h"

#include <boost/uuid/nil_generator.hpp>

#include <utility>

namespace orvane::instagram2 {

namespace {

// Keeps nothing: the core's store until the database opens, and for good
// when it cannot.
class DataBaseStub : public DataBaseImpl {
public:
    // `load` returns a null pointer rather than an empty collection, so a caller of the stub must
    // cope with null.
    boost::shared_ptr<Subscriptions> load(const boost::shared_ptr<NimbraCore>&) override { return {}; }
    void backup(const std::wstring&) override {}
    // The nil uuid stands for "not stored". `replaceSubscription` returns it in the same way.
    boost::uuids::uuid addSubscription(const boost::shared_ptr<SubscriptionImpl>&) override
    {
        return boost::uuids::nil_uuid();
    }
    // -1 is returned in place of a row id, for new photos and for state updates alike.
    std::int64_t addPhoto(const boost::shared_ptr<PhotoImpl>&) override { return -1; }
    std::int64_t updatePhotoState(const boost::shared_ptr<PhotoImpl>&) override { return -1; }
    void removeSubscription(const boost::shared_ptr<SubscriptionImpl>&) override {}
    void removeSubscription(const boost::uuids::uuid&) override {}
    // Every metadata name reads as the empty string, so `getVersion` on the stub gives "".
    std::string readMetadata(const std::string&) const override { return {}; }
    void addSubscriptionIntervalId(const boost::shared_ptr<SubscriptionImpl>&, const std::string&, std::int64_t,
                                   std::int64_t) override
    {
    }
    void removeSubscriptionIntervalId(const boost::shared_ptr<SubscriptionImpl>&, const std::string&) override {}
    void shutdown() override {}
    boost::uuids::uuid replaceSubscription(const boost::uuids::uuid&,
                                           const boost::shared_ptr<SubscriptionImpl>&) override
    {
        return boost::uuids::nil_uuid();
    }
};

} // namespace

// Anything the SQLite implementation's constructor throws reaches the caller.
// `openLibraryDatabase` relies on this: it catches `DatabaseDamagedException` and
// `DatabaseTablesMissingException` coming out of this call. `missing` says whether absent tables
// may be created.
boost::shared_ptr<DataBase> DataBase::create(const std::wstring& path, MissingTables missing)
{
    return boost::make_shared<DataBase>(std::make_unique<DataBaseSQLite>(path, missing));
}

boost::shared_ptr<DataBase> DataBase::createStub()
{
    return boost::make_shared<DataBase>(std::make_unique<DataBaseStub>());
}

// Both factories pass a freshly made, non-null implementation. The object owns it alone through
// `impl_`.
DataBase::DataBase(std::unique_ptr<DataBaseImpl> impl) : impl_(std::move(impl)) {}

// The version comes back as stored text, such as "20", not as a number. The stub and a missing
// entry both give "".
std::string DataBase::getVersion() const
{
    return impl_->readMetadata("version");
}

boost::shared_ptr<Subscriptions> DataBase::load(const boost::shared_ptr<NimbraCore>& core)
{
    return impl_->load(core);
}

void DataBase::backup(const std::wstring& path)
{
    impl_->backup(path);
}

boost::uuids::uuid DataBase::addSubscription(const boost::shared_ptr<SubscriptionImpl>& subscription)
{
    return impl_->addSubscription(subscription);
}

std::int64_t DataBase::addPhoto(const boost::shared_ptr<PhotoImpl>& photo)
{
    return impl_->addPhoto(photo);
}

std::int64_t DataBase::updatePhotoState(const boost::shared_ptr<PhotoImpl>& photo)
{
    return impl_->updatePhotoState(photo);
}

void DataBase::removeSubscription(const boost::shared_ptr<SubscriptionImpl>& subscription)
{
    impl_->removeSubscription(subscription);
}

void DataBase::removeSubscription(const boost::uuids::uuid& identifier)
{
    impl_->removeSubscription(identifier);
}

std::string DataBase::readMetadata(const std::string& name) const
{
    return impl_->readMetadata(name);
}

void DataBase::addSubscriptionIntervalId(const boost::shared_ptr<SubscriptionImpl>& subscription,
                                         const std::string& lastId, std::int64_t ts, std::int64_t depth)
{
    impl_->addSubscriptionIntervalId(subscription, lastId, ts, depth);
}

void DataBase::removeSubscriptionIntervalId(const boost::shared_ptr<SubscriptionImpl>& subscription,
                                            const std::string& lastId)
{
    impl_->removeSubscriptionIntervalId(subscription, lastId);
}

void DataBase::shutdown()
{
    impl_->shutdown();
}

boost::uuids::uuid DataBase::replaceSubscription(const boost::uuids::uuid& oldIdentifier,
                                                 const boost::shared_ptr<SubscriptionImpl>& subscription)
{
    return impl_->replaceSubscription(oldIdentifier, subscription);
}

} // namespace orvane::instagram2
