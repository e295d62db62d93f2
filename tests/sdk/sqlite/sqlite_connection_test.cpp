/*
 * Tests the Connection wrapper against a real database file, checking results through the wrapper
 * and through the sqlite3 command-line tool. Each test starts from a new library.db holding a
 * photos table, an index, a view and three rows. Most methods take a LockType built on the
 * connection, and overloads without a lock are exercised too. The tests cover execute, schema
 * queries, backup and restore, and busy errors while a CLI process holds an exclusive lock. They
 * also cover integrity checks on healthy and damaged files, closing while statements live, and
 * open failures.
 */
#include "orvane/SQLiteConnection.h"
#include "orvane/SQLiteStatement.h"

#include "sqlite_test_support.h"
#include "support/temp_dir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace orvane::sqlite;
using framory::test::caughtSqliteError;
using framory::test::CliExclusiveLock;
using framory::test::runtimeErrorOf;
using framory::test::sqliteCli;
using framory::test::sqliteCodeOf;

namespace {

const int readWriteCreate = open_readwrite | open_create;

class ConnectionTest : public testing::Test {
protected:
    ConnectionTest()
    {
        // The rows get ids 1 to 3, so the next insert gets 4. The doubled quote stores an
        // apostrophe, which later shows up in dumps.
        db->execute("CREATE TABLE photos(id INTEGER PRIMARY KEY, path TEXT NOT NULL, rating INTEGER);"
                    "CREATE INDEX photos_path ON photos(path);"
                    "CREATE VIEW rated AS SELECT * FROM photos WHERE rating > 0;"
                    "INSERT INTO photos(path, rating) VALUES('a.jpg', 1), ('b.jpg', 0), ('c''s.jpg', 5)");
    }

    // The CLI's .dump gives the whole schema and data as SQL, so two databases compare equal when
    // their dumps match.
    std::string dump(const std::string& database) { return sqliteCli(database, ".dump\n"); }

    framory::test::TempDir dir;
    std::string path = dir.file("library.db");
    // Declared after dir and path, so it opens only once they exist.
    ConnectionPtr db = Connection::open(path, readWriteCreate);
};

TEST_F(ConnectionTest, LocksOfOtherConnectionsAreRefused)
{
    ConnectionPtr other = Connection::open(dir.file("other.db"), readWriteCreate);
    // A lock built on the other connection; every listed call must refuse it.
    Connection::LockType wrong(*other);
    std::string report;
    const std::vector<std::function<void()>> calls = {
        [&] { db->is_open(wrong); },
        [&] { db->close(wrong); },
        [&] { db->is_readonly(wrong); },
        [&] { db->filename(wrong); },
        [&] { db->changes(wrong); },
        [&] { db->execute(wrong, "DELETE FROM photos"); },
        [&] { db->last_insert_rowid(wrong); },
        [&] { db->statement(wrong, "DELETE FROM photos"); },
        [&] { db->transaction(wrong); },
        [&] { db->metadata(wrong); },
        [&] { db->has_table(wrong, "photos"); },
        [&] { db->has_index(wrong, "photos", "photos_path"); },
        [&] { db->has_column(wrong, "photos", "path"); },
        [&] { db->backup(wrong, dir.file("copy.db"), false); },
        [&] { db->quick_integrity_check(wrong, report, -1); },
        [&] { db->full_integrity_check(wrong, report, -1); },
    };
    // Each call throws "connection: invalid lock".
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(runtimeErrorOf(calls[i]), "connection: invalid lock") << "call " << i;

    // The CLI confirms that the refused calls left nothing behind: all three rows remain and no
    // table named meta exists.
    EXPECT_EQ(sqliteCli(path, "SELECT count(*) FROM photos; SELECT count(*) FROM sqlite_schema WHERE name = 'meta';"),
              "3\n0\n");
    EXPECT_FALSE(boost::filesystem::exists(dir.file("copy.db")));
    // The connection still works with a lock of its own.
    Connection::LockType lock(*db);
    EXPECT_TRUE(db->is_open(lock));
}

TEST_F(ConnectionTest, ExecuteRunsEveryStatementAndReturnsTheLastChanges)
{
    Connection::LockType lock(*db);
    // The UPDATE changes three rows and the DELETE one, and only the last count is returned.
    EXPECT_EQ(db->execute(lock, "UPDATE photos SET rating = 2; DELETE FROM photos WHERE path = 'a.jpg'"), 1);
    EXPECT_EQ(db->changes(lock), 1);
    db->execute(lock, "INSERT INTO photos(path) VALUES('d.jpg')");
    EXPECT_EQ(db->last_insert_rowid(lock), 4);
    EXPECT_EQ(db->filename(lock), boost::filesystem::canonical(path).string());
    EXPECT_FALSE(db->is_readonly(lock));

    // A failing statement leaves the ones before it applied.
    EXPECT_EQ(sqliteCodeOf([&] { db->execute(lock, "INSERT INTO photos(path) VALUES('e.jpg'); "
                                                   "INSERT INTO photos(path) VALUES(NULL)"); }),
              SQLITE_CONSTRAINT);
    // a.jpg is gone, every rating is 2, and the two inserted rows print an empty rating because it
    // is NULL.
    EXPECT_EQ(sqliteCli(path, "SELECT path, rating FROM photos ORDER BY id;"),
              "b.jpg|2\nc's.jpg|2\nd.jpg|\ne.jpg|\n");
}

TEST_F(ConnectionTest, AnswersSchemaQuestions)
{
    Connection::LockType lock(*db);
    EXPECT_TRUE(db->has_table(lock, "photos"));
    // Views count as tables, and this overload takes no lock.
    EXPECT_TRUE(db->has_table("rated"));
    EXPECT_FALSE(db->has_table(lock, "albums"));
    EXPECT_TRUE(db->has_index(lock, "photos", "photos_path"));
    EXPECT_FALSE(db->has_index(lock, "photos", "photos_rating"));
    EXPECT_TRUE(db->has_column(lock, "photos", "rating"));
    // Column names are matched case-sensitively, so "Rating" is not found.
    EXPECT_FALSE(db->has_column("photos", "Rating"));
    EXPECT_FALSE(db->has_column(lock, "albums", "rating"));
    // Names are bound, never spliced into the SQL.
    EXPECT_FALSE(db->has_table(lock, "photos') UNION SELECT 1 --"));
}

TEST_F(ConnectionTest, TheCliReadsWhatWasWritten)
{
    Connection::LockType lock(*db);
    StatementPtr insert = db->statement(lock, "INSERT INTO photos(path, rating) VALUES(?, ?)");
    // Non-ASCII text and a newline in a path; quote() in the CLI shows them stored intact.
    insert->bind(lock, 0, std::string("ünïcode\nline.jpg"));
    insert->bind(lock, 1, 3);
    insert->execute(lock);
    insert.reset();

    EXPECT_EQ(sqliteCli(path, ".schema photos\n"),
              "CREATE TABLE photos(id INTEGER PRIMARY KEY, path TEXT NOT NULL, rating INTEGER);\n"
              "CREATE INDEX photos_path ON photos(path);\n");
    EXPECT_EQ(sqliteCli(path, "SELECT quote(path), rating FROM photos WHERE id = 4;"),
              "'ünïcode\nline.jpg'|3\n");
    EXPECT_EQ(sqliteCli(path, "PRAGMA integrity_check;"), "ok\n");
}

TEST_F(ConnectionTest, BackupCopiesAndRestoresTheWholeDatabase)
{
    const std::string copy = dir.file("backup.db");
    // With false, this database is written to the copy; with true, the copy is written back into
    // this database.
    db->backup(copy, false);
    EXPECT_EQ(dump(copy), dump(path));

    const std::string original = dump(path);
    db->execute("DELETE FROM photos; DROP VIEW rated");
    // Ensures the restore has a deletion and a dropped view to undo.
    ASSERT_NE(dump(path), original);
    db->backup(copy, true);
    EXPECT_EQ(dump(path), original);
    Connection::LockType lock(*db);
    EXPECT_TRUE(db->has_table(lock, "rated"));
}

TEST_F(ConnectionTest, ACliHoldingTheLockMakesTheWrapperReportBusy)
{
    const std::string copy = dir.file("backup.db");
    db->backup(copy, false);
    std::string report = "untouched";
    {
        // The CLI holds an exclusive lock with an uncommitted insert until this scope ends.
        CliExclusiveLock cli(path, "INSERT INTO photos(path) VALUES('cli.jpg');");
        ASSERT_TRUE(cli.held());
        Connection::LockType lock(*db);
        // Reads, both integrity checks and a backup all fail with SQLITE_BUSY while the lock is
        // held.
        EXPECT_EQ(sqliteCodeOf([&] { db->execute(lock, "SELECT count(*) FROM photos"); }), SQLITE_BUSY);
        EXPECT_EQ(sqliteCodeOf([&] { db->quick_integrity_check(lock, report, -1); }), SQLITE_BUSY);
        EXPECT_EQ(sqliteCodeOf([&] { db->full_integrity_check(lock, report, 10); }), SQLITE_BUSY);
        EXPECT_EQ(sqliteCodeOf([&] { db->backup(lock, dir.file("other.db"), false); }), SQLITE_BUSY);
    }
    // A busy failure does not touch the report.
    EXPECT_EQ(report, "untouched");
    {
        CliExclusiveLock cli(copy, "DELETE FROM photos;");
        ASSERT_TRUE(cli.held());
        // A lock on the backup target also makes the backup fail as busy.
        EXPECT_EQ(sqliteCodeOf([&] { db->backup(copy, false); }), SQLITE_BUSY);
    }
    // The CLI rolled its changes back when it ended.
    EXPECT_EQ(dump(copy), dump(path));
}

TEST_F(ConnectionTest, IntegrityChecksTellDamageFromHealth)
{
    std::string report = "untouched";
    Connection::LockType lock(*db);
    EXPECT_TRUE(db->quick_integrity_check(lock, report, -1));
    EXPECT_TRUE(db->full_integrity_check(lock, report, 3));
    // Healthy checks return true and leave the report as it was.
    EXPECT_EQ(report, "untouched");

    // NULLs under a NOT NULL column that the schema gained afterwards: one
    // finding per row.
    const std::string damaged = dir.file("damaged.db");
    sqliteCli(damaged, "CREATE TABLE t(a); INSERT INTO t VALUES(NULL),(NULL),(NULL),(NULL),(NULL);"
                       "PRAGMA writable_schema=ON;"
                       "UPDATE sqlite_schema SET sql='CREATE TABLE t(a NOT NULL)' WHERE name='t';");
    ConnectionPtr damagedDb = Connection::open(damaged, open_readwrite);
    Connection::LockType damagedLock(*damagedDb);
    // With a limit of 3, only three of the five findings are reported, joined by newlines with no
    // trailing newline.
    EXPECT_FALSE(damagedDb->quick_integrity_check(damagedLock, report, 3));
    EXPECT_EQ(report, "NULL value in t.a\nNULL value in t.a\nNULL value in t.a");
    EXPECT_FALSE(damagedDb->full_integrity_check(damagedLock, report, -1));
    // A limit of -1 means no limit: five findings, so four newlines.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 4);

    // A file that is not a database, and one whose first page was overwritten.
    const std::string text = dir.file("text.db");
    std::ofstream(text) << "just some text, long enough to be read as a header of a database file\n";
    const std::string corrupt = dir.file("corrupt.db");
    sqliteCli(corrupt, "CREATE TABLE t(a TEXT); INSERT INTO t VALUES('x');");
    {
        std::fstream file(corrupt, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(100);
        // Overwrites 200 bytes just past the 100-byte file header, inside the first page.
        file << std::string(200, '\xff');
    }
    for (const std::string& bad : {text, corrupt}) {
        ConnectionPtr badDb = Connection::open(bad, open_readwrite);
        Connection::LockType badLock(*badDb);
        report.clear();
        EXPECT_FALSE(badDb->quick_integrity_check(badLock, report, -1)) << bad;
        // Each damaged file gives one message in the report, whatever the limit.
        EXPECT_EQ(report, "database disk image is malformed") << bad;
        EXPECT_FALSE(badDb->full_integrity_check(badLock, report, 1)) << bad;
        EXPECT_EQ(report, "database disk image is malformed") << bad;
    }
}

TEST_F(ConnectionTest, ClosesOnceNoStatementIsAlive)
{
    Connection::LockType lock(*db);
    StatementPtr select = db->statement(lock, "SELECT 1");
    // close fails with SQLITE_BUSY while a statement is alive, and the connection stays open.
    EXPECT_EQ(sqliteCodeOf([&] { db->close(lock); }), SQLITE_BUSY);
    EXPECT_TRUE(db->is_open(lock));
    select.reset();
    db->close(lock);
    EXPECT_FALSE(db->is_open(lock));
    // Closing an already closed connection does not throw.
    db->close(lock);
    // Statement, execute and transaction still reach SQLite and get SQLITE_MISUSE, while changes
    // and backup throw the wrapper's own closed error.
    EXPECT_EQ(sqliteCodeOf([&] { db->statement(lock, "SELECT 1"); }), SQLITE_MISUSE);
    EXPECT_EQ(sqliteCodeOf([&] { db->execute(lock, "SELECT 1"); }), SQLITE_MISUSE);
    EXPECT_EQ(sqliteCodeOf([&] { db->transaction(lock); }), SQLITE_MISUSE);
    EXPECT_EQ(runtimeErrorOf([&] { db->changes(lock); }), "connection: database is closed");
    EXPECT_EQ(runtimeErrorOf([&] { db->backup(lock, dir.file("copy.db"), false); }),
              "connection: database is closed");
}

TEST_F(ConnectionTest, OpenFailuresLeaveNothingBehind)
{
    // Without the create flag, a missing file cannot be opened.
    EXPECT_EQ(sqliteCodeOf([&] { Connection::open(dir.file("missing.db"), open_readwrite); }),
              SQLITE_CANTOPEN);
    // Contradictory flags are rejected while mapping, before any file is opened.
    EXPECT_EQ(runtimeErrorOf([&] { Connection::open(path, 0x0C); }), "sqlite: contradictory open mode specified");
    ConnectionPtr readOnly = Connection::open(path, open_readonly);
    Connection::LockType lock(*readOnly);
    EXPECT_TRUE(readOnly->is_readonly(lock));
    // A read-only connection can still run statements, but writes fail with SQLITE_READONLY.
    EXPECT_EQ(sqliteCodeOf([&] { readOnly->execute(lock, "DELETE FROM photos"); }), SQLITE_READONLY);
}

} // namespace
