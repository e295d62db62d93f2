// The library database: 20,000 photos recorded one by one (each its own
// transaction, as the import records them) through the store, against the C
// API running the same INSERT, prepared once, with the same pragmas; then
// the load of a library of 100 sources with 500 photos each.
// Last line: "library_db: ratio R (insert ours/peer s, load N ms)"; targets
// R <= 1.3 and a load under one second.

#include "instagram2/database_schema.h"
#include "orvane/encoding.h"
#include "orvane/instagram2/database.h"
#include "orvane/instagram2/photo_impl.h"
#include "orvane/instagram2/subscription_impl.h"
#include "orvane/instagram2/subscriptions.h"
#include "support/bench_support.h"

#include <boost/filesystem.hpp>
#include <boost/uuid/uuid.hpp>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using orvane::instagram2::DataBase;
using orvane::instagram2::PhotoImpl;
using orvane::instagram2::SubscriptionImpl;
using orvane::instagram2::SubscriptionImplPtr;

// Both timed sides insert this many photos per round; the load library built later is sized
// separately at 100 sources of 500.
const int kInserts = 20000;
// The fifteen placeholders are bound by position in insertWithCApi, so the column order here must
// match bind indexes 1 to 15 there.
const char* const kInsertPhoto =
    "INSERT INTO photos (subscriptionId, query, instagram_id, web_url, thumbnail_url, media_url, title, is_video, "
    "created_time, thumbnail_file, file, state, locationId, ownerName, locationName)VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?)";

// Every field depends on n, so rows stay distinct: for n = 7 the id is "3000000007_4242" and
// takenAt is 1600000007.
orvane::instagram::InstagramElementDescription makePost(int n)
{
    orvane::instagram::InstagramElementDescription post;
    post.id = std::to_string(3000000000LL + n) + "_4242";
    post.permalink = "https://www.svc.test/p/C" + std::to_string(n) + "/";
    post.thumbnailUrl = "https://i.svc.test/t/" + std::to_string(n) + ".jpg";
    post.displayUrl = "https://i.svc.test/d/" + std::to_string(n) + ".jpg";
    post.caption = "A long caption written by the owner of the post, with #tags and @mentions, number " +
                   std::to_string(n);
    post.isVideo = false;
    post.takenAt = 1600000000 + n;
    post.ownerUsername = "alice";
    return post;
}

// Posts are numbered from first to first + count - 1, so the library build with first = s * 500
// gives each source its own range (s = 2 covers 1000 to 1499).
std::vector<boost::shared_ptr<PhotoImpl>> makePhotos(const SubscriptionImplPtr& source, int count, int first = 0)
{
    std::vector<boost::shared_ptr<PhotoImpl>> photos;
    for (int n = first; n < first + count; ++n)
        photos.push_back(PhotoImpl::create(nullptr, source, makePost(n), {},
                                           L"alice/.thumb.nimbra/" + std::to_wstring(n) + L".jpg",
                                           L"alice/" + std::to_wstring(n) + L".jpg"));
    return photos;
}

// SQLITE_DONE and SQLITE_ROW count as success because this also wraps sqlite3_step. Any other code
// prints the connection's message and ends the benchmark with status 1.
void check(int rc, sqlite3* db, const char* call)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", call, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The same rows through the C API, per row in autocommit.
void insertWithCApi(const std::string& path, const SubscriptionImplPtr& source,
                    const std::vector<boost::shared_ptr<PhotoImpl>>& photos)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), db, "open");
    // These run before the statement is prepared, so every row below is written under WAL
    // journaling with exclusive locking and normal sync.
    for (const char* pragma : {"PRAGMA locking_mode = EXCLUSIVE", "PRAGMA synchronous = NORMAL",
                               "PRAGMA temp_store = MEMORY", "PRAGMA journal_mode = WAL", "PRAGMA foreign_keys = ON"})
        check(sqlite3_exec(db, pragma, nullptr, nullptr, nullptr), db, pragma);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, kInsertPhoto, -1, &insert, nullptr), db, "prepare");
    // The source's identifier is set by main to the fresh file's source row before each call, so
    // every row's subscriptionId names the source that prepareLibrary wrote into this file.
    const boost::uuids::uuid owner = *source->databaseIdentifier();
    const std::string title = source->title();
    for (const auto& photo : photos) {
        const auto& post = photo->element();
        // The relative file names are wide strings in the photo and are converted to UTF-8 for
        // binding.
        const std::string thumb = orvane::wstring_to_utf8(photo->thumbnailFileNameRelative());
        const std::string file = orvane::wstring_to_utf8(photo->fileNameRelative());
        sqlite3_bind_blob(insert, 1, owner.data, 16, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, title.data(), int(title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, post.id.data(), int(post.id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, post.permalink.data(), int(post.permalink.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, post.thumbnailUrl.data(), int(post.thumbnailUrl.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 6, post.displayUrl.data(), int(post.displayUrl.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 7, post.caption.data(), int(post.caption.size()), SQLITE_TRANSIENT);
        // is_video is a constant 0, matching makePost. state is bound as 1, and locationId and
        // locationName as empty text, for every row.
        sqlite3_bind_int(insert, 8, 0);
        sqlite3_bind_int64(insert, 9, *post.takenAt);
        sqlite3_bind_text(insert, 10, thumb.data(), int(thumb.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 11, file.data(), int(file.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 12, 1);
        sqlite3_bind_text(insert, 13, "", 0, SQLITE_STATIC);
        sqlite3_bind_text(insert, 14, post.ownerUsername.data(), int(post.ownerUsername.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 15, "", 0, SQLITE_STATIC);
        // No transaction is open, so each step commits its own row, one transaction per photo as
        // on our side. Every parameter is bound again before the next step.
        check(sqlite3_step(insert), db, "step");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_close(db), db, "close");
}

// A new library file holding one source, ready for the photos.
SubscriptionImplPtr prepareLibrary(const std::string& path)
{
    // The WAL and shared-memory side files go too, so nothing left from an earlier round is
    // replayed into the new file.
    boost::filesystem::remove(path);
    boost::filesystem::remove(path + "-wal");
    boost::filesystem::remove(path + "-shm");
    auto db = DataBase::create(orvane::utf8_to_wstring(path));
    SubscriptionImplPtr source = SubscriptionImpl::create(nullptr);
    source->setTitle("alice");
    db->addSubscription(source);
    db->shutdown();
    // A new file gets its indexes at its second open: both sides insert
    // into the same schema.
    DataBase::create(orvane::utf8_to_wstring(path))->shutdown();
    // Callers read databaseIdentifier() from the returned source to point photos at this file's
    // source row.
    return source;
}

// Prints count, summed media_url lengths and summed created_time. For 20,000 rows with times
// 1600000000 to 1600019999 the last sum is 32000199990000.
std::string rowDigest(const std::string& path)
{
    return framory::bench::peerOutput("sqlite3 '" + path +
                                      "' 'SELECT count(*), sum(length(media_url)), sum(created_time) FROM photos'");
}

} // namespace

int main()
{
    const boost::filesystem::path dir = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path();
    boost::filesystem::create_directories(dir);
    const std::string oursPath = (dir / "ours.sqlite").string();
    const std::string peerPath = (dir / "peer.sqlite").string();

    // The photos are built once, outside timing, from this source object. Each timed round then
    // rebuilds its file, so prepareLibrary is inside the time on both sides.
    SubscriptionImplPtr source = prepareLibrary(oursPath);
    const auto photos = makePhotos(source, kInserts);
    const framory::bench::Timings insert = framory::bench::bestOfAlternating(
        [&] {
            // A fresh file each round, the source row already in it.
            SubscriptionImplPtr fresh = prepareLibrary(oursPath);
            // Every photo was made from `source`, so changing its identifier points all 20,000 at
            // the fresh file's source row before they are added.
            source->setDatabaseIdentifier(*fresh->databaseIdentifier());
            auto db = DataBase::create(orvane::utf8_to_wstring(oursPath));
            for (const auto& photo : photos)
                db->addPhoto(photo);
            db->shutdown();
        },
        [&] {
            SubscriptionImplPtr fresh = prepareLibrary(peerPath);
            source->setDatabaseIdentifier(*fresh->databaseIdentifier());
            insertWithCApi(peerPath, source, photos);
        });
    // Compares the files left by the last round of each side. The schema comparison checks that
    // both inserted into the same tables and indexes.
    framory::bench::requireSame("photo rows", rowDigest(oursPath), rowDigest(peerPath));
    framory::bench::requireSame("schema", framory::bench::peerOutput("sqlite3 '" + oursPath + "' .schema"),
                                framory::bench::peerOutput("sqlite3 '" + peerPath + "' .schema"));

    // 100 sources of 500 photos, then their load.
    const std::string libraryPath = (dir / "library.sqlite").string();
    {
        // Built untimed, and each photo is marked downloaded before it is added; the timed load
        // below counts them through totalMediaCount.
        auto db = DataBase::create(orvane::utf8_to_wstring(libraryPath));
        for (int s = 0; s < 100; ++s) {
            SubscriptionImplPtr each = SubscriptionImpl::create(nullptr);
            each->setTitle("source" + std::to_string(s));
            db->addSubscription(each);
            for (const auto& photo : makePhotos(each, 500, s * 500)) {
                photo->setDownloaded(true);
                db->addPhoto(photo);
            }
        }
        db->shutdown();
    }
    double load = 1e9;
    std::size_t loaded = 0;
    // Each round opens the database anew and keeps the fastest load. loaded is recounted every
    // round, so the check below uses the last round's library.
    for (int round = 0; round < 3; ++round) {
        auto db = DataBase::create(orvane::utf8_to_wstring(libraryPath));
        boost::shared_ptr<orvane::instagram2::Subscriptions> library;
        load = std::min(load, framory::bench::timeSeconds([&] { library = db->load(nullptr); }));
        loaded = 0;
        for (const auto& each : library->subscriptions())
            loaded += each->totalMediaCount();
        db->shutdown();
    }
    // 100 sources of 500 photos each, added above, must give exactly 50000.
    if (loaded != 50000) {
        std::fprintf(stderr, "load: %zu photos instead of 50000\n", loaded);
        return 1;
    }
    boost::filesystem::remove_all(dir);
    // A ratio above 1 means the store was slower: ours 1.3 s against peer 1.0 s prints 1.30.
    std::printf("library_db: ratio %.2f (insert ours %.3f s, peer %.3f s, load %.0f ms)\n", insert.ours / insert.peer,
                insert.ours, insert.peer, load * 1000);
    return 0;
}
