#include "instagram2/database_schema.h"

#include "orvane/SQLiteDataReader.h"
#include "orvane/SQLiteDbMetadata.h"
#include "orvane/SQLiteStatement.h"
#include "orvane/SQLiteTransaction.h"
#include "orvane/instagram2/database.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/optional.hpp>
#include <boost/throw_exception.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <iostream>
#include <iterator>
#include <stdexcept>

namespace orvane::instagram2 {

namespace {

using sqlite::Connection;
using LockType = Connection::LockType;

// Marks a file with none of the library tables. `open` then creates them directly instead of
// migrating.
constexpr int kNoVersion = -1;
// A stored version from 0 to 9 is refused. A file known only by `only_videos` that lacks some
// later columns is treated as this version, so that every column addition is tried.
constexpr int kFirstMigratedVersion = 10;
constexpr const char* kVersionKey = "version";
const char* const kUnsupported = "Unsopported database version. Database constructor failed";

// These run before the transaction opens, because SQLite will not change the journal mode to WAL
// inside a transaction. With `EXCLUSIVE`, the connection keeps its file lock once taken.
const char* const kPragmas[] = {
    "PRAGMA locking_mode = EXCLUSIVE",
    "PRAGMA synchronous = NORMAL",
    "PRAGMA temp_store = MEMORY",
    "PRAGMA journal_mode = WAL",
};
// Switched on once the migration is committed: the rebuild of the tables
// would otherwise refuse the rows of removed sources that older files keep.
const char* const kForeignKeys = "PRAGMA foreign_keys = ON";

// This is the current layout, with all five download flags. It is used only for a file that had no
// library tables at all.
const char* const kCreateSubscriptions =
    "CREATE TABLE IF NOT EXISTS subscriptions (id BLOB PRIMARY KEY, query TEXT, type INTEGER, finished INTEGER, "
    "private INTEGER, date_added TEXT, instagram_id TEXT, overflow_behavior INTEGER, from_date_time INTEGER, "
    "to_date_time INTEGER, downloadPhotos INTEGER, downloadVideos INTEGER, downloadStories INTEGER, "
    "downloadHighlights INTEGER, downloadTaggedPosts INTEGER, attributes TEXT, display_name TEXT, "
    "last_update_time INTEGER, raw_query TEXT, initialized INTEGER) WITHOUT ROWID";
// Used when a 10–15 file lacks `subscriptions`. It keeps `only_videos` and `content_type` because
// `toVersion17` reads both when it rebuilds the table.
const char* const kCreateSubscriptionsV16 =
    "CREATE TABLE IF NOT EXISTS subscriptions (id BLOB PRIMARY KEY, query TEXT, type INTEGER, finished INTEGER, "
    "private INTEGER, date_added TEXT, instagram_id TEXT, overflow_behavior INTEGER, from_date_time INTEGER, "
    "to_date_time INTEGER, only_videos INTEGER, content_type INTEGER, attributes TEXT, display_name TEXT, "
    "last_update_time INTEGER, raw_query TEXT, initialized INTEGER) WITHOUT ROWID";
// Serves both new files and 10–15 files that lack `intervals`. It already has `depth`, so
// `kIntervalDepth` has nothing left to add.
const char* const kCreateIntervals =
    "CREATE TABLE IF NOT EXISTS intervals (id INTEGER PRIMARY KEY AUTOINCREMENT, subscriptionId BLOB, query TEXT, "
    "lastId TEXT, ts INTEGER, depth INTEGER, FOREIGN KEY(subscriptionId) REFERENCES subscriptions(id))";
const char* const kCreatePhotos =
    "CREATE TABLE IF NOT EXISTS photos ( id INTEGER PRIMARY KEY AUTOINCREMENT, subscriptionId BLOB, query TEXT, "
    "instagram_id TEXT, web_url TEXT, thumbnail_url TEXT, media_url TEXT, title TEXT, is_video INTEGER, "
    "created_time INTEGER, thumbnail_file TEXT, file TEXT, state INTEGER, locationId TEXT, ownerName TEXT, "
    "locationName TEXT, FOREIGN KEY(subscriptionId) REFERENCES subscriptions(id))";
const char* const kCreatePhotosV16 =
    "CREATE TABLE IF NOT EXISTS photos (id INTEGER PRIMARY KEY AUTOINCREMENT, subscriptionId BLOB, query TEXT, "
    "instagram_id TEXT, web_url TEXT, thumbnail_url TEXT, media_url TEXT, title TEXT, is_video INTEGER, "
    "created_time INTEGER, thumbnail_file TEXT, file TEXT, state INTEGER, locationId TEXT, ownerName TEXT, "
    "locationName TEXT, FOREIGN KEY(subscriptionId) REFERENCES subscriptions(id))";

const char* const kCreateIndexes[] = {
    "CREATE INDEX IF NOT EXISTS photos_subscriptionId ON photos(subscriptionId)",
    "CREATE INDEX IF NOT EXISTS intervals_lastId ON intervals(lastId)",
    "CREATE INDEX IF NOT EXISTS intervals_subscriptionId ON intervals(subscriptionId)",
};

// Columns a file of version 10 to 15 may lack: added when the stored version
// is at most `upToVersion` and the column is missing, then filled.
struct ColumnAddition {
    // The highest stored version that can lack the column. A file stored above it is trusted to
    // have the column and is not checked.
    int upToVersion;
    const char* table;
    const char* column;
    const char* alter;
    // Runs straight after `alter`, so rows that existed before the column get a value instead of
    // NULL.
    const char* fill;
};

// Entries run in this order. Example: a file stored as 14 that lacks `raw_query` and `initialized`
// skips the 11 and 12 entries by version, skips the 14 entries because the columns exist, and gets
// both version-15 columns, filled with '' and 1. `content_type` is copied from `only_videos`.
const ColumnAddition kSubscriptionAdditions[] = {
    {11, "subscriptions", "content_type", "ALTER TABLE subscriptions ADD COLUMN content_type INTEGER",
     "UPDATE subscriptions SET content_type = only_videos"},
    {12, "subscriptions", "attributes", "ALTER TABLE subscriptions ADD COLUMN attributes TEXT",
     "UPDATE subscriptions SET attributes = ''"},
    {14, "subscriptions", "display_name", "ALTER TABLE subscriptions ADD COLUMN display_name TEXT",
     "UPDATE subscriptions SET display_name = ''"},
    {14, "subscriptions", "last_update_time", "ALTER TABLE subscriptions ADD COLUMN last_update_time INTEGER",
     "UPDATE subscriptions SET last_update_time = 0"},
    {15, "subscriptions", "raw_query", "ALTER TABLE subscriptions ADD COLUMN raw_query TEXT",
     "UPDATE subscriptions SET raw_query = ''"},
    {15, "subscriptions", "initialized", "ALTER TABLE subscriptions ADD COLUMN initialized INTEGER",
     "UPDATE subscriptions SET initialized = 1"},
};
// Kept apart from the subscription list because `intervals` may be missing. In that case it is
// created with `depth` already in place.
const ColumnAddition kIntervalDepth = {13, "intervals", "depth", "ALTER TABLE intervals ADD COLUMN depth INTEGER",
                                       "UPDATE intervals SET depth = 0"};

void addColumnIfMissing(Connection& db, const LockType& lock, int version, const ColumnAddition& addition)
{
    // Example: for version 13, the entries with `upToVersion` 11 and 12 return at once, even if
    // their column is absent. An existing column also returns, so a rerun never issues a second
    // ALTER.
    if (version > addition.upToVersion || db.has_column(lock, addition.table, addition.column))
        return;
    db.execute(lock, addition.alter);
    db.execute(lock, addition.fill);
}

// Builds the current layout in one go, so no migration step applies to a brand-new file. Each
// table is made only if absent.
void createTables(Connection& db, const LockType& lock)
{
    if (!db.has_table(lock, "subscriptions"))
        db.execute(lock, kCreateSubscriptions);
    if (!db.has_table(lock, "intervals"))
        db.execute(lock, kCreateIntervals);
    if (!db.has_table(lock, "photos"))
        db.execute(lock, kCreatePhotos);
}

// Brings a file of version 10 to 15 to the version-16 layout.
void evolveToVersion16(Connection& db, const LockType& lock, int version)
{
    if (db.has_table(lock, "subscriptions")) {
        // Each addition both checks the stored version and checks for the column, as in
        // `addColumnIfMissing`.
        for (const ColumnAddition& addition : kSubscriptionAdditions)
            addColumnIfMissing(db, lock, version, addition);
    } else {
        // A missing table is made in the 16 layout, which already holds every added column, rather
        // than in the current one. The later steps then run on it like on any 16 file.
        db.execute(lock, kCreateSubscriptionsV16);
    }
    if (db.has_table(lock, "intervals"))
        addColumnIfMissing(db, lock, version, kIntervalDepth);
    else
        db.execute(lock, kCreateIntervals);
    // An existing `photos` table needs no column work between 10 and 16.
    if (!db.has_table(lock, "photos"))
        db.execute(lock, kCreatePhotosV16);
}

const char* const kNoTables = "Database file lacks its tables";
// Enough quick-check findings to name the damage in the log.
constexpr int kMaxFindings = 10;

// Used only when tables must not be created. Any one of `LibrarySchema::Tables` being absent is
// enough to refuse.
bool lacksATable(Connection& db, const LockType& lock)
{
    return std::any_of(std::begin(LibrarySchema::Tables), std::end(LibrarySchema::Tables),
                       [&](const char* table) { return !db.has_table(lock, table); });
}

// The stored "version" when it is a decimal integer within 64 bits ("20",
// "-3"); none when the row, the value or the table is missing, or the text
// is anything else ("20abc", " 20", "20.0", "4294967316000000000000").
boost::optional<std::int64_t> storedVersion(Connection& db, const LockType& lock)
{
    // A file without `meta` has no stored version; its columns decide instead.
    if (!db.has_table(lock, "meta"))
        return boost::none;
    sqlite::StatementPtr select = db.statement(lock, "SELECT value FROM meta WHERE name = ?");
    select->bind(lock, 0, std::string(kVersionKey));
    sqlite::DataReaderPtr row = select->reader(lock);
    boost::optional<std::string> text;
    // When no row matches, `text` stays empty and the version counts as absent.
    if (!row->eof())
        row->get(lock, 0, text);
    if (!text)
        return boost::none;
    const char* const first = text->data();
    const char* const last = first + text->size();
    std::int64_t value = 0;
    // `from_chars` accepts no leading space or '+', and it reports an out-of-range value instead
    // of wrapping. `end != last` catches trailing text: for "20abc", `end` stops at 'a'.
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last)
        return boost::none;
    return value;
}

// The version the columns show (see LibrarySchema::open), or none.
boost::optional<int> versionOfLayout(Connection& db, const LockType& lock)
{
    // Returning none here makes `versionToOpen` refuse the file, since some library table is
    // present.
    if (!db.has_table(lock, "subscriptions"))
        return boost::none;
    // `downloadTaggedPosts` appears only in the current layout: in `kCreateSubscriptions` or after
    // `toVersion20`.
    if (db.has_column(lock, "subscriptions", "downloadTaggedPosts"))
        return LibrarySchema::Version;
    // Files from 17 to 19 share this column set. Reading them as 19 runs only `toVersion20`, so
    // `toVersion19` is never applied a second time.
    if (db.has_column(lock, "subscriptions", "downloadPhotos"))
        return 19;
    if (!db.has_column(lock, "subscriptions", "only_videos"))
        return boost::none;
    // Example: all six additions are present and `intervals` has `depth` (or is absent), giving
    // 16. If any one is missing, the result is 10, and since 10 is at most every `upToVersion`,
    // each missing column is then added.
    const bool complete =
        std::all_of(std::begin(kSubscriptionAdditions), std::end(kSubscriptionAdditions),
                    [&](const ColumnAddition& addition) { return db.has_column(lock, addition.table, addition.column); }) &&
        (!db.has_table(lock, "intervals") || db.has_column(lock, "intervals", kIntervalDepth.column));
    return complete ? 16 : kFirstMigratedVersion;
}

// The version to migrate from, kNoVersion for a file without tables; throws
// the refusals.
int versionToOpen(Connection& db, const LockType& lock)
{
    const boost::optional<std::int64_t> stored = storedVersion(db, lock);
    // Examples: "5" is refused as unsupported, and a value above `Version` is refused as a
    // downgrade. "17" is returned as is, without looking at the columns. "-3", "20abc" or no row
    // leave the decision to the tables and columns below.
    if (stored && *stored >= 0 && *stored < kFirstMigratedVersion)
        BOOST_THROW_EXCEPTION(DatabaseUnsupportedVersionException(kUnsupported));
    if (stored && *stored > LibrarySchema::Version)
        BOOST_THROW_EXCEPTION(DatabaseVersionDowngradingException(
            "Attempt to downgrade database version. Database constructor failed"));
    if (stored && *stored >= 0)
        return static_cast<int>(*stored);
    const bool hasTables = std::any_of(std::begin(LibrarySchema::Tables), std::end(LibrarySchema::Tables),
                                       [&](const char* table) { return db.has_table(lock, table); });
    // No library table at all means a new file. `open` then either creates the tables or refuses,
    // depending on `missing`.
    if (!hasTables)
        return kNoVersion;
    if (const boost::optional<int> layout = versionOfLayout(db, lock))
        return *layout;
    // Tables exist, but `subscriptions` is absent or has none of the known marker columns.
    BOOST_THROW_EXCEPTION(DatabaseUnsupportedVersionException(kUnsupported));
}

void migrate(Connection& db, const LockType& lock, int version)
{
    // The column-by-column patch brings 10–15 to 16. This is why `migrationStatements` refuses
    // anything at or below 15.
    if (version <= 15) {
        evolveToVersion16(db, lock, version);
        version = 16;
    }
    // Example: version 12 is patched to 16, then receives the `toVersion17`, `toVersion19` and
    // `toVersion20` statements. A file already at `Version` gets no statements, only the indexes.
    if (version < LibrarySchema::Version) {
        for (const std::string& statement : LibrarySchema::migrationStatements(
                 static_cast<std::uint16_t>(version), static_cast<std::uint16_t>(LibrarySchema::Version)))
            db.execute(lock, statement);
    }
    // This runs on every open of a file that already had tables. `IF NOT EXISTS` turns repeats
    // into no-ops.
    for (const char* index : kCreateIndexes)
        db.execute(lock, index);
}

} // namespace

// `intervals` and `photos` are copied out and dropped before `subscriptions` is rebuilt, then
// recreated with AUTOINCREMENT and their foreign key. Rows are copied back in id order without
// their id, so new ids follow the old order. The four flags come from `content_type`: 0 sets all
// four, 1 sets videos, 2 sets stories and highlights, and 3 sets photos. `only_videos = 1` also
// sets videos. Example: `content_type` 3 with `only_videos` 1 gives photos 1, videos 1, stories 0,
// highlights 0.
const std::vector<std::string> MigrationStatements::toVersion17 = {
    "CREATE TABLE intervalsTmp (id INTEGER PRIMARY KEY, subscriptionId BLOB, query TEXT, lastId TEXT, ts INTEGER, "
    "depth INTEGER) WITHOUT ROWID",
    "INSERT INTO intervalsTmp (id, subscriptionId, query, lastId, ts, depth) SELECT id, subscriptionId, query, "
    "lastId, ts, depth FROM intervals ORDER BY id",
    "DROP TABLE intervals",
    "CREATE TABLE photosTmp (id INTEGER PRIMARY KEY, subscriptionId BLOB, query TEXT, instagram_id TEXT, web_url "
    "TEXT, thumbnail_url TEXT, media_url TEXT, title TEXT, is_video INTEGER, created_time INTEGER, thumbnail_file "
    "TEXT, file TEXT, state INTEGER, locationId TEXT, ownerName TEXT, locationName TEXT) WITHOUT ROWID",
    "INSERT INTO photosTmp (id, subscriptionId, query, instagram_id, web_url, thumbnail_url, media_url, title, "
    "is_video, created_time, thumbnail_file, file, state, locationId, ownerName, locationName) SELECT id, "
    "subscriptionId, query, instagram_id, web_url, thumbnail_url, media_url, title, is_video, created_time, "
    "thumbnail_file, file, state, locationId, ownerName, locationName FROM photos ORDER BY id",
    "DROP TABLE photos",
    "CREATE TABLE subscriptionsTmp (id BLOB PRIMARY KEY, query TEXT, type INTEGER, finished INTEGER, private "
    "INTEGER, date_added TEXT, instagram_id TEXT, overflow_behavior INTEGER, from_date_time INTEGER, to_date_time "
    "INTEGER, downloadPhotos INTEGER, downloadVideos INTEGER, downloadStories INTEGER, downloadHighlights INTEGER, "
    "attributes TEXT, display_name TEXT, last_update_time INTEGER, raw_query TEXT, initialized INTEGER) WITHOUT "
    "ROWID",
    "INSERT INTO subscriptionsTmp (id, query, type, finished, private, date_added, instagram_id, overflow_behavior, "
    "from_date_time, to_date_time, attributes, display_name, last_update_time, raw_query, initialized, "
    "downloadPhotos, downloadVideos, downloadStories, downloadHighlights) SELECT id, query, type, finished, "
    "private, date_added, instagram_id, overflow_behavior, from_date_time, to_date_time, attributes, display_name, "
    "last_update_time, raw_query, initialized, CASE WHEN 0 == content_type OR 3 == content_type THEN 1 ELSE 0 END, "
    "CASE WHEN 1 == only_videos OR 0 == content_type OR 1 == content_type THEN 1 ELSE 0 END, CASE WHEN 0 == "
    "content_type OR 2 == content_type THEN 1 ELSE 0 END, CASE WHEN 0 == content_type OR 2 == content_type THEN 1 "
    "ELSE 0 END FROM subscriptions",
    "DROP TABLE subscriptions",
    "ALTER TABLE subscriptionsTmp RENAME TO subscriptions",
    "CREATE TABLE intervals (id INTEGER PRIMARY KEY AUTOINCREMENT, subscriptionId BLOB, query TEXT, lastId TEXT, ts "
    "INTEGER, depth INTEGER, FOREIGN KEY(subscriptionId) REFERENCES subscriptions(id))",
    "INSERT INTO intervals (subscriptionId, query, lastId, ts, depth) SELECT subscriptionId, query, lastId, ts, "
    "depth FROM intervalsTmp ORDER BY id",
    "DROP TABLE intervalsTmp",
    "CREATE TABLE photos ( id INTEGER PRIMARY KEY AUTOINCREMENT, subscriptionId BLOB, query TEXT, instagram_id "
    "TEXT, web_url TEXT, thumbnail_url TEXT, media_url TEXT, title TEXT, is_video INTEGER, created_time INTEGER, "
    "thumbnail_file TEXT, file TEXT, state INTEGER, locationId TEXT, ownerName TEXT, locationName TEXT, FOREIGN "
    "KEY(subscriptionId) REFERENCES subscriptions(id))",
    "INSERT INTO photos (subscriptionId, query, instagram_id, web_url, thumbnail_url, media_url, title, is_video, "
    "created_time, thumbnail_file, file, state, locationId, ownerName, locationName) SELECT subscriptionId, query, "
    "instagram_id, web_url, thumbnail_url, media_url, title, is_video, created_time, thumbnail_file, file, state, "
    "locationId, ownerName, locationName FROM photosTmp ORDER BY id",
    "DROP TABLE photosTmp",
};

// Duplicates are removed per source: a post stored under two sources keeps
// both rows, and rows without a post id are not duplicates of each other.
const std::vector<std::string> MigrationStatements::toVersion19 = {
    "UPDATE photos SET instagram_id = SUBSTR(instagram_id, INSTR(instagram_id, '_') + 1) || '_' || (SELECT "
    "subscriptions.instagram_id FROM subscriptions WHERE subscriptions.id == photos.subscriptionId) WHERE (16 == "
    "photos.is_video OR 17 == photos.is_video) AND SUBSTR(instagram_id, INSTR(instagram_id, '_')) != (SELECT '_' || "
    "subscriptions.instagram_id FROM subscriptions WHERE subscriptions.id == photos.subscriptionId)",
    "DELETE FROM photos WHERE instagram_id IS NOT NULL AND id NOT IN (SELECT MIN(rowid) FROM photos WHERE "
    "instagram_id IS NOT NULL GROUP BY subscriptionId, instagram_id)",
};

// Sources that existed before this step get 0, so tagged posts stay off for them. New files get
// the column from `kCreateSubscriptions`.
const std::vector<std::string> MigrationStatements::toVersion20 = {
    "ALTER TABLE subscriptions ADD COLUMN downloadTaggedPosts INTEGER",
    "UPDATE subscriptions SET downloadTaggedPosts = 0",
};

// The steps add up from `fromVersion`: 16 gets 17, 19 and 20; 17 or 18 get 19 and 20; 19 gets 20.
// `toVersion` only decides whether anything is returned, and the chain always ends with
// `toVersion20`.
std::vector<std::string> LibrarySchema::migrationStatements(std::uint16_t fromVersion, std::uint16_t toVersion)
{
    // Versions 15 and below need the conditional column work of `evolveToVersion16`, which plain
    // statements cannot express.
    if (fromVersion <= 15)
        BOOST_THROW_EXCEPTION(std::invalid_argument("Invalid fromVersion value"));
    std::vector<std::string> statements;
    if (fromVersion >= toVersion)
        return statements;
    auto append = [&statements](const std::vector<std::string>& step) {
        statements.insert(statements.end(), step.begin(), step.end());
    };
    if (fromVersion == 16)
        append(MigrationStatements::toVersion17);
    // `toVersion19` first rewrites `instagram_id` for rows whose `is_video` is 16 or 17. For
    // example, "123_456" under a source whose `instagram_id` is "789" becomes "456_789", and a
    // value already ending in "_789" is left alone. It then deletes duplicates, keeping the lowest
    // id.
    if (fromVersion <= 18)
        append(MigrationStatements::toVersion19);
    if (fromVersion <= 19)
        append(MigrationStatements::toVersion20);
    return statements;
}

void LibrarySchema::restrictToOwner(const std::string& path)
{
    // `O_CREAT` with 0600 makes a missing file user-only before SQLite first touches it. `fchmod`
    // is still needed because the open mode affects only a file that is being created.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return; // SQLite reports the real problem when it opens the file.
    ::fchmod(fd, 0600);
    ::close(fd);
}

void LibrarySchema::requireSound(Connection& db, const LockType& lock)
{
    std::string findings;
    // The check is told to report at most `kMaxFindings` problems. They become part of the
    // exception text, which `openLibraryDatabase` passes on as `damage`.
    if (!db.quick_integrity_check(lock, findings, kMaxFindings))
        BOOST_THROW_EXCEPTION(DatabaseDamagedException("Database file is damaged: " + findings));
}

sqlite::ConnectionPtr LibrarySchema::open(const std::string& path, MissingTables missing)
{
    // A missing file is born user-only; SQLite gives its -wal and -shm files
    // the same mode. An existing one is narrowed only once it is accepted.
    struct stat existing {};
    // A failing `stat` is taken to mean there is no file yet.
    const bool created = ::stat(path.c_str(), &existing) != 0;
    if (created) {
        // This throws before anything creates the file, so a missing database is still missing
        // when `openLibraryDatabase` looks at the backup.
        if (missing == MissingTables::Refuse)
            BOOST_THROW_EXCEPTION(DatabaseTablesMissingException(kNoTables));
        restrictToOwner(path);
    }

    sqlite::ConnectionPtr db = Connection::open(path, sqlite::open_readwrite | sqlite::open_create);
    LockType lock(*db);

    // Everything is read before anything is written, so a refused file stays
    // as it was.
    requireSound(*db, lock);
    // The integrity check runs first, so a damaged file reports damage rather than a version
    // refusal.
    const int version = versionToOpen(*db, lock);
    // This also refuses a file whose tables were dropped or that came back empty (`kNoVersion`),
    // instead of silently rebuilding it, so the caller can restore the backup instead.
    if (missing == MissingTables::Refuse && lacksATable(*db, lock))
        BOOST_THROW_EXCEPTION(DatabaseTablesMissingException(kNoTables));

    if (!created)
        restrictToOwner(path);
    for (const char* pragma : kPragmas)
        db->execute(lock, pragma);

    // The table changes and the version row commit together. After a failure, the file keeps its
    // old version and the same path is taken on the next open.
    sqlite::TransactionPtr transaction = db->transaction(lock);
    try {
        sqlite::MetadataPtr meta = db->metadata(lock);
        if (version == kNoVersion)
            createTables(*db, lock);
        else
            migrate(*db, lock, version);
        // The version is written even when it is unchanged. A file recognised only by its columns
        // thus gets a stored version from now on.
        meta->set(lock, kVersionKey, Version);
        transaction->commit(lock);
    } catch (const std::exception& e) {
        // The full diagnostic is logged before the rollback, and the original exception is
        // rethrown unchanged.
        std::cerr << boost::diagnostic_information(e) << '\n';
        transaction->rollback(lock);
        throw;
    }
    // `foreign_keys` is a setting of this connection only, and SQLite ignores it while a
    // transaction is open. Hence it comes after the commit.
    db->execute(lock, kForeignKeys);
    return db;
}

} // namespace orvane::instagram2
