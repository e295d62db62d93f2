/*
 * Maps the library's sources, photos and intervals between SubscriptionImpl and PhotoImpl objects
 * and the three SQLite tables, through fixed SQL text whose parameter positions must match the
 * binding helpers below. load reads the three tables under one lock, logs and skips rows that fail
 * to read, and attaches photos and intervals to their sources by uuid. The write operations hold
 * the connection's lock for their whole run, and the removal paths run inside a transaction. The
 * two photo statements are prepared once, reset on reuse and released before the connection
 * closes. A backup is preceded by a quick check, except for the first backup after the open.
 */
#include "instagram2/database_sqlite.h"

#include "instagram2/database_schema.h"
#include "orvane/SQLiteDataReader.h"
#include "orvane/SQLiteDbMetadata.h"
#include "orvane/SQLiteStatement.h"
#include "orvane/SQLiteTransaction.h"
#include "orvane/encoding.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/photo_impl.h"
#include "orvane/instagram2/post_order.h"
#include "orvane/instagram2/subscriptions.h"
#include "orvane/log.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/format.hpp>
#include <boost/functional/hash.hpp>
#include <boost/throw_exception.hpp>
#include <boost/uuid/random_generator.hpp>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvane::instagram2 {

namespace {

using orvane::instagram::InstagramElementDescription;
using LockType = sqlite::Connection::LockType;
using Clock = std::chrono::system_clock;
using UuidHash = boost::hash<boost::uuids::uuid>;

// readSubscription reads by position, so this column order fixes its indexes 0 to 19; a change
// here must be made there as well.
const char* const kSelectSubscriptions =
    "SELECT id, query, type, finished, private, date_added, instagram_id, overflow_behavior, from_date_time, "
    "to_date_time, downloadPhotos, downloadVideos, downloadStories, downloadHighlights, downloadTaggedPosts, "
    "attributes, display_name, last_update_time, raw_query, initialized FROM subscriptions ORDER BY date_added ASC";
// readPhoto reads these columns by index 0 to 14. The photos table's query column is written but
// never read back.
const char* const kSelectPhotos =
    "SELECT id, subscriptionId, instagram_id, web_url, thumbnail_url, media_url, title, is_video, created_time, "
    "thumbnail_file, file, state, locationId, ownerName, locationName FROM photos";
// load reads these as owner, lastId, ts and depth, at indexes 0 to 3.
const char* const kSelectIntervals = "SELECT subscriptionId, lastId, ts, depth FROM intervals";
// Takes 20 parameters: id at 0, then the fields that bindSubscriptionFields writes from 1 with
// date_added included, so those fields fill 1 to 19.
const char* const kInsertSubscription =
    "INSERT INTO subscriptions (id, query, type, finished, private, date_added, instagram_id, overflow_behavior, "
    "from_date_time, to_date_time, downloadPhotos, downloadVideos, downloadStories, downloadHighlights, "
    "downloadTaggedPosts, attributes, display_name, last_update_time, raw_query, initialized) VALUES (?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Takes 18 field parameters at 0 to 17, without date_added, then id at 18. addSubscriptionImpl
// binds the identifier at exactly that index.
const char* const kUpdateSubscription =
    "UPDATE subscriptions SET query = ?, type = ?, finished = ?, private = ?, instagram_id = ?, overflow_behavior = "
    "?, from_date_time = ?, to_date_time = ?, downloadPhotos = ?, downloadVideos = ?, downloadStories = ?, "
    "downloadHighlights = ?, downloadTaggedPosts = ?, attributes = ?, display_name = ?, last_update_time = ?, "
    "raw_query = ?, initialized = ? WHERE id = ?";
// Takes subscriptionId at 0 and the 14 fields of bindPhotoFields at 1 to 14.
const char* const kInsertPhoto =
    "INSERT INTO photos (subscriptionId, query, instagram_id, web_url, thumbnail_url, media_url, title, is_video, "
    "created_time, thumbnail_file, file, state, locationId, ownerName, locationName)VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?)";
// The same 14 fields at 0 to 13 and the row id at 14, as addPhoto binds it.
const char* const kUpdatePhoto =
    "UPDATE photos SET query = ?, instagram_id = ?, web_url = ?, thumbnail_url = ?, media_url = ?, title = ?, "
    "is_video = ?, created_time = ?, thumbnail_file = ?, file = ?, state = ?, locationId = ?, ownerName = ?, "
    "locationName = ? WHERE id = ?";
// State 0 means downloaded and 1 means not, the same mapping bindPhotoFields uses.
const char* const kUpdatePhotoState = "UPDATE photos SET state = ? WHERE id = ?";
// removeSubscriptionImpl runs this and the next two statements in this order, so the rows that
// name a source go before the source's own row.
const char* const kDeleteIntervals = "DELETE FROM intervals WHERE subscriptionId = ?";
const char* const kDeletePhotos = "DELETE FROM photos WHERE subscriptionId = ?";
const char* const kDeleteSubscription = "DELETE FROM subscriptions WHERE id = ?";
// The query column receives the source's title as it stands.
const char* const kInsertInterval =
    "INSERT INTO intervals (subscriptionId, query, lastId, ts, depth) VALUES (?, ?, ?, ?, ?)";
// Removes every row of the source with this lastId, duplicates included.
const char* const kDeleteInterval = "DELETE FROM intervals WHERE subscriptionId = ? AND lastId = ?";

const char* const kLogTag = "DataBase";

// The media kind bits of column is_video, in bit order.
boost::optional<bool> InstagramElementDescription::* const kKindBits[] = {
    &InstagramElementDescription::isVideo,     &InstagramElementDescription::inSet,
    &InstagramElementDescription::isStory,     &InstagramElementDescription::isProfilePic,
    &InstagramElementDescription::isHighlight, &InstagramElementDescription::isTaggedPost,
};

// An unset optional counts as false.
bool isSet(const boost::optional<bool>& flag)
{
    return flag && *flag;
}

// Packs each set flag at its index in kKindBits. For example, a video story sets bits 0 and 2,
// which gives 5.
int kindBits(const InstagramElementDescription& element)
{
    int bits = 0;
    for (std::size_t bit = 0; bit < std::size(kKindBits); ++bit)
        if (isSet(element.*kKindBits[bit]))
            bits |= 1 << bit;
    return bits;
}

// Writes a definite true or false into all six optionals, so a read-back element never has an
// unset flag. Bits above 5 are ignored. For example, 5 gives isVideo and isStory true and the
// other four false.
void setKindBits(InstagramElementDescription& element, int bits)
{
    for (std::size_t bit = 0; bit < std::size(kKindBits); ++bit)
        element.*kKindBits[bit] = (bits & (1 << bit)) != 0;
}

// Cuts spaces, tabs and newlines from both ends only. The result is what the subscription's query
// column holds.
std::string trimmedTitle(const SubscriptionImpl& subscription)
{
    return boost::algorithm::trim_copy_if(subscription.title(), boost::algorithm::is_any_of(" \t\n"));
}

// Floors toward minus infinity, so 1.5 s before the epoch gives -2 rather than -1. Sub-second
// parts are dropped.
std::int64_t secondsSinceEpoch(const Clock::time_point& time)
{
    return std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
}

// UTC, YYYY-MM-DDTHH:MM:SS.
std::string dateAddedText(const Clock::time_point& time)
{
    const boost::posix_time::ptime epoch(boost::gregorian::date(1970, 1, 1));
    // Adds whole seconds to the epoch. For example, 86400 gives "1970-01-02T00:00:00", with no
    // fractional part because the value holds whole seconds only.
    return boost::posix_time::to_iso_extended_string(epoch + boost::posix_time::seconds(secondsSinceEpoch(time)));
}

// Stored seconds back to a time; throws where the clock cannot hold them (a
// damaged file), which the nanosecond count would otherwise overflow.
Clock::time_point timeFromSeconds(std::int64_t seconds, const char* column)
{
    // duration_cast truncates, so any count within ±limit converts back to the clock's duration
    // without overflowing.
    constexpr std::int64_t limit =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::duration::max()).count();
    if (seconds > limit || seconds < -limit)
        BOOST_THROW_EXCEPTION(std::range_error(std::string(column) + ": time out of range"));
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(seconds)));
}

// The stored text back to a time; throws when it does not parse.
Clock::time_point parseDateAdded(std::string text)
{
    // time_from_string takes a space between the date and the time, while dateAddedText writes a
    // 'T'. For example, "1970-01-02T00:00:00" becomes "1970-01-02 00:00:00".
    std::replace(text.begin(), text.end(), 'T', ' ');
    const boost::posix_time::ptime epoch(boost::gregorian::date(1970, 1, 1));
    // Malformed text throws here. A special value is refused on the next line rather than
    // converted.
    const boost::posix_time::ptime time = boost::posix_time::time_from_string(text);
    if (time.is_special())
        BOOST_THROW_EXCEPTION(std::runtime_error("date_added: not a time: " + text));
    return timeFromSeconds((time - epoch).total_seconds(), "date_added");
}

// Parameters from `index` on: every subscription column but id, in table
// order; date_added only `withDateAdded` (an update never changes it).
void bindSubscriptionFields(const sqlite::Statement& statement, const LockType& lock, SubscriptionImpl& subscription,
                            int index, bool withDateAdded)
{
    // The filter is read once and then bound field by field.
    const SubscriptionFilter filter = subscription.filter();
    // The trimmed title goes to the query column, query() goes to raw_query and id() goes to
    // instagram_id, matching the order of the SQL text.
    statement.bind(lock, index++, trimmedTitle(subscription));
    statement.bind(lock, index++, static_cast<int>(subscription.type()));
    statement.bind(lock, index++, subscription.getFinished());
    statement.bind(lock, index++, subscription.isPrivate());
    // This shifts every later index by one: the insert fills 1 to 19 and the update fills 0 to 17.
    if (withDateAdded)
        statement.bind(lock, index++, dateAddedText(subscription.dateAdded()));
    statement.bind(lock, index++, subscription.id());
    statement.bind(lock, index++, static_cast<int>(subscription.overflowBehavior()));
    statement.bind(lock, index++, filter.fromDateTime);
    statement.bind(lock, index++, filter.toDateTime);
    statement.bind(lock, index++, filter.downloadPhotos);
    statement.bind(lock, index++, filter.downloadVideos);
    statement.bind(lock, index++, filter.downloadStories);
    statement.bind(lock, index++, filter.downloadHighlights);
    statement.bind(lock, index++, filter.downloadTaggedPosts);
    statement.bind(lock, index++, subscription.getAttributes());
    statement.bind(lock, index++, subscription.displayName());
    // Stored as whole seconds. readSubscription turns them back with timeFromSeconds.
    statement.bind(lock, index++, secondsSinceEpoch(subscription.lastUpdateTime()));
    statement.bind(lock, index++, subscription.query());
    statement.bind(lock, index++, subscription.initialized());
}

// Parameters 1 to 14 (0-based): the photo's columns after subscriptionId.
void bindPhotoFields(const sqlite::Statement& statement, const LockType& lock, const PhotoImpl& photo,
                     const SubscriptionImpl& subscription, int index)
{
    const InstagramElementDescription& element = photo.element();
    // The photo's query column gets the source title untrimmed, unlike the subscription's own
    // query column.
    statement.bind(lock, index++, subscription.title());
    statement.bind(lock, index++, element.id);
    statement.bind(lock, index++, element.permalink);
    statement.bind(lock, index++, element.thumbnailUrl);
    // Stored in media_url. readPhoto returns it as displayUrl, and prepare copies it to videoUrl
    // for videos.
    statement.bind(lock, index++, PhotoHelper::mediaUrl(element));
    statement.bind(lock, index++, element.caption);
    statement.bind(lock, index++, kindBits(element));
    statement.bind(lock, index++, element.takenAt);
    statement.bind(lock, index++, orvane::wstring_to_utf8(photo.thumbnailFileNameRelative()));
    statement.bind(lock, index++, orvane::wstring_to_utf8(photo.fileNameRelative()));
    // Inverted: 0 is stored for a downloaded photo.
    statement.bind(lock, index++, photo.downloaded() ? 0 : 1);
    // Without a location, both the id and the name are stored as empty strings.
    statement.bind(lock, index++, element.location ? element.location->id : std::string());
    statement.bind(lock, index++, element.ownerUsername);
    statement.bind(lock, index++, element.location ? element.location->name : std::string());
}

// Reads every column before creating the object, so a bad date_added throws before any
// SubscriptionImpl exists. A bad lastUpdate throws later, and the partly built object is dropped.
// load catches both and skips the row.
SubscriptionImplPtr readSubscription(const LockType& lock, const sqlite::DataReader& row,
                                     const boost::shared_ptr<NimbraCore>& core)
{
    boost::uuids::uuid identifier;
    std::string title, dateAdded, instagramId, attributes, displayName, rawQuery;
    int type = 0, finished = 0, isPrivate = 0, overflow = 0, initialized = 0;
    // The five download switches, in column order 10 to 14.
    int switches[5] = {};
    std::int64_t from = 0, to = 0, lastUpdate = 0;
    row.get(lock, 0, identifier);
    row.get(lock, 1, title);
    row.get(lock, 2, type);
    row.get(lock, 3, finished);
    row.get(lock, 4, isPrivate);
    row.get(lock, 5, dateAdded);
    row.get(lock, 6, instagramId);
    row.get(lock, 7, overflow);
    row.get(lock, 8, from);
    row.get(lock, 9, to);
    for (int i = 0; i < 5; ++i)
        row.get(lock, 10 + i, switches[i]);
    row.get(lock, 15, attributes);
    row.get(lock, 16, displayName);
    row.get(lock, 17, lastUpdate);
    row.get(lock, 18, rawQuery);
    row.get(lock, 19, initialized);
    const Clock::time_point added = parseDateAdded(dateAdded);

    SubscriptionImplPtr subscription = SubscriptionImpl::create(core);
    subscription->setDatabaseIdentifier(identifier);
    subscription->setTitle(title);
    subscription->setType(static_cast<Subscription::Type>(type));
    subscription->setFinished(finished != 0);
    subscription->setIsPrivate(isPrivate != 0);
    subscription->setDateAdded(added);
    subscription->setInstagramId(instagramId);
    subscription->setOverflowBehavior(static_cast<Subscription::OverflowBehavior>(overflow), false);
    SubscriptionFilter& filter = subscription->filterRef();
    filter.fromDateTime = from;
    filter.toDateTime = to;
    filter.downloadPhotos = switches[0] != 0;
    filter.downloadVideos = switches[1] != 0;
    filter.downloadStories = switches[2] != 0;
    filter.downloadHighlights = switches[3] != 0;
    filter.downloadTaggedPosts = switches[4] != 0;
    subscription->setAttributes(attributes);
    subscription->setDisplayName(displayName);
    subscription->setLastUpdateTime(timeFromSeconds(lastUpdate, "lastUpdate"));
    subscription->setQuery(rawQuery);
    subscription->setInitialized(initialized != 0);
    return subscription;
}

// Staging record for one photo row. Its element is moved into the PhotoImpl that load creates.
struct PhotoRow {
    std::int64_t databaseId = 0;
    InstagramElementDescription element;
    std::string thumbnailFile;
    std::string file;
    bool downloaded = false;
};

// Stored relative paths may hold backslashes, and each one becomes a forward slash.
std::string withForwardSlashes(std::string path)
{
    boost::algorithm::replace_all(path, "\\", "/");
    return path;
}

// `owner` receives column 1 so that load can find the source without a second read.
PhotoRow readPhoto(const LockType& lock, const sqlite::DataReader& row, boost::uuids::uuid& owner)
{
    PhotoRow photo;
    InstagramElementDescription& element = photo.element;
    int kind = 0, state = 0;
    std::string locationId, locationName;
    row.get(lock, 0, photo.databaseId);
    row.get(lock, 1, owner);
    row.get(lock, 2, element.id);
    row.get(lock, 3, element.permalink);
    row.get(lock, 4, element.thumbnailUrl);
    row.get(lock, 5, element.displayUrl);
    row.get(lock, 6, element.caption);
    row.get(lock, 7, kind);
    row.get(lock, 8, element.takenAt);
    row.get(lock, 9, photo.thumbnailFile);
    row.get(lock, 10, photo.file);
    row.get(lock, 11, state);
    row.get(lock, 12, locationId);
    row.get(lock, 13, element.ownerUsername);
    row.get(lock, 14, locationName);
    setKindBits(element, kind);
    // The location is always engaged after a read, even with an empty id and name, so prepare
    // tests the id's emptiness rather than whether the location is present.
    element.location = orvane::instagram::SimpleLocation{std::move(locationId), std::move(locationName), {}};
    photo.thumbnailFile = withForwardSlashes(photo.thumbnailFile);
    photo.file = withForwardSlashes(photo.file);
    // Inverse of the state written by bindPhotoFields: only 0 means downloaded.
    photo.downloaded = state == 0;
    return photo;
}

// What a stored row does not hold is filled from its source.
void prepare(PhotoRow& photo, const SubscriptionImpl& subscription)
{
    InstagramElementDescription& element = photo.element;
    // A photo that is not downloaded has its thumbnail URL cleared.
    if (!photo.downloaded)
        element.thumbnailUrl.clear();
    if (isSet(element.isVideo))
        element.videoUrl = element.displayUrl;
    // A User source lends its title as the owner name when the row has none.
    if (element.ownerUsername.empty() && subscription.type() == Subscription::User)
        element.ownerUsername = subscription.title();
    // A stored location id wins. Otherwise a Location source supplies its title as the id, with an
    // empty name, and any other source leaves the empty location as it is.
    if (element.location && !element.location->id.empty())
        return;
    if (subscription.type() == Subscription::Location)
        element.location = orvane::instagram::SimpleLocation{subscription.title(), {}, {}};
}

// Nothing is written when there is no core or no log, and the row is still skipped.
void logSkippedRow(const boost::shared_ptr<NimbraCore>& core, const char* table, const std::exception& error)
{
    if (core && core->log())
        core->log()->write(LogLevel::Error, kLogTag,
                           boost::format("load: skipped an unreadable row of %1%: %2%") % table % error.what());
}

// Throws `refusal` for a source that has no database identifier yet, so nothing is bound or run
// for it.
void bindIdentifier(const sqlite::Statement& statement, const LockType& lock, int index,
                    const SubscriptionImpl& subscription, const char* refusal)
{
    const boost::optional<boost::uuids::uuid> identifier = subscription.databaseIdentifier();
    if (!identifier)
        BOOST_THROW_EXCEPTION(std::runtime_error(refusal));
    statement.bind(lock, index, *identifier);
}

} // namespace

// Opening failures, including migration errors, propagate out of the constructor.
DataBaseSQLite::DataBaseSQLite(const std::wstring& path, MissingTables missing)
    : connection_(LibrarySchema::open(orvane::wstring_to_utf8(path), missing))
{
}

DataBaseSQLite::~DataBaseSQLite()
{
    // Statements must go before their connection closes.
    LockType lock(*connection_);
    // The cached statements are released while the connection's lock is held.
    insertPhoto_.reset();
    updatePhoto_.reset();
}

// The first call prepares the statement and stores it in `slot`. Later calls reset the stored one
// so that it can be bound and run again. The slot keeps ownership between calls.
sqlite::StatementPtr DataBaseSQLite::cachedStatement(const LockType& lock, sqlite::StatementPtr& slot,
                                                     const char* sql)
{
    if (!slot)
        slot = connection_->statement(lock, sql);
    else
        slot->reset(lock);
    return slot;
}

boost::shared_ptr<Subscriptions> DataBaseSQLite::load(const boost::shared_ptr<NimbraCore>& core)
{
    // The list is created before the lock is taken.
    auto list = boost::make_shared<Subscriptions>(core);
    LockType lock(*connection_);

    sqlite::StatementPtr subscriptions = connection_->statement(lock, kSelectSubscriptions);
    // A row that throws while being read or parsed is logged and skipped, and the loop goes on to
    // the next row.
    for (sqlite::DataReaderPtr row = subscriptions->reader(lock); !row->eof(); row->next(lock)) {
        try {
            list->add(readSubscription(lock, *row, core));
        } catch (const std::exception& e) {
            logSkippedRow(core, "subscriptions", e);
        }
    }

    // Each row becomes its photo at once (the record moves into it); rows of
    // sources that were not loaded stay in the file, unused.
    struct Loaded {
        SubscriptionImplPtr source;
        std::vector<boost::shared_ptr<PhotoImpl>> photos;
    };
    // Keyed by database uuid. Each entry collects the photos of one loaded source.
    std::unordered_map<boost::uuids::uuid, Loaded, UuidHash> photos;
    for (const SubscriptionImplPtr& subscription : list->subscriptions())
        photos.emplace(*subscription->databaseIdentifier(), Loaded{subscription, {}});
    sqlite::StatementPtr photoRows = connection_->statement(lock, kSelectPhotos);
    for (sqlite::DataReaderPtr row = photoRows->reader(lock); !row->eof(); row->next(lock)) {
        boost::uuids::uuid owner;
        PhotoRow photo;
        try {
            photo = readPhoto(lock, *row, owner);
        } catch (const std::exception& e) {
            logSkippedRow(core, "photos", e);
            // The unreadable row is skipped and the rest of the table is still read.
            continue;
        }
        const auto found = photos.find(owner);
        if (found == photos.end())
            continue;
        Loaded& loaded = found->second;
        prepare(photo, *loaded.source);
        boost::shared_ptr<PhotoImpl> made =
            PhotoImpl::create(core, loaded.source, std::move(photo.element), {},
                              orvane::utf8_to_wstring(photo.thumbnailFile), orvane::utf8_to_wstring(photo.file));
        // The row id is what later calls to addPhoto and updatePhotoState use to find this row.
        made->setDatabaseId(photo.databaseId);
        made->setDownloaded(photo.downloaded);
        loaded.photos.push_back(std::move(made));
    }

    // One set of intervals for each owner. Entries for owners that were never loaded are discarded
    // when load returns.
    std::unordered_map<boost::uuids::uuid, std::set<SubscriptionImpl::Interval>, UuidHash> intervals;
    sqlite::StatementPtr intervalRows = connection_->statement(lock, kSelectIntervals);
    for (sqlite::DataReaderPtr row = intervalRows->reader(lock); !row->eof(); row->next(lock)) {
        try {
            boost::uuids::uuid owner;
            SubscriptionImpl::Interval interval;
            row->get(lock, 0, owner);
            row->get(lock, 1, interval.lastId);
            row->get(lock, 2, interval.ts);
            row->get(lock, 3, interval.depth);
            // The first row of a lastId stays.
            intervals[owner].insert(std::move(interval));
        } catch (const std::exception& e) {
            logSkippedRow(core, "intervals", e);
        }
    }

    // Attaches photos and intervals, walking the sources in the order of the subscriptions list.
    for (const SubscriptionImplPtr& subscription : list->subscriptions()) {
        const boost::uuids::uuid identifier = *subscription->databaseIdentifier();
        // A second source with the same identifier gets no photos.
        if (auto found = photos.find(identifier); found != photos.end() && found->second.source == subscription) {
            std::vector<boost::shared_ptr<PhotoImpl>>& made = found->second.photos;
            // The order is not a strict weak one: only a stable sort stays in
            // range whatever it says.
            std::stable_sort(made.begin(), made.end(),
                             [](const boost::shared_ptr<PhotoImpl>& a, const boost::shared_ptr<PhotoImpl>& b) {
                                 return a->element() < b->element();
                             });
            // Added in sorted order. Elements that compare equal keep the order they had in the
            // file.
            for (const boost::shared_ptr<PhotoImpl>& photo : made)
                subscription->addPhoto(photo);
            // Erasing the entry also means a later source with the same identifier finds nothing.
            photos.erase(found);
        }
        if (auto found = intervals.find(identifier); found != intervals.end()) {
            subscription->setIntervals(std::move(found->second));
            // Erasing hands the moved set to the first source with this identifier only, so a
            // duplicate finds no entry rather than an emptied set.
            intervals.erase(found);
        }
    }
    return list;
}

void DataBaseSQLite::backup(const std::wstring& path)
{
    const std::string target = orvane::wstring_to_utf8(path);
    LockType lock(*connection_);
    // A damaged copy over the last good one would be the only copy left.
    // The open checked the file: the first backup after it needs no second
    // pass over the whole file.
    if (!std::exchange(checkedByOpen_, false))
        LibrarySchema::requireSound(*connection_, lock);
    // The target is created and restricted to its owner before any data is copied into it.
    LibrarySchema::restrictToOwner(target);
    connection_->backup(lock, target, false);
}

boost::uuids::uuid DataBaseSQLite::addSubscriptionImpl(const LockType& lock, SubscriptionImpl& subscription)
{
    // A source that has an identifier is updated in place and keeps its date_added. The result of
    // execute is not examined, so the same identifier is returned even when no row matched.
    if (const boost::optional<boost::uuids::uuid> identifier = subscription.databaseIdentifier()) {
        sqlite::StatementPtr update = connection_->statement(lock, kUpdateSubscription);
        bindSubscriptionFields(*update, lock, subscription, 0, false);
        update->bind(lock, 18, *identifier);
        update->execute(lock);
        return *identifier;
    }
    // A new source gets a random uuid. The object receives it only after the insert has run, so a
    // failed insert leaves the object without one.
    const boost::uuids::uuid identifier = boost::uuids::random_generator()();
    sqlite::StatementPtr insert = connection_->statement(lock, kInsertSubscription);
    insert->bind(lock, 0, identifier);
    bindSubscriptionFields(*insert, lock, subscription, 1, true);
    insert->execute(lock);
    subscription.setDatabaseIdentifier(identifier);
    return identifier;
}

boost::uuids::uuid DataBaseSQLite::addSubscription(const boost::shared_ptr<SubscriptionImpl>& subscription)
{
    // A null pointer is refused before the lock is taken.
    if (!subscription)
        BOOST_THROW_EXCEPTION(std::runtime_error("instagram: invalid pointer"));
    LockType lock(*connection_);
    return addSubscriptionImpl(lock, *subscription);
}

std::int64_t DataBaseSQLite::addPhoto(const boost::shared_ptr<PhotoImpl>& photo)
{
    // A null photo and a photo without a source are refused alike.
    boost::shared_ptr<SubscriptionImpl> subscription = photo ? photo->getSubscription() : nullptr;
    if (!subscription)
        BOOST_THROW_EXCEPTION(std::runtime_error("instagram: invalid pointer"));
    const boost::optional<boost::uuids::uuid> owner = subscription->databaseIdentifier();
    // The owner must already have a row, because its uuid fills subscriptionId.
    if (!owner)
        BOOST_THROW_EXCEPTION(std::runtime_error("instagram: transient owner"));

    LockType lock(*connection_);
    const std::int64_t databaseId = photo->getDatabaseId();
    // Row ids 1 and above are tried as an update first. Zero or a negative id goes straight to an
    // insert.
    if (databaseId >= 1) {
        sqlite::StatementPtr update = cachedStatement(lock, updatePhoto_, kUpdatePhoto);
        bindPhotoFields(*update, lock, *photo, *subscription, 0);
        update->bind(lock, 14, databaseId);
        if (update->execute(lock) > 0)
            return databaseId;
        // The row is gone: record the photo anew.
    }
    sqlite::StatementPtr insert = cachedStatement(lock, insertPhoto_, kInsertPhoto);
    insert->bind(lock, 0, *owner);
    bindPhotoFields(*insert, lock, *photo, *subscription, 1);
    insert->execute(lock);
    // The new row id is returned but not stored on the photo, so the caller must keep it for later
    // updates.
    return connection_->last_insert_rowid(lock);
}

std::int64_t DataBaseSQLite::updatePhotoState(const boost::shared_ptr<PhotoImpl>& photo)
{
    if (!photo)
        BOOST_THROW_EXCEPTION(std::runtime_error("instagram: invalid pointer"));
    const std::int64_t databaseId = photo->getDatabaseId();
    // Zero passes this check. When no row has that id, nothing changes and -1 is returned.
    if (databaseId < 0)
        BOOST_THROW_EXCEPTION(std::runtime_error("instagram: transient object"));
    LockType lock(*connection_);
    sqlite::StatementPtr update = connection_->statement(lock, kUpdatePhotoState);
    update->bind(lock, 0, photo->downloaded() ? 0 : 1);
    update->bind(lock, 1, databaseId);
    // Returns the id when a row changed and -1 when none did.
    return update->execute(lock) > 0 ? databaseId : -1;
}

void DataBaseSQLite::removeSubscription(const boost::shared_ptr<SubscriptionImpl>& subscription)
{
    if (!subscription)
        throw std::runtime_error("removeSubscription: invalid pointer");
    const boost::optional<boost::uuids::uuid> identifier = subscription->databaseIdentifier();
    if (!identifier)
        throw std::runtime_error("removeSubscription: invalid subsription id");
    // The uuid overload takes the lock itself and runs the deletes in a transaction.
    removeSubscription(*identifier);
}

void DataBaseSQLite::removeSubscriptionImpl(const LockType& lock, const boost::uuids::uuid& identifier)
{
    // The source's intervals and photos are deleted along with it.
    for (const char* sql : {kDeleteIntervals, kDeletePhotos, kDeleteSubscription}) {
        sqlite::StatementPtr remove = connection_->statement(lock, sql);
        remove->bind(lock, 0, identifier);
        remove->execute(lock);
    }
}

void DataBaseSQLite::removeSubscription(const boost::uuids::uuid& identifier)
{
    LockType lock(*connection_);
    // Left uncommitted by an exception, the transaction rolls back.
    sqlite::TransactionPtr transaction = connection_->transaction(lock);
    removeSubscriptionImpl(lock, identifier);
    transaction->commit(lock);
}

// The old source's photos and intervals are deleted as well, not moved to the replacement.
boost::uuids::uuid DataBaseSQLite::replaceSubscription(const boost::uuids::uuid& oldIdentifier,
                                                       const boost::shared_ptr<SubscriptionImpl>& subscription)
{
    if (!subscription)
        BOOST_THROW_EXCEPTION(std::runtime_error("instagram: invalid pointer"));
    LockType lock(*connection_);
    sqlite::TransactionPtr transaction = connection_->transaction(lock);
    removeSubscriptionImpl(lock, oldIdentifier);
    boost::uuids::uuid identifier;
    // When the new object still holds the old identifier, an update would match nothing, because
    // that row was just deleted. It is therefore inserted under a fresh uuid, which the object
    // receives after the commit.
    if (subscription->databaseIdentifier() == oldIdentifier) {
        // Its row is gone with the old one: store it as a new source.
        identifier = boost::uuids::random_generator()();
        sqlite::StatementPtr insert = connection_->statement(lock, kInsertSubscription);
        insert->bind(lock, 0, identifier);
        bindSubscriptionFields(*insert, lock, *subscription, 1, true);
        insert->execute(lock);
        transaction->commit(lock);
        subscription->setDatabaseIdentifier(identifier);
        return identifier;
    }
    // Otherwise it is updated under its own identifier, or inserted with a new uuid when it has
    // none.
    identifier = addSubscriptionImpl(lock, *subscription);
    transaction->commit(lock);
    return identifier;
}

std::string DataBaseSQLite::readMetadata(const std::string& name) const
{
    // Returns an empty string when no metadata entry has that name.
    return connection_->metadata()->get(name, std::string());
}

void DataBaseSQLite::addSubscriptionIntervalId(const boost::shared_ptr<SubscriptionImpl>& subscription,
                                               const std::string& lastId, std::int64_t ts, std::int64_t depth)
{
    if (!subscription)
        BOOST_THROW_EXCEPTION(std::runtime_error("instagram2: invalid pointer"));
    LockType lock(*connection_);
    sqlite::StatementPtr insert = connection_->statement(lock, kInsertInterval);
    // Throws before running anything when the source has no identifier.
    bindIdentifier(*insert, lock, 0, *subscription, "instagram2: invalid subscription");
    // Repeated lastIds are stored again; load keeps only the first one.
    insert->bind(lock, 1, subscription->title());
    insert->bind(lock, 2, lastId);
    insert->bind(lock, 3, ts);
    insert->bind(lock, 4, depth);
    insert->execute(lock);
}

void DataBaseSQLite::removeSubscriptionIntervalId(const boost::shared_ptr<SubscriptionImpl>& subscription,
                                                  const std::string& lastId)
{
    if (!subscription)
        BOOST_THROW_EXCEPTION(std::runtime_error("instagram2: invalid subscription"));
    LockType lock(*connection_);
    sqlite::StatementPtr remove = connection_->statement(lock, kDeleteInterval);
    // A source without an identifier is refused, in the same way as on insert.
    bindIdentifier(*remove, lock, 0, *subscription, "instagram2: invalid subscription");
    remove->bind(lock, 1, lastId);
    remove->execute(lock);
}

void DataBaseSQLite::shutdown()
{
    LockType lock(*connection_);
    // The cached statements are released before the close. A later destructor then resets empty
    // slots.
    insertPhoto_.reset();
    updatePhoto_.reset();
    connection_->close(lock);
}

} // namespace orvane::instagram2
