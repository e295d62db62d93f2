#pragma once
// Notification::Storage: where the notification centre can keep its
// notifications across runs. The application installs none; a back-end
// implements these operations and is handed to Center::setStorage.
#include <boost/optional.hpp>
#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Notification {

struct StorageRecord {
    boost::optional<boost::uuids::uuid> id;   // empty in a record being saved
    std::string title;                        // UTF-8
    std::string description;                  // UTF-8
    int type = 0;                             // a NotificationType::Type value
    std::int64_t time = 0;                    // seconds since the Unix epoch
};

class Storage {
public:
    virtual ~Storage() = default;

    // Stores a record; the id under which it was stored.
    virtual boost::uuids::uuid save(const StorageRecord& record) = 0;
    // Every stored record, in storage order.
    virtual std::vector<StorageRecord> load() = 0;
    virtual void remove(const boost::uuids::uuid& id) = 0;
    virtual void clear() = 0;
};

} // namespace Notification
