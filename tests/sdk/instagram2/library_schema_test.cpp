/*
 * Tests how LibrarySchema creates and migrates the library database: a new file, older fixture
 * versions brought to version 20, versions it refuses, a migration that fails, and a process
 * killed mid-migration. Each case opens and closes the file, then inspects it with the sqlite3 and
 * sha256sum tools through runProcess, so the checks see only what reached the disk.
 * LibraryFixtures builds every fixture database once per suite into a shared TempDir. Each test
 * copies the fixtures it needs into its own folder, so a test that damages or migrates a copy
 * never changes another test's input.
 */
#include "instagram2/database_schema.h"

#include "killed_child.h"
#include "orvane/instagram2/database.h"
#include "support/file_contents.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

using framory::test::ProcessResult;
using framory::test::readFile;
using framory::test::runProcess;
using framory::test::TempDir;
using orvane::instagram2::LibrarySchema;

// The fixture script and the expected .dump files sit under the source tree, whose path the build
// supplies in FRAMORY_TEST_SOURCE_DIR.
const std::string kFixtures = std::string(FRAMORY_TEST_SOURCE_DIR) + "/library_fixtures";

// Runs one sqlite3 command and returns its standard output. A nonzero exit is recorded as a
// failure with the tool's error text, but the output is still returned so the caller's own
// comparison also reports.
std::string sql(const std::string& db, const std::string& command)
{
    ProcessResult result = runProcess({"sqlite3", db, command});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
}

std::string sha256(const std::string& file)
{
    // sha256sum prints the 64-character hex digest before the file name, so the first 64
    // characters are the hash alone.
    return runProcess({"sha256sum", file}).output.substr(0, 64);
}

void openAndClose(const std::string& path)
{
    // Opening runs creation or migration, and closing at once leaves a file that the sqlite3 reads
    // see as open left it.
    LibrarySchema::open(path)->close();
}

// Fixture databases of every older version, made once per program.
class LibraryFixtures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new TempDir;
        // The script receives the shared folder as its argument and writes every fixture there;
        // its error text is shown if it exits nonzero.
        ProcessResult made = runProcess({"bash", kFixtures + "/make_fixtures.sh", dir_->path().string()});
        ASSERT_EQ(made.exitCode, 0) << made.errors;
    }
    static void TearDownTestSuite()
    {
        // Runs after the suite's last test and deletes the shared folder; resetting the pointer
        // leaves no dangling value for a later suite.
        delete dir_;
        dir_ = nullptr;
    }
    // A copy of fixture `name` in the test's own folder, under `as` when given.
    std::string copy(const std::string& name, const std::string& as = {})
    {
        const std::string target = work_.file(as.empty() ? name : as);
        // Without options, boost copy_file throws if the target already exists, so callers that
        // reuse one name must remove the earlier copy first.
        boost::filesystem::copy_file(dir_->path() / name, target);
        return target;
    }

    // Shared by every test of the suite; only SetUpTestSuite and TearDownTestSuite create and
    // delete it.
    static TempDir* dir_;
    // Each test object gets its own folder, which holds the copies that test makes.
    TempDir work_;
};

TempDir* LibraryFixtures::dir_ = nullptr;

// The first open creates the tables without indexes, and the second open adds them. In both states
// the version is the text "20", the journal is WAL and the file mode is 0600.
TEST(LibrarySchema, NewFileHasTheTablesAndGetsIndexesAtTheSecondOpen)
{
    TempDir dir;
    const std::string path = dir.file(".nimbra.sqlite");
    openAndClose(path);

    EXPECT_EQ(sql(path, ".schema"),
              "CREATE TABLE meta (name TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID;\n"
              "CREATE TABLE subscriptions (id BLOB PRIMARY KEY, query TEXT, type INTEGER, finished INTEGER, private "
              "INTEGER, date_added TEXT, instagram_id TEXT, overflow_behavior INTEGER, from_date_time INTEGER, "
              "to_date_time INTEGER, downloadPhotos INTEGER, downloadVideos INTEGER, downloadStories INTEGER, "
              "downloadHighlights INTEGER, downloadTaggedPosts INTEGER, attributes TEXT, display_name TEXT, "
              "last_update_time INTEGER, raw_query TEXT, initialized INTEGER) WITHOUT ROWID;\n"
              "CREATE TABLE intervals (id INTEGER PRIMARY KEY AUTOINCREMENT, subscriptionId BLOB, query TEXT, lastId "
              "TEXT, ts INTEGER, depth INTEGER, FOREIGN KEY(subscriptionId) REFERENCES subscriptions(id));\n"
              "CREATE TABLE sqlite_sequence(name,seq);\n"
              "CREATE TABLE photos ( id INTEGER PRIMARY KEY AUTOINCREMENT, subscriptionId BLOB, query TEXT, "
              "instagram_id TEXT, web_url TEXT, thumbnail_url TEXT, media_url TEXT, title TEXT, is_video INTEGER, "
              "created_time INTEGER, thumbnail_file TEXT, file TEXT, state INTEGER, locationId TEXT, ownerName TEXT, "
              "locationName TEXT, FOREIGN KEY(subscriptionId) REFERENCES subscriptions(id));\n");
    // typeof shows that the version is stored as text, not as an integer.
    EXPECT_EQ(sql(path, "SELECT value, typeof(value) FROM meta"), "20|text\n");
    EXPECT_EQ(sql(path, "PRAGMA journal_mode"), "wal\n");
    // Automatic indexes for PRIMARY KEY columns have a NULL sql column, so this counts only
    // explicitly created indexes.
    EXPECT_EQ(sql(path, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"), "0\n");

    // The second open of a file that is already current is the one that creates the three indexes.
    openAndClose(path);
    EXPECT_EQ(sql(path, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"),
              "intervals_lastId\nintervals_subscriptionId\nphotos_subscriptionId\n");
    EXPECT_EQ(sql(path, "PRAGMA integrity_check"), "ok\n");
    // foreign_key_check prints one row per violation, so empty output means every reference
    // resolves.
    EXPECT_EQ(sql(path, "PRAGMA foreign_key_check"), "");
    EXPECT_EQ(sql(path, "SELECT value FROM meta"), "20\n");

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The 0777 mask keeps only the permission bits: read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(LibrarySchema, NonAsciiFolderOpensWithoutLocale)
{
    TempDir dir;
    // The folder name holds non-ASCII characters, so the path's UTF-8 bytes have to reach the
    // opener unchanged for the version row to be written.
    const std::string folder = dir.file("Bibliothèque ✓");
    boost::filesystem::create_directory(folder);
    const std::string path = folder + "/.nimbra.sqlite";
    openAndClose(path);
    EXPECT_EQ(sql(path, "SELECT value FROM meta"), "20\n");
}

TEST(LibrarySchema, ExistingFileIsNarrowedToItsOwner)
{
    TempDir dir;
    const std::string path = dir.file(".nimbra.sqlite");
    openAndClose(path);
    // The file is widened to 0644 after creation, so the second open has to narrow an existing
    // file, not just set the mode when it creates one.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    openAndClose(path);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Each case damages a fresh copy of a fixture and hashes it, then expects open to throw. The
// exception's type must match the case's downgrade flag, its message must match exactly, and
// afterwards the hash must be unchanged with no -wal file beside it.
TEST_F(LibraryFixtures, RefusedVersionsLeaveTheFileUntouched)
{
    const char* const unsupported = "Unsopported database version. Database constructor failed";
    const char* const downgrade = "Attempt to downgrade database version. Database constructor failed";
    // One case: the fixture to copy, the SQL that damages it, and whether a downgrade refusal is
    // expected rather than an unsupported one. For example, 9 and 0 are unsupported, and 21 is
    // above the current 20, so it is a downgrade.
    struct Refusal {
        const char* fixture;
        std::string damage;
        bool downgrade;
    } refusals[] = {
        {"v19", "UPDATE meta SET value = 9 WHERE name = 'version'", false},
        {"v19", "UPDATE meta SET value = 0 WHERE name = 'version'", false},
        {"v19", "UPDATE meta SET value = 21 WHERE name = 'version'", true},
        // Versions beyond 32 bits are not read as their low bits (-2^31, 20).
        {"v16", "UPDATE meta SET value = 2147483648 WHERE name = 'version'", true},
        {"v19", "UPDATE meta SET value = 4294967316 WHERE name = 'version'", true},
        // No version, and no source table whose columns could tell it.
        {"v16", "DELETE FROM meta; DROP TABLE subscriptions", false},
        {"v12", "UPDATE meta SET value = NULL; ALTER TABLE subscriptions DROP COLUMN only_videos", false},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(std::string(refusal.fixture) + ": " + refusal.damage);
        const std::string path = work_.file("refused.sqlite");
        // The name is reused for every case, and copy_file refuses an existing target, so the
        // previous case's file goes first.
        boost::filesystem::remove(path);
        boost::filesystem::copy_file(dir_->path() / (std::string(refusal.fixture) + ".sqlite"), path);
        sql(path, refusal.damage);
        const std::string before = sha256(path);
        try {
            // The returned handle is discarded; reaching the next line means open did not throw.
            LibrarySchema::open(path);
            ADD_FAILURE() << "opened";
        } catch (const orvane::instagram2::DatabaseVersionDowngradingException& e) {
            EXPECT_TRUE(refusal.downgrade);
            EXPECT_STREQ(e.what(), downgrade);
        } catch (const orvane::instagram2::DatabaseUnsupportedVersionException& e) {
            EXPECT_FALSE(refusal.downgrade);
            EXPECT_STREQ(e.what(), unsupported);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(sha256(path), before);
        // No write-ahead log may be left beside a file that was refused.
        EXPECT_FALSE(boost::filesystem::exists(path + "-wal"));
    }
}

// A version that is missing or no decimal number: the columns decide, and
// the file is migrated as its layout says, never stamped current as it is.
TEST_F(LibraryFixtures, AMissingOrDamagedVersionLetsTheLayoutDecide)
{
    // Each damage leaves the version missing, or present but not a plain decimal: a suffix, a
    // leading blank, a fraction, letters or a negative number.
    const std::vector<std::string> damages = {
        "UPDATE meta SET value = NULL",  "DELETE FROM meta",
        "DROP TABLE meta",               "UPDATE meta SET value = '20abc'",
        "UPDATE meta SET value = ' 20'", "UPDATE meta SET value = '20.0'",
        "UPDATE meta SET value = 'abc'", "UPDATE meta SET value = -5",
    };
    // The rows and layout of the three tables, and the version, in one run.
    const auto migrated = [](const std::string& path) {
        // The dump and the version query go to sqlite3 on standard input in one run, so one string
        // holds the rows, the layout and the version.
        const ProcessResult read = runProcess(
            {"sqlite3", path}, ".dump subscriptions intervals photos\nSELECT value FROM meta WHERE name = 'version';\n");
        EXPECT_EQ(read.exitCode, 0) << read.errors;
        return read.output;
    };
    // The layouts before version 16 and of 16 every way; that of 17 to 19
    // (taken as 19) once each way a version can be missing or no number.
    const std::pair<const char*, std::vector<std::string>> fixtures[] = {
        {"v12", damages},
        {"v16", damages},
        {"v19", {damages[0], damages[6]}},
    };
    // For each fixture, an undamaged copy is migrated first and its output becomes the
    // expectation; every damaged copy must then migrate to exactly the same text.
    for (const auto& [fixture, fixtureDamages] : fixtures) {
        const std::string clean = copy(std::string(fixture) + ".sqlite");
        openAndClose(clean);
        const std::string expected = migrated(clean);
        // The version line follows the dump, so finding "\n20\n" shows that the clean copy reached
        // version 20.
        ASSERT_NE(expected.find("\n20\n"), std::string::npos) << expected;
        for (const std::string& damage : fixtureDamages) {
            SCOPED_TRACE(std::string(fixture) + ": " + damage);
            // Every damaged copy uses one fixed name, which is why it is removed at the end of
            // each pass before the next copy_file.
            const std::string path = copy(std::string(fixture) + ".sqlite", "damaged.sqlite");
            sql(path, damage);
            openAndClose(path);
            EXPECT_EQ(migrated(path), expected);
            boost::filesystem::remove(path);
        }
    }
}

TEST_F(LibraryFixtures, EveryOlderVersionMigratesToTheCurrentLayout)
{
    // Covers versions 10 to 19. Each migrated dump must equal that version's stored .dump text
    // exactly, so any change in migration output shows up.
    for (int version = 10; version <= 19; ++version) {
        SCOPED_TRACE(version);
        const std::string name = "v" + std::to_string(version);
        const std::string path = copy(name + ".sqlite");
        openAndClose(path);
        EXPECT_EQ(sql(path, ".dump"), readFile(kFixtures + "/" + name + ".dump"));
        EXPECT_EQ(sql(path, "PRAGMA integrity_check"), "ok\n");
    }
}

TEST_F(LibraryFixtures, FailedMigrationRollsEverythingBack)
{
    // This fixture is built so that migrating it throws; the dump and version 16 must survive
    // unchanged.
    const std::string path = copy("v16-broken.sqlite");
    const std::string before = sql(path, ".dump");
    EXPECT_ANY_THROW(LibrarySchema::open(path));
    EXPECT_EQ(sql(path, ".dump"), before);
    EXPECT_EQ(sql(path, "SELECT value FROM meta"), "16\n");
}

TEST(LibrarySchemaKill, KilledMigrationLeavesTheOldOrTheNewDatabase)
{
    TempDir dir;
    // The --big run creates a version-16 fixture with 50000 generated rows in this test's own
    // folder.
    ProcessResult made = runProcess({"bash", kFixtures + "/make_fixtures.sh", "--big", dir.path().string(), "50000"});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    const std::string big = dir.file("v16-big.sqlite");
    const std::string oldDump = sql(big, ".dump");

    // How long a whole migration takes here; the kills fall inside it.
    const std::string timed = dir.file("timed.sqlite");
    boost::filesystem::copy_file(big, timed);
    const auto start = std::chrono::steady_clock::now();
    openAndClose(timed);
    // A full migration of an identical copy is timed, so the kill delays can be set as fractions
    // of it.
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const std::string migratedCount = sql(timed, "SELECT count(*) FROM photos");
    EXPECT_EQ(migratedCount, "50009\n");

    int oldSeen = 0, newSeen = 0;
    // tenth takes the values 2, 5 and 8, so the kills fall at 20%, 50% and 80% of the timed
    // migration.
    for (int tenth = 2; tenth <= 8; tenth += 3) {
        SCOPED_TRACE(tenth);
        const std::string path = dir.file("killed" + std::to_string(tenth) + ".sqlite");
        boost::filesystem::copy_file(big, path);
        // The delay is whole * tenth / 10. For example, with a 900 ms migration and tenth 5, the
        // kill comes after 450 ms.
        framory::test::runKilledInChild([&path] { LibrarySchema::open(path); }, whole * tenth / 10);
        const std::string version = sql(path, "SELECT value FROM meta WHERE name = 'version'");
        // A killed file must be wholly old, with version 16 and an identical dump, or wholly new,
        // with version 20, every row and integrity intact.
        if (version == "16\n") {
            ++oldSeen;
            EXPECT_TRUE(sql(path, ".dump") == oldDump);
        } else {
            ++newSeen;
            EXPECT_EQ(version, "20\n");
            EXPECT_EQ(sql(path, "SELECT count(*) FROM photos"), migratedCount);
            EXPECT_EQ(sql(path, "PRAGMA integrity_check"), "ok\n");
        }
        // Reopening after any kill has to leave version 20 with the full row count.
        openAndClose(path);
        EXPECT_EQ(sql(path, "SELECT value FROM meta WHERE name = 'version'"), "20\n");
        EXPECT_EQ(sql(path, "SELECT count(*) FROM photos"), migratedCount);
    }
    // Either outcome passes, so the counts and the timing are only printed for information.
    std::printf("killed migrations: %d left version 16, %d version 20 (whole run %lld ms)\n", oldSeen, newSeen,
                static_cast<long long>(whole.count() / 1000));
}

} // namespace
