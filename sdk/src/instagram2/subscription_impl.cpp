// SubscriptionImpl: one source of the library.
#include "orvane/instagram2/subscription_impl.h"

#include "orvane/http/http_utils.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram2/database.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/photo_impl.h"
#include "orvane/instagram2/post_order.h"
#include "orvane/instagram2/storage_layout.h"
#include "orvane/log.h"

#include <boost/algorithm/string/erase.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace orvane::instagram2 {

namespace {

using Lock = boost::mutex::scoped_lock;

constexpr char kLogTag[] = "SubscriptionImpl";
constexpr char kUntitled[] = "Untitle";

} // namespace

// The identifier has its own mutex, separate from the other locks of the source.
boost::optional<boost::uuids::uuid> SubscriptionDb::databaseIdentifier() const
{
    Lock lock(identifierLock_);
    return databaseIdentifier_;
}

void SubscriptionDb::setDatabaseIdentifier(const boost::uuids::uuid& identifier)
{
    Lock lock(identifierLock_);
    databaseIdentifier_ = identifier;
}

SubscriptionImplPtr SubscriptionImpl::create(const boost::shared_ptr<NimbraCore>& core)
{
    // The local subclass lets make_shared use a constructor that need not be public, so instances
    // end up shared-owned, as shared_from_this in writeToDb and the interval methods requires.
    struct Made : SubscriptionImpl {
        explicit Made(const boost::shared_ptr<NimbraCore>& core) : SubscriptionImpl(core) {}
    };
    return boost::make_shared<Made>(core);
}

SubscriptionImpl::SubscriptionImpl(const boost::shared_ptr<NimbraCore>& core)
    : core_(core), dateAdded_(std::chrono::system_clock::now())
{
}

SubscriptionImpl::~SubscriptionImpl()
{
    // Setting stopped_ and notifying wakes any waitForDownloadingComplete, which then leaves its
    // loop.
    Lock lock(lock_);
    stopped_ = true;
    downloadCondition_.notify_all();
}

std::string SubscriptionImpl::title() const
{
    // fieldsLock_ guards the descriptive fields, while lock_ guards the photos, counters,
    // intervals and download state.
    Lock lock(fieldsLock_);
    return title_;
}

std::string SubscriptionImpl::id() const
{
    Lock lock(fieldsLock_);
    return instagramId_;
}

std::string SubscriptionImpl::identifier() const
{
    Lock lock(fieldsLock_);
    // For example, a Tag titled "cats" gives "#cats", a Location gives "loc:" plus the title and
    // Saved gives "saved:" plus the title. These are the prefixes originUrl recognizes.
    switch (type_) {
    case Tag:
        return "#" + title_;
    case Location:
        return "loc:" + title_;
    case Saved:
        return "saved:" + title_;
    default:
        return title_;
    }
}

std::string SubscriptionImpl::displayName() const
{
    Lock lock(fieldsLock_);
    // Before initialization a non-empty query is shown as the name. After that, an explicit
    // display name is used, then a fallback based on the type.
    if (!initialized_ && !query_.empty())
        return query_;
    if (!displayName_.empty())
        return displayName_;
    switch (type_) {
    case Tag:
        return "#" + title_;
    case User:
    case Location:
    case Saved:
        return title_;
    default:
        return kUntitled;
    }
}

Subscription::Type SubscriptionImpl::type() const
{
    Lock lock(fieldsLock_);
    return type_;
}

bool SubscriptionImpl::getFinished() const
{
    Lock lock(lock_);
    return finished_;
}

bool SubscriptionImpl::isPrivate() const
{
    Lock lock(fieldsLock_);
    return private_;
}

std::string SubscriptionImpl::originUrl() const
{
    // query() takes and releases the lock, so the URL is built without holding it. For example,
    // "#cats" gives <origin>/explore/tags/cats/, and "alice" gives <origin>/alice/ without
    // encoding.
    const std::string q = query();
    const std::string root = instagram::ServiceHosts::current().webOrigin() + "/";
    if (boost::starts_with(q, "#"))
        return root + "explore/tags/" + http::UrlEncode(q.substr(1)) + "/";
    if (boost::starts_with(q, "loc:"))
        return root + "explore/locations/" + http::UrlEncode(q.substr(4)) + "/";
    // A valid user name is unchanged by the encoding; anything else cannot
    // reach another path of the service.
    if (boost::starts_with(q, "saved:"))
        return root + http::UrlEncode(q.substr(6)) + "/saved/";
    if (boost::starts_with(q, "http://") || boost::starts_with(q, "https://"))
        return q;
    return root + q + "/";
}

Subscription::OverflowBehavior SubscriptionImpl::overflowBehavior() const
{
    Lock lock(lock_);
    return overflowBehavior_;
}

void SubscriptionImpl::setOverflowBehavior(OverflowBehavior behavior)
{
    setOverflowBehavior(behavior, true);
}

void SubscriptionImpl::setOverflowBehavior(OverflowBehavior behavior, bool write)
{
    {
        Lock lock(lock_);
        overflowBehavior_ = behavior;
    }
    // With write false the value is set without being stored. The write happens after lock_ is
    // released.
    if (write)
        writeToDb();
}

std::uint64_t SubscriptionImpl::totalMediaCount() const
{
    Lock lock(lock_);
    // This counts every downloaded entry, including the profile picture, which none of the
    // per-kind counters include.
    return photos_.size();
}

std::uint64_t SubscriptionImpl::photosCount() const
{
    Lock lock(lock_);
    return photosCount_;
}

std::uint64_t SubscriptionImpl::videosCount() const
{
    Lock lock(lock_);
    return videosCount_;
}

std::uint64_t SubscriptionImpl::storiesCount() const
{
    Lock lock(lock_);
    return storiesCount_;
}

std::uint64_t SubscriptionImpl::highlightsCount() const
{
    Lock lock(lock_);
    return highlightsCount_;
}

std::uint64_t SubscriptionImpl::taggedPostsCount() const
{
    Lock lock(lock_);
    return taggedPostsCount_;
}

boost::shared_ptr<Photo> SubscriptionImpl::getPhotoAt(int index)
{
    return getPhotoImplAt(index);
}

boost::shared_ptr<PhotoImpl> SubscriptionImpl::getPhotoImplAt(int index)
{
    Lock lock(lock_);
    // Both negative and too-large indexes throw std::out_of_range.
    if (index < 0 || static_cast<std::size_t>(index) >= photos_.size())
        throw std::out_of_range("SubscriptionImpl: photo index out of range");
    return photos_[static_cast<std::size_t>(index)];
}

boost::shared_ptr<Photo> SubscriptionImpl::profilePic() const
{
    Lock lock(lock_);
    return profilePic_;
}

SubscriptionFilter SubscriptionImpl::filter() const
{
    Lock lock(fieldsLock_);
    return filter_;
}

SubscriptionFilter& SubscriptionImpl::filterRef()
{
    return filter_;
}

void SubscriptionImpl::attribute(const std::string& key, const std::string& value)
{
    {
        Lock lock(fieldsLock_);
        // An unchanged value skips the database write, and a changed value is written after
        // fieldsLock_ is released.
        if (getAttribute(key) == value)
            return;
        setAttribute(key, value);
    }
    writeToDb();
}

std::string SubscriptionImpl::attribute(const std::string& key) const
{
    Lock lock(fieldsLock_);
    return getAttribute(key);
}

void SubscriptionImpl::setAttributes(const std::string& text)
{
    Lock lock(fieldsLock_);
    deserializeAttributes(text);
}

std::string SubscriptionImpl::getAttributes() const
{
    Lock lock(fieldsLock_);
    return serializeAttributes();
}

SubscriptionImpl::TimePoint SubscriptionImpl::lastUpdateTime() const
{
    Lock lock(fieldsLock_);
    return lastUpdateTime_;
}

SubscriptionImpl::TimePoint SubscriptionImpl::dateAdded() const
{
    Lock lock(fieldsLock_);
    return dateAdded_;
}

std::string SubscriptionImpl::query() const
{
    Lock lock(fieldsLock_);
    return query_;
}

bool SubscriptionImpl::initialized() const
{
    Lock lock(fieldsLock_);
    return initialized_;
}

std::wstring SubscriptionImpl::downloadsFolderPath() const
{
    const boost::shared_ptr<NimbraCore> core = core_.lock();
    // Returns an empty path once the core is gone. const_pointer_cast is needed because
    // shared_from_this on a const object yields a pointer to const.
    if (!core)
        return {};
    return getDownloadPath(core->getFolder(), boost::const_pointer_cast<SubscriptionImpl>(shared_from_this()));
}

void SubscriptionImpl::setTitle(const std::string& title)
{
    Lock lock(fieldsLock_);
    title_ = title;
}

void SubscriptionImpl::setType(Type type)
{
    Lock lock(fieldsLock_);
    type_ = type;
}

void SubscriptionImpl::setIsPrivate(bool value)
{
    Lock lock(fieldsLock_);
    private_ = value;
}

void SubscriptionImpl::setInstagramId(const std::string& id)
{
    Lock lock(fieldsLock_);
    instagramId_ = id;
}

void SubscriptionImpl::setDisplayName(const std::string& name)
{
    Lock lock(fieldsLock_);
    displayName_ = name;
}

void SubscriptionImpl::setLastUpdateTime(const TimePoint& time)
{
    Lock lock(fieldsLock_);
    lastUpdateTime_ = time;
}

void SubscriptionImpl::setDateAdded(const TimePoint& time)
{
    Lock lock(fieldsLock_);
    dateAdded_ = time;
}

void SubscriptionImpl::setQuery(const std::string& query)
{
    Lock lock(fieldsLock_);
    query_ = query;
}

void SubscriptionImpl::setInitialized(bool value)
{
    Lock lock(fieldsLock_);
    initialized_ = value;
}

void SubscriptionImpl::setFinished(bool value)
{
    Lock lock(lock_);
    finished_ = value;
}

void SubscriptionImpl::writeToDb()
{
    const boost::shared_ptr<NimbraCore> core = core_.lock();
    if (!core)
        return;
    const boost::shared_ptr<DataBase> database = core->getDb();
    if (!database)
        return;
    // Any exception from the database is logged with its diagnostic information and is not
    // rethrown.
    try {
        database->addSubscription(shared_from_this());
    } catch (...) {
        logError("writeToDb: unexpected error: %1%");
    }
}

// The database is written without this source's lock held: storing a source
// takes the database's lock first and then reads the source under its own,
// so the two locks are never taken the other way round. The source's own
// parse process is the only one that changes its intervals.
void SubscriptionImpl::addInterval(const Interval& interval)
{
    // intervalDatabase takes lock_ itself, and boost::mutex is not recursive, so it must be called
    // before lock_ is taken here.
    const boost::shared_ptr<DataBase> database = intervalDatabase();
    {
        Lock lock(lock_);
        if (!database || intervals_.count(interval))
            return;
    }
    try {
        // The interval enters memory only after the database write succeeds. If the write throws,
        // intervals_ is left unchanged.
        database->addSubscriptionIntervalId(shared_from_this(), interval.lastId, interval.ts, interval.depth);
        Lock lock(lock_);
        intervals_.insert(interval);
    } catch (...) {
        logError("addInterval: can't add interval: %1%");
    }
}

void SubscriptionImpl::removeInterval(const std::string& lastId)
{
    const boost::shared_ptr<DataBase> database = intervalDatabase();
    if (!database)
        return;
    try {
        database->removeSubscriptionIntervalId(shared_from_this(), lastId);
        Lock lock(lock_);
        intervals_.erase(Interval{lastId, 0, 0});
    } catch (...) {
        logError("removeInterval: can't remove interval: %1%");
    }
}

boost::shared_ptr<DataBase> SubscriptionImpl::intervalDatabase() const
{
    boost::shared_ptr<NimbraCore> core;
    {
        Lock lock(lock_);
        core = core_.lock();
    }
    return core ? core->getDb() : boost::shared_ptr<DataBase>();
}

// Examples: "" comes before "5", "99" before "a", "9" before "10" by length, and "010" before
// "10", since their significant digits are equal and byte-wise comparison decides.
bool SubscriptionImpl::Interval::lastIdBefore(const std::string& a, const std::string& b)
{
    const auto isNumber = [](const std::string& text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // No cursor at all stays the least, as it was byte-wise.
    if (a.empty() || b.empty())
        return a.empty() && !b.empty();
    const bool aNumber = isNumber(a);
    const bool bNumber = isNumber(b);
    if (aNumber != bNumber)
        return aNumber;
    if (!aNumber)
        return a < b;
    // Any length: without leading zeros the shorter number is the smaller,
    // and equal lengths compare digit by digit. "010" and "10" stay two
    // cursors, the text deciding.
    const auto significant = [](const std::string& text) {
        const std::string::size_type first = text.find_first_not_of('0');
        return first == std::string::npos ? std::string_view() : std::string_view(text).substr(first);
    };
    const std::string_view x = significant(a);
    const std::string_view y = significant(b);
    if (x.size() != y.size())
        return x.size() < y.size();
    if (x != y)
        return x < y;
    return a < b;
}

SubscriptionImpl::Interval SubscriptionImpl::nextInterval() const
{
    Lock lock(lock_);
    // Returns the greatest interval in the set's ordering, or a default Interval when the set is
    // empty.
    return intervals_.empty() ? Interval() : *intervals_.rbegin();
}

void SubscriptionImpl::setIntervals(std::set<Interval> intervals)
{
    Lock lock(lock_);
    // swap installs the new set, and the old one is destroyed with the argument.
    intervals_.swap(intervals);
}

std::vector<boost::shared_ptr<PhotoImpl>> SubscriptionImpl::pendingPhotos() const
{
    std::vector<boost::shared_ptr<PhotoImpl>> pending;
    Lock lock(lock_);
    pending.reserve(pendingPhotos_.size());
    for (const auto& entry : pendingPhotos_)
        pending.push_back(entry.second);
    return pending;
}

void SubscriptionImpl::addPhoto(const boost::shared_ptr<PhotoImpl>& photo)
{
    const std::string& id = photo->element().id;
    {
        Lock lock(lock_);
        // A downloaded photo leaves pending and joins photos_, and the first matching kind is
        // counted once. The profile picture replaces profilePic_ and is counted in no category.
        if (photo->downloaded()) {
            pendingPhotos_.erase(id);
            photos_.push_back(photo);
            const auto& element = photo->element();
            if (photo->isProfilePic())
                profilePic_ = photo;
            else if (PhotoHelper::isPhoto(element))
                ++photosCount_;
            else if (PhotoHelper::isVideo(element))
                ++videosCount_;
            else if (PhotoHelper::isStory(element))
                ++storiesCount_;
            else if (PhotoHelper::isHighlights(element))
                ++highlightsCount_;
            else if (PhotoHelper::isTaggedPost(element))
                ++taggedPostsCount_;
        } else {
            // emplace keeps any existing pending entry with the same id.
            pendingPhotos_.emplace(id, photo);
        }
    }
    addPhotoId(id);
}

void SubscriptionImpl::addPhotoId(const std::string& id)
{
    Lock lock(lock_);
    // An id containing '#' is also stored without it, so "12#3" makes both "12#3" and "123" known
    // to exist.
    seenIds_.insert(id);
    if (id.find('#') != std::string::npos)
        seenIds_.insert(boost::algorithm::erase_all_copy(id, "#"));
}

bool SubscriptionImpl::exist(const std::string& id) const
{
    Lock lock(lock_);
    return seenIds_.count(id) != 0;
}

void SubscriptionImpl::sort()
{
    Lock lock(lock_);
    // Sorts in descending order by the element's operator>. The sort is stable, so equal elements
    // keep their insertion order.
    std::stable_sort(photos_.begin(), photos_.end(),
                     [](const boost::shared_ptr<PhotoImpl>& a, const boost::shared_ptr<PhotoImpl>& b) {
                         return a->element() > b->element();
                     });
}

void SubscriptionImpl::enqueueDownloadPhoto()
{
    Lock lock(lock_);
    ++pendingDownloads_;
}

void SubscriptionImpl::onDownloadPhoto()
{
    Lock lock(lock_);
    // Calls made at zero are ignored. Waiters are woken only when the count reaches zero.
    if (pendingDownloads_ > 0 && --pendingDownloads_ == 0)
        downloadCondition_.notify_all();
}

bool SubscriptionImpl::waitForDownloadingComplete(const boost::shared_ptr<orvane::Controller::Impl>& controller)
{
    Lock lock(lock_);
    while (pendingDownloads_ > 0 && !stopped_) {
        if (controller && controller->isCancel())
            break;
        // Waiting in one-second steps lets a cancellation be noticed even without a notification.
        // The result is false when the loop was left by cancellation or stopping while downloads
        // were still pending.
        downloadCondition_.wait_for(lock, boost::chrono::seconds(1));
    }
    return pendingDownloads_ == 0;
}

void SubscriptionImpl::logError(const std::string& format) const
{
    const boost::shared_ptr<NimbraCore> core = core_.lock();
    Log* log = core ? core->log() : nullptr;
    // format must contain %1%. This is called only from catch blocks, so a current exception
    // exists to describe.
    if (log)
        log->write(LogLevel::Error, kLogTag,
                   boost::format(format) % boost::current_exception_diagnostic_information());
}

} // namespace orvane::instagram2
