// Loading a library whose database file was lost, emptied, cut short or
// robbed of a table: the backup is restored (the file there is set aside,
// never deleted) and never overwritten by the poorer file; without a
// backup a damaged file is refused and left as it was.
#include "instagram2/database_rescue.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/subscriptions.h"

#include "killed_child.h"
#include "library_fixture.h"
#include "support/run_process.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using namespace orvane::instagram2;
using namespace framory::test;
namespace fs = boost::filesystem;
using Code = ApplicationContext::ErrorCode;

namespace recovery_cases {

// The folder that holds make_fixtures.sh, under the source folder given by
// FRAMORY_TEST_SOURCE_DIR.
const std::string kFixtures = std::string(FRAMORY_TEST_SOURCE_DIR) + "/library_fixtures";
// Prints the three row counts as one line "subscriptions/photos/intervals". The library made by
// makeLibraryWithBackup reads "3/30/6\n".
const char* const kCounts =
    "SELECT (SELECT count(*) FROM subscriptions) || '/' || (SELECT count(*) FROM photos) || '/' || "
    "(SELECT count(*) FROM intervals);";

// The exit code is only an expectation, so the caller goes on after a failure. The return value is
// the CLI's stdout with its trailing newline, which is why comparisons end in "\n".
std::string sqlite(const std::string& file, const std::string& sql)
{
    const ProcessResult result = runProcess({"sqlite3", file, sql});
    EXPECT_EQ(result.exitCode, 0) << sql << ": " << result.errors;
    return result.output;
}

std::string sha256(const std::string& file)
{
    // The first 64 characters of the sha256sum output are the hex digest. They are used to prove a
    // file is unchanged byte for byte.
    return runProcess({"sha256sum", file}).output.substr(0, 64);
}

// sources counts the handles and photos sums their totalMediaCount. finishedCalls lets tests check
// that the finishing callback fires exactly once.
struct LoadResult {
    int sources = 0;
    int photos = 0;
    std::optional<Code> code;
    int finishedCalls = 0;
};

// Uses the same shared_ptr capture as the facade test, but calls load on a NimbraCore directly.
LoadResult load(NimbraCore& core)
{
    auto result = std::make_shared<LoadResult>();
    core.load({[result](const boost::shared_ptr<ApplicationContext::UserHandle>& handle) {
                   ++result->sources;
                   result->photos += int(handle->subsription()->totalMediaCount());
               },
               [result](Code code) {
                   result->code = code;
                   ++result->finishedCalls;
               }})
        .wait();
    return *result;
}

// Files beside the database whose names start with `prefix`.
std::vector<fs::path> filesStartingWith(const LibraryFixture& library, const std::string& prefix)
{
    std::vector<fs::path> found;
    // rfind(prefix, 0) == 0 is a starts-with test on the file name.
    for (const fs::directory_entry& entry : fs::directory_iterator(library.folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(entry.path());
    return found;
}

class LibraryRecovery : public ::testing::Test {
protected:
    std::string database() const { return library_->file(".nimbra.sqlite"); }
    std::string backup() const { return library_->file(".nimbra.sqlite.backup"); }

    // Each call makes a new core and shuts it down afterwards. Each load is therefore a fresh
    // start over the files on disk.
    LoadResult loadOnce()
    {
        auto core = library_->makeCore();
        const LoadResult loaded = load(*core);
        core->Shutdown();
        return loaded;
    }

    // 3 sources, 30 downloaded photos (large enough to span pages) and 6
    // intervals written by the sqlite3 CLI into a new library; a second load
    // makes the backup of them.
    void makeLibraryWithBackup()
    {
        // The first load creates the empty database whose tables the inserts below need.
        ASSERT_EQ(loadOnce().code, Code::Success);
        // Recursive CTEs add 3 subscriptions with blob ids from printf('%016d', i). The 30 photos
        // spread over them by 1 + i % 3 (i = 1 goes to 2, i = 2 to 3, i = 3 to 1), each with a
        // 400-character title. The 6 intervals are spread the same way.
        sqlite(database(),
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
               "INSERT INTO subscriptions SELECT CAST(printf('%016d', i) AS BLOB), 'source' || i, 1, 0, 0, "
               "'2020-01-0' || i || 'T00:00:00', 'id' || i, 0, -1, -1, 1, 1, 0, 0, 0, '', '', 0, 'source' || i, 1 "
               "FROM n;"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
               "INSERT INTO photos (subscriptionId, query, instagram_id, web_url, thumbnail_url, media_url, title, "
               "is_video, created_time, thumbnail_file, file, state, locationId, ownerName, locationName) "
               "SELECT CAST(printf('%016d', 1 + i % 3) AS BLOB), 'q', i || '_1', 'w', 't', 'm', "
               "printf('%.400c', 'x'), 0, 1500000000 + i, 'th' || i, 'f' || i, 0, '', 'owner', '' FROM n;"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6) "
               "INSERT INTO intervals (subscriptionId, query, lastId, ts, depth) "
               "SELECT CAST(printf('%016d', 1 + i % 3) AS BLOB), 'q', 'cursor' || i, i, i FROM n;");
        // The second load reads all 30 photos. The backup's counts of 3/30/6 show that it was made
        // at this load.
        const LoadResult loaded = loadOnce();
        ASSERT_EQ(loaded.code, Code::Success);
        ASSERT_EQ(loaded.photos, 30);
        ASSERT_EQ(sqlite(backup(), kCounts), "3/30/6\n");
    }

    // The load restores the backup, hands out its sources, and says so
    // (`andOnce`: only at that load).
    void expectRestored(const std::string& counts, int sources, bool andOnce = false)
    {
        // The load reports DatabaseLoadingFailed even though the data come back. It must also
        // finish once, leave the same counts in both files, pass integrity_check and log the error
        // once.
        const LoadResult restored = loadOnce();
        EXPECT_EQ(restored.code, Code::DatabaseLoadingFailed) << "the user is told";
        EXPECT_EQ(restored.finishedCalls, 1);
        EXPECT_EQ(restored.sources, sources);
        EXPECT_EQ(sqlite(database(), kCounts), counts);
        EXPECT_EQ(sqlite(backup(), kCounts), counts) << "the backup keeps its rows";
        EXPECT_EQ(sqlite(database(), "PRAGMA integrity_check;"), "ok\n");
        EXPECT_EQ(library_->logged(2, "NimbraCore", "create database error: "), 1);
        // With andOnce a further load must return Success while the error line stays at a single
        // count, so the user is told only once.
        if (!andOnce)
            return;
        const LoadResult next = loadOnce();
        EXPECT_EQ(next.code, Code::Success) << "told once";
        EXPECT_EQ(next.sources, sources);
        EXPECT_EQ(library_->logged(2, "NimbraCore", "create database error: "), 1);
    }

    // Kept in a unique_ptr so that a test can move it away or put a new fixture in its place for
    // each case.
    std::unique_ptr<LibraryFixture> library_ = std::make_unique<LibraryFixture>();
};

TEST_F(LibraryRecovery, ALostEmptiedOrCutFileGivesWayToTheBackup)
{
    ASSERT_NO_FATAL_FAILURE(makeLibraryWithBackup());
    // made keeps the good database and its backup as templates. Each case copies both into a new
    // fixture before damaging the database.
    const std::unique_ptr<LibraryFixture> made = std::move(library_);
    const struct {
        const char* name;
        std::function<void(const std::string&)> damage;
    } damages[] = {
        {"emptied", [](const std::string& file) { fs::resize_file(file, 0); }},
        {"cut by 1000 bytes", [](const std::string& file) { fs::resize_file(file, fs::file_size(file) - 1000); }},
        {"lost", [](const std::string& file) { fs::remove(file); }},
        {"garbage", [](const std::string& file) { writeFile(file, std::string(8192, '\x5a')); }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        library_ = std::make_unique<LibraryFixture>();
        fs::create_directories(library_->folder);
        fs::copy_file(made->file(".nimbra.sqlite"), database());
        fs::copy_file(made->file(".nimbra.sqlite.backup"), backup());
        // A lost file has nothing to hash and nothing to set aside, so one file is expected to be
        // set aside in every case except this one.
        const bool lost = std::string(damage.name) == "lost";
        damage.damage(database());
        const std::string damagedHash = lost ? "" : sha256(database());

        expectRestored("3/30/6\n", 3, std::string(damage.name) == "cut by 1000 bytes");
        const std::vector<fs::path> setAside = filesStartingWith(*library_, ".nimbra.sqlite.damaged-");
        ASSERT_EQ(setAside.size(), lost ? 0u : 1u);
        if (!lost)
            EXPECT_EQ(sha256(setAside[0].string()), damagedHash) << "kept as it was";
    }
}

TEST_F(LibraryRecovery, AnOldFileThatLostATableGivesWayToTheBackup)
{
    TempDir fixtures;
    // The script writes v12.sqlite into the temporary folder.
    const ProcessResult made = runProcess({"bash", kFixtures + "/make_fixtures.sh", fixtures.path().string()});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    for (const char* table : {"photos", "subscriptions"}) {
        SCOPED_TRACE(table);
        library_ = std::make_unique<LibraryFixture>();
        fs::create_directories(library_->folder);
        fs::copy_file(fixtures.path() / "v12.sqlite", database());
        // Loading the old file migrates it and makes the backup. The expected counts are then read
        // from that backup, and only required to be non-empty.
        ASSERT_EQ(loadOnce().code, Code::Success) << "migrated, and the backup made";
        const std::string counts = sqlite(backup(), kCounts);
        ASSERT_NE(counts, "0/0/0\n");

        // The migrated database is replaced by a raw v12 copy with one table dropped, and this
        // becomes the damaged file. The restore is expected to hand out 4 sources.
        fs::remove(database());
        fs::copy_file(fixtures.path() / "v12.sqlite", database());
        sqlite(database(), std::string("DROP TABLE ") + table);
        const std::string damagedHash = sha256(database());
        expectRestored(counts, 4);
        const std::vector<fs::path> setAside = filesStartingWith(*library_, ".nimbra.sqlite.damaged-");
        ASSERT_EQ(setAside.size(), 1u);
        EXPECT_EQ(sha256(setAside[0].string()), damagedHash);
    }
}

TEST_F(LibraryRecovery, ADamagedFileWithoutABackupIsRefusedAndLeftAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(makeLibraryWithBackup());
    // With the backup removed and the file cut short, the load has nothing to restore from and
    // must refuse.
    fs::remove(backup());
    fs::resize_file(database(), fs::file_size(database()) - 1000);
    const std::string before = sha256(database());

    const LoadResult refused = loadOnce();
    EXPECT_EQ(refused.code, Code::DatabaseLoadingFailed);
    EXPECT_EQ(refused.sources, 0);
    EXPECT_EQ(sha256(database()), before);
    EXPECT_FALSE(fs::exists(backup())) << "no copy of a damaged file";
    EXPECT_TRUE(filesStartingWith(*library_, ".nimbra.sqlite.damaged-").empty());
    EXPECT_EQ(library_->logged(2, "NimbraCore", "loadImpl: database creation error - 18"), 1);
}

TEST(LibraryRestoreKill, AKilledRestoreLeavesTheDamagedFileOrTheBackupInPlace)
{
    TempDir dir;
    // The script is given the --big flag and 20000, and the resulting v16-big.sqlite is renamed to
    // serve as the backup.
    const ProcessResult made = runProcess({"bash", kFixtures + "/make_fixtures.sh", "--big", dir.path().string(), "20000"});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    const std::string backup = dir.file("library.sqlite.backup");
    fs::rename(dir.path() / "v16-big.sqlite", backup);
    const std::string backupHash = sha256(backup);
    const std::string photos = sqlite(backup, "SELECT count(*) FROM photos;");
    const std::string damaged = std::string(8192, '\x5a');

    // How long a whole restore takes here; the kills fall inside it.
    const std::string timed = dir.file("timed.sqlite");
    writeFile(timed, damaged);
    const auto start = std::chrono::steady_clock::now();
    // A whole restore of the damaged file is timed in this process, and the kills are scheduled at
    // fractions of that time.
    restoreBackup(timed, backup);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

    int unchanged = 0, restored = 0;
    // The child starts slower than the run timed here: the instants reach
    // past its length, so that some fall after the copy.
    for (int tenth : {3, 8, 12, 18, 30}) {
        // Each tenth sets the kill at tenth / 10 of the timed length, from 0.3 to 3.0 times it.
        SCOPED_TRACE(tenth);
        TempDir folder;
        const std::string database = folder.file("library.sqlite");
        writeFile(database, damaged);
        const std::string damagedHash = sha256(database);
        // The restore runs in a child process that is killed after the delay.
        runKilledInChild([&] { restoreBackup(database, backup); }, whole * tenth / 10);

        std::vector<std::string> kept;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
            if (entry.path().filename().string().rfind("library.sqlite.damaged-", 0) == 0)
                kept.push_back(entry.path().string());
        // An unchanged database may have at most one copy set aside. A changed one must be the
        // whole backup, pass integrity_check, and have exactly one copy of the damaged file set
        // aside.
        if (sha256(database) == damagedHash) {
            ++unchanged;
            EXPECT_LE(kept.size(), 1u);
        } else {
            ++restored;
            EXPECT_EQ(sqlite(database, "PRAGMA integrity_check; SELECT count(*) FROM photos;"), "ok\n" + photos);
            ASSERT_EQ(kept.size(), 1u) << "the damaged file set aside";
            EXPECT_EQ(sha256(kept[0]), damagedHash);
        }
        // Every set-aside file must still hash to the damaged content.
        for (const std::string& name : kept)
            EXPECT_EQ(sha256(name), damagedHash) << "a second name, never a changed file";
        EXPECT_EQ(sha256(backup), backupHash) << "the backup stays";

        // The next start finishes what the killed one began.
        restoreBackup(database, backup);
        // After the finishing restore, the photo count matches the backup's.
        EXPECT_EQ(sqlite(database, "SELECT count(*) FROM photos;"), photos);
    }
    // The tallies are only printed, not asserted, because where the kills land depends on timing.
    std::printf("killed restores: %d left the damaged file, %d the backup in place (whole run %lld ms)\n", unchanged,
                restored, static_cast<long long>(whole.count() / 1000));
}

} // namespace recovery_cases
