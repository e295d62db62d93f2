#pragma once
// SubscriptionImpl: the store's object for one source: what the library
// knows of it (name, service id, kind, filter, flags, counters), its media,
// the ids it has seen and its paging intervals. Persistent changes reach the
// library database through the core; once the core is gone they are kept in
// memory only.
//
// Every field is guarded: the media, counters, intervals, flags and overflow
// behaviour by the source's lock, the plain fields (names, times, private
// and initialized flags) by a second small lock; getters return copies.

#include "orvane/controller.h"
#include "orvane/enable_attribute.h"
#include "orvane/instagram2/subscription.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/noncopyable.hpp>
#include <boost/optional.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/unordered_set.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/weak_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orvane::instagram2 {

class DataBase;
class NimbraCore;
class PhotoImpl;
class SubscriptionImpl;
using SubscriptionImplPtr = boost::shared_ptr<SubscriptionImpl>;

// A source as the database keys it: empty until first stored, then the
// random version-4 UUID of its row.
class SubscriptionDb : public Subscription {
public:
    boost::optional<boost::uuids::uuid> databaseIdentifier() const;
    void setDatabaseIdentifier(const boost::uuids::uuid& identifier);

private:
    mutable boost::mutex identifierLock_;
    boost::optional<boost::uuids::uuid> databaseIdentifier_;
};

class SubscriptionImpl : public SubscriptionDb,
                         public boost::enable_shared_from_this<SubscriptionImpl>,
                         private boost::noncopyable,
                         private orvane::EnableAttribute {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // A position in the source's post sequence where a paging run stopped.
    struct Interval {
        std::string lastId;
        std::int64_t ts = 0;
        std::int64_t depth = 0;
        // By lastId alone: the service's cursors are decimal post ids, so
        // two of them compare as numbers ("9" before "10"); any other text
        // comes after every number, byte-wise among themselves, and the
        // empty text before everything.
        bool operator<(const Interval& other) const { return lastIdBefore(lastId, other.lastId); }
        static bool lastIdBefore(const std::string& a, const std::string& b);
    };

    // A null core is accepted: the source then never writes and has no folder.
    static SubscriptionImplPtr create(const boost::shared_ptr<NimbraCore>& core);
    ~SubscriptionImpl() override;

    std::string title() const override;
    std::string id() const override;
    std::string identifier() const override;
    std::string displayName() const override;
    Type type() const override;
    bool getFinished() const override;
    bool isPrivate() const override;
    std::string originUrl() const override;
    OverflowBehavior overflowBehavior() const override;
    void setOverflowBehavior(OverflowBehavior behavior) override;
    std::uint64_t totalMediaCount() const override;
    std::uint64_t photosCount() const override;
    std::uint64_t videosCount() const override;
    std::uint64_t storiesCount() const override;
    std::uint64_t highlightsCount() const override;
    std::uint64_t taggedPostsCount() const override;
    boost::shared_ptr<Photo> getPhotoAt(int index) override;
    boost::shared_ptr<Photo> profilePic() const override;
    SubscriptionFilter filter() const override;
    void attribute(const std::string& key, const std::string& value) override;
    std::string attribute(const std::string& key) const override;
    TimePoint lastUpdateTime() const override;
    TimePoint dateAdded() const override;
    std::string query() const override;
    bool initialized() const override;
    std::wstring downloadsFolderPath() const override;

    // Set by the registry when it creates a source by name and by the loader.
    void setTitle(const std::string& title);
    void setType(Type type);
    void setIsPrivate(bool value);
    void setInstagramId(const std::string& id);
    void setDisplayName(const std::string& name);
    void setLastUpdateTime(const TimePoint& time);
    void setDateAdded(const TimePoint& time);
    void setQuery(const std::string& query);
    void setInitialized(bool value);
    void setFinished(bool value);
    // Writes to the database only when `write`.
    void setOverflowBehavior(OverflowBehavior behavior, bool write);
    // The filter itself; callers change it only while nothing else reads it.
    SubscriptionFilter& filterRef();
    void setAttributes(const std::string& text);
    std::string getAttributes() const;

    // Stores the source through the core's database; failures are logged.
    void writeToDb();

    // Paging intervals, written to the database first; a failed write
    // leaves the set as it was.
    void addInterval(const Interval& interval);
    void removeInterval(const std::string& lastId);
    // The interval with the greatest lastId, or an empty one.
    Interval nextInterval() const;
    // The loader's: the stored set, without a database write.
    void setIntervals(std::set<Interval> intervals);

    // A downloaded medium joins the media and its kind's counter (the profile
    // picture replaces the previous one); any other waits as pending.
    void addPhoto(const boost::shared_ptr<PhotoImpl>& photo);
    // The media waiting for their download, in post id order.
    std::vector<boost::shared_ptr<PhotoImpl>> pendingPhotos() const;
    // Seen ids: "12#34" is also seen as "1234".
    void addPhotoId(const std::string& id);
    bool exist(const std::string& id) const;
    // Throws std::out_of_range outside the media.
    boost::shared_ptr<PhotoImpl> getPhotoImplAt(int index);
    // Newest post first.
    void sort();

    // Counted downloads under way; the wait ends when they are done, the
    // controller is cancelled or the source is destroyed.
    void enqueueDownloadPhoto();
    void onDownloadPhoto();
    bool waitForDownloadingComplete(const boost::shared_ptr<orvane::Controller::Impl>& controller);

protected:
    explicit SubscriptionImpl(const boost::shared_ptr<NimbraCore>& core);

private:
    void logError(const std::string& text) const;
    // The core's database, or none once the core is gone.
    boost::shared_ptr<DataBase> intervalDatabase() const;

    boost::weak_ptr<NimbraCore> core_;
    mutable boost::mutex lock_;
    boost::condition_variable downloadCondition_;
    std::uint64_t pendingDownloads_ = 0;
    // Guards the plain fields below.
    mutable boost::mutex fieldsLock_;
    std::string title_;
    std::string instagramId_;
    Type type_ = Unresolved;
    std::map<std::string, boost::shared_ptr<PhotoImpl>> pendingPhotos_;
    std::vector<boost::shared_ptr<PhotoImpl>> photos_;
    boost::unordered_set<std::string> seenIds_;
    bool finished_ = false;
    bool stopped_ = false;
    bool private_ = false;
    std::set<Interval> intervals_;
    OverflowBehavior overflowBehavior_ = StopAtOverflow;
    std::string displayName_;
    SubscriptionFilter filter_;
    TimePoint lastUpdateTime_{};
    TimePoint dateAdded_;
    std::string query_;
    bool initialized_ = false;
    std::uint64_t photosCount_ = 0;
    std::uint64_t videosCount_ = 0;
    std::uint64_t storiesCount_ = 0;
    std::uint64_t highlightsCount_ = 0;
    std::uint64_t taggedPostsCount_ = 0;
    boost::shared_ptr<PhotoImpl> profilePic_;
};

} // namespace orvane::instagram2
