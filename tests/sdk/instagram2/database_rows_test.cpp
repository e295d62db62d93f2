/*
 * Checks the SQLite-backed DataBase against the rows it writes and reads. Each test gets a fresh
 * database file in a temporary folder. Because the open file is locked, checks read a backup copy
 * through the sqlite3 command-line tool, which prints one row per line with '|' between columns.
 * The tests cover subscription and photo insert-or-update, refused misuse with its exact messages,
 * and all-or-nothing removal under a blocking trigger. They also cover loading hand-written rows
 * (damaged ones included), backups, the no-op stub and non-ASCII paths.
 */
#include "orvane/instagram2/database.h"

#include "orvane/encoding.h"
#include "orvane/instagram2/photo_impl.h"
#include "orvane/instagram2/subscription_impl.h"
#include "orvane/instagram2/subscriptions.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/optional/optional_io.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <sys/stat.h>

#include <chrono>
#include <string>

namespace {

using framory::test::runProcess;
using framory::test::TempDir;
using orvane::instagram2::DataBase;
using orvane::instagram2::PhotoImpl;
using orvane::instagram2::Subscription;
using orvane::instagram2::SubscriptionImpl;
using orvane::instagram2::SubscriptionImplPtr;
using Clock = std::chrono::system_clock;

// Runs one command through the sqlite3 CLI and returns its standard output. A nonzero exit records
// a test failure with the tool's errors, but the output is still returned, so the caller's
// comparison also fails.
std::string sql(const std::string& db, const std::string& command)
{
    const auto result = runProcess({"sqlite3", db, command});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
}

class LibraryRows : public ::testing::Test {
protected:
    // path_ is built before db_ opens it only because dir_, path_ and db_ are declared in that
    // order; reordering the fields would open an empty path.
    LibraryRows() : path_(dir_.file(".nimbra.sqlite")), db_(DataBase::create(orvane::utf8_to_wstring(path_))) {}

    // The database as the sqlite3 CLI reads it, through a backup copy (the
    // open file is locked exclusively).
    std::string query(const std::string& command)
    {
        // A copy left by an earlier query in the same test is deleted first, so each query sees
        // the database as it is now.
        const std::string copy = dir_.file("copy.sqlite");
        boost::filesystem::remove(copy);
        db_->backup(orvane::utf8_to_wstring(copy));
        return sql(copy, command);
    }

    // A subscription made this way has no database identity until addSubscription stores it, which
    // is what the misuse test relies on for its "transient" cases.
    SubscriptionImplPtr source(const std::string& title, Subscription::Type type = Subscription::User)
    {
        SubscriptionImplPtr subscription = SubscriptionImpl::create(nullptr);
        subscription->setTitle(title);
        subscription->setType(type);
        return subscription;
    }

    // Builds a post with a fixed taken time and relative file and thumbnail paths under "alice/".
    // The display URL is derived from the id, so media_url checks can tell posts apart.
    boost::shared_ptr<PhotoImpl> photo(const SubscriptionImplPtr& owner, const std::string& id, bool video = false,
                                       const std::string& videoUrl = {})
    {
        orvane::instagram::InstagramElementDescription post;
        post.id = id;
        post.displayUrl = "https://i.svc.test/" + id + ".jpg";
        post.videoUrl = videoUrl;
        post.isVideo = video;
        post.takenAt = 1500000000;
        return PhotoImpl::create(nullptr, owner, post, {}, L"alice/.thumb.nimbra/" + orvane::utf8_to_wstring(id),
                                 L"alice/" + orvane::utf8_to_wstring(id));
    }

    TempDir dir_;
    std::string path_;
    boost::shared_ptr<DataBase> db_;
};

TEST_F(LibraryRows, SubscriptionIsInsertedOnceThenUpdated)
{
    // The leading space and trailing newline in the title are expected to be trimmed, giving "al
    // ice" in the query column.
    SubscriptionImplPtr alice = source(" al ice\n");
    // 1614834367 s plus 890 ms is stored as 2021-03-04T05:06:07, so the milliseconds are dropped.
    const Clock::time_point added = Clock::time_point(std::chrono::seconds(1614834367)) + std::chrono::milliseconds(890);
    alice->setDateAdded(added);
    const boost::uuids::uuid identifier = db_->addSubscription(alice);
    ASSERT_EQ(alice->databaseIdentifier(), identifier);
    // Hex digit 13 equal to 4 and digit 17 among 8–B is the layout of a version 4 UUID, and the id
    // must be stored as a 16-byte blob.
    EXPECT_EQ(query("SELECT query, date_added, substr(hex(id), 13, 1), substr(hex(id), 17, 1) IN ('8', '9', 'A', "
                    "'B'), typeof(id), length(id) FROM subscriptions"),
              "al ice|2021-03-04T05:06:07|4|1|blob|16\n");

    // Adding the same object again must update its row rather than insert one. Its type changes
    // (Saved reads back as 4), but the first date_added is kept even though the object now holds
    // the current time.
    alice->setDateAdded(Clock::now());
    alice->setType(Subscription::Saved);
    EXPECT_EQ(db_->addSubscription(alice), identifier);
    EXPECT_EQ(query("SELECT count(*), type, date_added FROM subscriptions"), "1|4|2021-03-04T05:06:07\n");
    // The schema version the database reports after creating a new file.
    EXPECT_EQ(db_->getVersion(), "20");
}

TEST_F(LibraryRows, PhotosAreInsertedUpdatedAndReinsertedWhenTheirRowIsGone)
{
    SubscriptionImplPtr alice = source("alice");
    db_->addSubscription(alice);
    auto first = photo(alice, "1_9");
    // The first row gets id 1; the photo only learns it through setDatabaseId.
    const std::int64_t id = db_->addPhoto(first);
    EXPECT_EQ(id, 1);
    first->setDatabaseId(id);
    auto zero = photo(alice, "2_9");
    // A database id of 0 counts as not yet stored, so this photo is inserted as row 2.
    zero->setDatabaseId(0);
    EXPECT_EQ(db_->addPhoto(zero), 2);

    first->setDownloaded(true);
    // With a stored id, addPhoto updates row 1 and returns the same id, and updatePhotoState
    // reports the id it touched.
    EXPECT_EQ(db_->addPhoto(first), 1);
    EXPECT_EQ(db_->updatePhotoState(first), 1);
    // The downloaded photo reads state 0 and the untouched one state 1.
    EXPECT_EQ(query("SELECT id, state FROM photos ORDER BY id"), "1|0\n2|1\n");

    auto vanished = photo(alice, "3_9");
    // Id 5 has no row: updatePhotoState returns -1 for it, and addPhoto then inserts it as the
    // next row, 3.
    vanished->setDatabaseId(5);
    EXPECT_EQ(db_->updatePhotoState(vanished), -1);
    EXPECT_EQ(db_->addPhoto(vanished), 3);

    // A video without a video URL stores its display URL as media_url; one with a video URL stores
    // that instead.
    EXPECT_EQ(db_->addPhoto(photo(alice, "4_9", true)), 4);
    EXPECT_EQ(db_->addPhoto(photo(alice, "5_9", true, "https://v.svc.test/5.mp4")), 5);
    EXPECT_EQ(query("SELECT media_url, is_video FROM photos WHERE id >= 4"),
              "https://i.svc.test/4_9.jpg|1\nhttps://v.svc.test/5.mp4|1\n");
}

TEST_F(LibraryRows, MisuseIsRefusedWithItsMessage)
{
    SubscriptionImplPtr stored = source("stored");
    db_->addSubscription(stored);
    SubscriptionImplPtr transient = source("transient");
    // This photo is replaced inside the block by one owned by "gone", which is released at the
    // closing brace. The test expects addPhoto to refuse the photo as an invalid pointer after
    // that.
    auto orphan = photo(stored, "1_1");
    {
        SubscriptionImplPtr gone = source("gone");
        db_->addSubscription(gone);
        orphan = photo(gone, "1_1");
    }
    auto transientObject = photo(stored, "2_1");
    // A database id of -1 is the case updatePhotoState refuses as a transient object.
    transientObject->setDatabaseId(-1);

    struct Refusal {
        const char* message;
        std::function<void()> call;
    } refusals[] = {
        {"instagram: invalid pointer", [&] { db_->addPhoto(nullptr); }},
        {"instagram: invalid pointer", [&] { db_->addPhoto(orphan); }},
        {"instagram: transient owner", [&] { db_->addPhoto(photo(transient, "3_1")); }},
        {"instagram: invalid pointer", [&] { db_->updatePhotoState(nullptr); }},
        {"instagram: transient object", [&] { db_->updatePhotoState(transientObject); }},
        {"removeSubscription: invalid pointer", [&] { db_->removeSubscription(SubscriptionImplPtr()); }},
        {"removeSubscription: invalid subsription id", [&] { db_->removeSubscription(transient); }},
        {"instagram2: invalid pointer", [&] { db_->addSubscriptionIntervalId(nullptr, "c", 1, 2); }},
        {"instagram2: invalid subscription", [&] { db_->addSubscriptionIntervalId(transient, "c", 1, 2); }},
        {"instagram2: invalid subscription", [&] { db_->removeSubscriptionIntervalId(nullptr, "c"); }},
        {"instagram2: invalid subscription", [&] { db_->removeSubscriptionIntervalId(transient, "c"); }},
    };
    // Each call must throw std::runtime_error with exactly its message; returning normally is a
    // failure.
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.message);
        try {
            refusal.call();
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), refusal.message);
        }
    }
    // None of the refused calls may have written a photo or an interval.
    EXPECT_EQ(query("SELECT count(*) FROM photos; SELECT count(*) FROM intervals"), "0\n0\n");
}

TEST_F(LibraryRows, RemovalAndReplacementAreAllOrNothing)
{
    SubscriptionImplPtr alice = source("alice");
    const boost::uuids::uuid identifier = db_->addSubscription(alice);
    db_->addPhoto(photo(alice, "1_1"));
    db_->addSubscriptionIntervalId(alice, "cursor", 10, 2);
    // The database is closed so the sqlite3 CLI can take the file and install a trigger that
    // aborts every subscription delete.
    db_->shutdown();
    db_.reset();
    sql(path_, "CREATE TRIGGER keep BEFORE DELETE ON subscriptions BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    db_ = DataBase::create(orvane::utf8_to_wstring(path_));
    // The dump is taken after a reopen so that anything the open itself writes is already in the
    // reference.
    db_->shutdown();
    // The second open added the indexes.
    const std::string before = sql(path_, ".dump");

    db_ = DataBase::create(orvane::utf8_to_wstring(path_));
    // Both calls must fail on the trigger and roll back completely. The dump after closing must
    // match byte for byte, so the photo and the interval row also survive.
    EXPECT_ANY_THROW(db_->removeSubscription(identifier));
    EXPECT_ANY_THROW(db_->replaceSubscription(identifier, source("alice2")));
    db_->shutdown();
    db_.reset();
    EXPECT_EQ(sql(path_, ".dump"), before);

    sql(path_, "DROP TRIGGER keep");
    db_ = DataBase::create(orvane::utf8_to_wstring(path_));
    SubscriptionImplPtr renamed = source("alice renamed");
    // Replacing gives the new subscription a new identifier and drops the old one's photos and
    // intervals.
    const boost::uuids::uuid replaced = db_->replaceSubscription(identifier, renamed);
    EXPECT_NE(replaced, identifier);
    EXPECT_EQ(query("SELECT query FROM subscriptions; SELECT count(*) FROM photos; SELECT count(*) FROM intervals"),
              "alice renamed\n0\n0\n");
    // Removal by object works on the subscription that replaceSubscription stored.
    db_->removeSubscription(renamed);
    EXPECT_EQ(query("SELECT count(*) FROM subscriptions"), "0\n");
}

TEST_F(LibraryRows, LoadRebuildsSourcesWithTheirPostsInOrder)
{
    db_->shutdown();
    db_.reset();
    // Hand-made 16-byte ids; the rows using the 2-byte id X'0102' are damaged on purpose.
    const std::string user = "X'11111111111141118111111111111111'";
    const std::string place = "X'33333333333343338333333333333333'";
    // The inserts bypass DataBase so load must cope with rows it never wrote. Four subscriptions
    // are damaged: a short id, an unparseable date, a year past what the clock holds, and an
    // update time out of range. Photos and an interval point at an unknown or short subscription
    // id.
    sql(path_,
        "INSERT INTO subscriptions (id, query, type, finished, private, date_added, instagram_id, overflow_behavior, "
        "from_date_time, to_date_time, downloadPhotos, downloadVideos, downloadStories, downloadHighlights, "
        "downloadTaggedPosts, attributes, display_name, last_update_time, raw_query, initialized) VALUES "
        "(" + user + ", 'alice', 1, 1, 0, '2021-03-04T05:06:07', '100', 1, 5, 6, 1, 0, 1, 0, 1, '', 'Alice', 77, "
        "'alice raw', 1),"
        "(" + place + ", '212', 3, 0, 1, '2020-01-01T00:00:00.5', '212', 0, -1, -1, 1, 1, 1, 1, 0, '', '', 0, '', 0),"
        "(X'0102', 'short id', 1, 0, 0, '2020-01-01T00:00:00', '', 0, -1, -1, 1, 1, 1, 1, 0, '', '', 0, '', 0),"
        "(X'44444444444444448444444444444444', 'bad date', 1, 0, 0, 'yesterday', '', 0, -1, -1, 1, 1, 1, 1, 0, '', "
        "'', 0, '', 0),"
        // Times the clock cannot hold are damaged rows too.
        "(X'55555555555455558555555555555555', 'far date', 1, 0, 0, '5582-01-01T00:00:00', '', 0, -1, -1, 1, 1, 1, 1, "
        "0, '', '', 0, '', 0),"
        "(X'66666666666466668666666666666666', 'far update', 1, 0, 0, '2020-01-01T00:00:00', '', 0, -1, -1, 1, 1, 1, "
        "1, 0, '', '', 113991591845, '', 0);"
        "INSERT INTO photos (subscriptionId, instagram_id, media_url, is_video, created_time, thumbnail_file, file, "
        "state, locationId, ownerName, locationName, thumbnail_url) VALUES "
        "(" + user + ", '30_1', 'https://v/30.mp4', 1, 300, 'a\\.thumb\\30', 'a\\30.mp4', 0, '', '', '', 't30'),"
        "(" + user + ", '10_1', 'https://i/10.jpg', 0, 100, 't10', 'a/10.jpg', 0, '5', 'bob', 'Cafe', 't10'),"
        "(" + user + ", '20_1', 'https://i/20.jpg', 0, NULL, 't20', 'a/20.jpg', 0, '', '', '', 't20'),"
        "(" + place + ", '40_1', 'https://i/40.jpg', 0, 400, 't40', 'p/40.jpg', 0, '', '', 'Somewhere', 't40'),"
        "(X'99999999999949998999999999999999', '50_1', 'x', 0, 1, '', '', 0, '', '', '', ''),"
        "(X'0102', '60_1', 'x', 0, 1, '', '', 0, '', '', '', '');"
        "INSERT INTO intervals (subscriptionId, lastId, ts, depth) VALUES "
        "(" + user + ", 'b', 1, 1), (" + user + ", 'b', 2, 2), (" + user + ", 'a', 3, 3),"
        "(X'99999999999949998999999999999999', 'z', 4, 4);");

    db_ = DataBase::create(orvane::utf8_to_wstring(path_));
    auto list = db_->load(nullptr);
    ASSERT_TRUE(list);
    const auto sources = list->subscriptions();
    // Only the two sound subscriptions survive, and the test expects the place before the user.
    ASSERT_EQ(sources.size(), 2u);
    const SubscriptionImplPtr& place212 = sources[0];
    const SubscriptionImplPtr& alice = sources[1];
    EXPECT_EQ(place212->title(), "212");
    // '2020-01-01T00:00:00.5' loads as 1577836800, midnight, with the half second dropped.
    EXPECT_EQ(Clock::to_time_t(place212->dateAdded()), 1577836800);

    EXPECT_EQ(alice->title(), "alice");
    EXPECT_EQ(alice->type(), Subscription::User);
    EXPECT_TRUE(alice->getFinished());
    // id() comes from instagram_id and query() from raw_query, while the title is the query
    // column.
    EXPECT_EQ(alice->id(), "100");
    EXPECT_EQ(Clock::to_time_t(alice->dateAdded()), 1614834367);
    EXPECT_EQ(Clock::to_time_t(alice->lastUpdateTime()), 77);
    EXPECT_EQ(alice->query(), "alice raw");
    const auto filter = alice->filter();
    // Filter fields map column by column: from/to times 5 and 6, then the five download flags
    // 1,0,1,0,1.
    EXPECT_EQ(filter.fromDateTime, 5);
    EXPECT_EQ(filter.toDateTime, 6);
    EXPECT_TRUE(filter.downloadPhotos && !filter.downloadVideos && filter.downloadStories && !filter.downloadHighlights &&
                filter.downloadTaggedPosts);

    // Ascending post order: the post without a time goes by its id.
    ASSERT_EQ(alice->totalMediaCount(), 3u);
    // Posts 10_1 and 30_1 have times 100 and 300, and 20_1 has NULL. The order 10, 20, 30 comes
    // from the ids.
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(alice->getPhotoImplAt(i)->element().id);
    EXPECT_EQ(ids, (std::vector<std::string>{"10_1", "20_1", "30_1"}));
    const auto video = alice->getPhotoImplAt(2);
    EXPECT_EQ(video->element().videoUrl, "https://v/30.mp4");
    // An empty ownerName falls back to the user subscription's title, while a stored one ("bob")
    // is kept.
    EXPECT_EQ(video->element().ownerUsername, "alice");
    // Backslashes in the stored paths come back as forward slashes.
    EXPECT_EQ(orvane::wstring_to_utf8(video->fileNameRelative()), "a/30.mp4");
    EXPECT_EQ(orvane::wstring_to_utf8(video->thumbnailFileNameRelative()), "a/.thumb/30");
    EXPECT_EQ(alice->getPhotoImplAt(0)->element().ownerUsername, "bob");

    ASSERT_EQ(place212->totalMediaCount(), 1u);
    const auto& located = place212->getPhotoImplAt(0)->element();
    ASSERT_TRUE(located.location);
    // For the place subscription (type 3), the post's location id is the subscription's title. The
    // expected location name is empty even though the row holds 'Somewhere', and the owner name
    // stays empty.
    EXPECT_EQ(located.location->id, "212");
    EXPECT_EQ(located.location->name, "");
    EXPECT_EQ(located.ownerUsername, "");

    // One interval per lastId, the first row read.
    const auto next = alice->nextInterval();
    // Of the two rows with lastId "b" (ts 1 and 2), the one with ts 1 is kept.
    EXPECT_EQ(next.lastId, "b");
    EXPECT_EQ(next.ts, 1);
}

TEST_F(LibraryRows, BackupIsASoundUserOnlyCopy)
{
    SubscriptionImplPtr alice = source("alice");
    db_->addSubscription(alice);
    db_->addPhoto(photo(alice, "1_1"));
    const std::string backup = dir_.file(".nimbra.sqlite.backup");
    db_->backup(orvane::utf8_to_wstring(backup));
    // The backup must pass SQLite's integrity check, hold the photo written before it, and be
    // readable and writable only by its owner (mode 0600).
    EXPECT_EQ(sql(backup, "PRAGMA integrity_check; SELECT count(*) FROM photos"), "ok\n1\n");
    struct stat info {};
    ASSERT_EQ(::stat(backup.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(LibraryStub, EveryOperationSucceedsWithoutEffect)
{
    // The stub has no file, so each call returns an empty or failure value without throwing, even
    // for null pointers and a folder that does not exist.
    auto stub = DataBase::createStub();
    SubscriptionImplPtr source = SubscriptionImpl::create(nullptr);
    EXPECT_FALSE(stub->load(nullptr));
    EXPECT_TRUE(stub->addSubscription(source).is_nil());
    EXPECT_EQ(stub->addPhoto(nullptr), -1);
    EXPECT_EQ(stub->updatePhotoState(nullptr), -1);
    stub->removeSubscription(source);
    stub->addSubscriptionIntervalId(nullptr, "c", 1, 1);
    stub->removeSubscriptionIntervalId(nullptr, "c");
    stub->backup(L"/nonexistent/folder/file");
    stub->shutdown();
    EXPECT_EQ(stub->getVersion(), "");
    // addSubscription on the stub returns a nil UUID and leaves the object without a database
    // identifier.
    EXPECT_FALSE(source->databaseIdentifier());
}

TEST(LibraryOpen, WidePathsWithoutALocale)
{
    TempDir dir;
    // The folder name holds non-ASCII characters, so the wide path must reach the file system as
    // correct UTF-8.
    const std::wstring folder = orvane::utf8_to_wstring(dir.file("Bibliothèque ✓"));
    boost::filesystem::create_directory(orvane::wstring_to_utf8(folder));
    // The conversion must not depend on the C library's locale.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    auto db = DataBase::create(folder + L"/.nimbra.sqlite");
    std::setlocale(LC_ALL, previous.c_str());
    // Version "20" shows the schema was created, so the file opened at the intended path.
    EXPECT_EQ(db->getVersion(), "20");
}

} // namespace
