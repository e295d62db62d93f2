/*
 * Tests the name/value store that metadata() returns. The first call creates a WITHOUT ROWID table
 * named meta, and later calls reuse it. set writes values as text and removes the row when given
 * nullptr or boost::none. get returns the fallback for a missing or NULL value, in the fallback's
 * type. The tests check the file through the sqlite3 CLI and cover errors for a foreign lock, a
 * read-only file and a dead connection.
 */
#include "orvane/SQLiteDbMetadata.h"

#include "sqlite_test_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace orvane::sqlite;
using framory::test::runtimeErrorOf;
using framory::test::sqliteCli;
using framory::test::sqliteCodeOf;

namespace {

// Members initialize in declaration order, so the temp dir exists before path is built and the
// database is opened there with open_create.
class MetadataTest : public testing::Test {
protected:
    framory::test::TempDir dir;
    std::string path = dir.file("meta.db");
    ConnectionPtr db = Connection::open(path, open_readwrite | open_create);
};

TEST_F(MetadataTest, TheTableIsMadeOnFirstUse)
{
    EXPECT_FALSE(db->has_table("meta"));
    MetadataPtr meta = db->metadata();
    EXPECT_TRUE(meta->persistent());
    EXPECT_EQ(sqliteCli(path, ".schema meta\n"),
              "CREATE TABLE meta (name TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID;\n");
    // A second object finds the table and leaves it alone.
    meta->set("version", 20);
    // The returned object is dropped; the point is that a second metadata() call on an existing
    // table leaves the stored 20 in place.
    db->metadata();
    EXPECT_EQ(meta->get("version", 0), 20);
}

TEST_F(MetadataTest, ValuesAreInsertedUpdatedAndErased)
{
    MetadataPtr meta = db->metadata();
    EXPECT_FALSE(meta->has("version"));
    // The fallback's type picks the overload, so a missing name gives -1 here and "none" on the
    // next line.
    EXPECT_EQ(meta->get("version", -1), -1);
    EXPECT_EQ(meta->get("version", std::string("none")), "none");

    meta->set("version", 19);
    meta->set("version", 20);
    meta->set("owner", std::string("it's me"));
    EXPECT_TRUE(meta->has("version"));
    // Lookup matches the name exactly, so "Version" is not the stored "version".
    EXPECT_FALSE(meta->has("Version"));
    EXPECT_EQ(meta->get("version", 0), 20);
    // The int 20 was stored as the text "20", which the string overload returns unchanged, as the
    // CLI query below confirms.
    EXPECT_EQ(meta->get("version", std::string()), "20");
    EXPECT_EQ(meta->get("owner", std::string()), "it's me");
    EXPECT_EQ(sqliteCli(path, "SELECT name, typeof(value), value FROM meta ORDER BY name;"),
              "owner|text|it's me\nversion|text|20\n");

    // Setting nullptr or boost::none removes the row instead of storing NULL.
    meta->set("owner", nullptr);
    meta->set("version", boost::none);
    EXPECT_FALSE(meta->has("owner"));
    EXPECT_FALSE(meta->has("version"));
    Connection::LockType lock(*db);
    // erase reports the rows it removed: 0, since the previous set already deleted "version".
    EXPECT_EQ(meta->erase(lock, "version"), 0);
}

TEST_F(MetadataTest, NullValuesReadAsTheFallback)
{
    MetadataPtr meta = db->metadata();
    // A NULL value can only come from outside set, so it is inserted with raw SQL.
    db->execute("INSERT INTO meta(name, value) VALUES('empty', NULL)");
    Connection::LockType lock(*db);
    // The row exists, so has is true, yet both typed gets fall back because the value is NULL.
    EXPECT_TRUE(meta->has(lock, "empty"));
    EXPECT_EQ(meta->get(lock, "empty", 7), 7);
    EXPECT_EQ(meta->get(lock, "empty", std::string("fallback")), "fallback");
}

TEST_F(MetadataTest, FailuresReachTheCaller)
{
    MetadataPtr meta = db->metadata();
    framory::test::TempDir otherDir;
    ConnectionPtr other = Connection::open(otherDir.file("other.db"), open_readwrite | open_create);
    {
        Connection::LockType wrong(*other);
        // A lock taken on another connection is refused before any SQL runs, for writes and reads
        // alike.
        EXPECT_EQ(runtimeErrorOf([&] { meta->set(wrong, "version", 1); }), "connection: invalid lock");
        EXPECT_EQ(runtimeErrorOf([&] { meta->get(wrong, "version", 1); }), "connection: invalid lock");
    }

    // Read-only without the table: making it fails in SQLite.
    ConnectionPtr readOnly = Connection::open(otherDir.file("other.db"), open_readonly);
    EXPECT_EQ(sqliteCodeOf([&] { readOnly->metadata(); }), SQLITE_READONLY);

    // The metadata object outlives its connection, and later calls report that instead of touching
    // a closed handle.
    db.reset();
    EXPECT_EQ(runtimeErrorOf([&] { meta->get("version", 0); }), "sqlite metadata: owner is dead");
}

} // namespace
