/*
 * Tests prepared statements and their row readers. Parameters are bound by zero-based index or
 * from a Post record adapted with BOOST_FUSION_ADAPT_ADT, so every field passes through its getter
 * and setter. execute runs writes and refuses statements that yield rows. A reader reads columns
 * into single values, fusion vectors of references or chosen record fields. The tests also cover
 * text copying, NULL handling, error codes carrying the expanded SQL, and refusal of locks and
 * counts that do not fit.
 */
#include "orvane/SQLiteConnection.h"
#include "orvane/SQLiteDataReader.h"
#include "orvane/SQLiteStatement.h"

#include "sqlite_test_support.h"
#include "support/temp_dir.h"

#include <boost/fusion/include/adapt_adt.hpp>
#include <boost/optional/optional_io.hpp>
#include <boost/uuid/string_generator.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace orvane::sqlite;
using framory::test::caughtSqliteError;
using framory::test::runtimeErrorOf;
using framory::test::sqliteCode;
using framory::test::sqliteCodeOf;

namespace {

// A store-like record: the title getter computes its text and returns it by
// value, so a bind that kept the pointer would read freed memory.
class Post {
public:
    boost::uuids::uuid id() const { return id_; }
    void set_id(const boost::uuids::uuid& id) { id_ = id; }
    // title() builds a new string with a "post " prefix, and set_title drops the first five
    // characters, so set_title("post one") stores "one" and title() gives back "post one".
    std::string title() const { return "post " + title_; }
    void set_title(const std::string& title) { title_ = title.substr(5); }
    int likes() const { return likes_; }
    void set_likes(int likes) { likes_ = likes; }
    boost::optional<std::string> caption() const { return caption_; }
    void set_caption(const boost::optional<std::string>& caption) { caption_ = caption; }
    std::int64_t taken() const { return taken_; }
    void set_taken(std::int64_t taken) { taken_ = taken; }

private:
    boost::uuids::uuid id_{};
    std::string title_;
    int likes_ = 0;
    boost::optional<std::string> caption_;
    std::int64_t taken_ = 0;
};

} // namespace

// The field order id, title, likes, caption, taken matches the posts columns, so binding a whole
// Post to five placeholders sends field i to parameter i.
BOOST_FUSION_ADAPT_ADT(
    Post,
    (boost::uuids::uuid, boost::uuids::uuid, obj.id(), obj.set_id(val))
    (std::string, std::string, obj.title(), obj.set_title(val))
    (int, int, obj.likes(), obj.set_likes(val))
    (boost::optional<std::string>, boost::optional<std::string>, obj.caption(), obj.set_caption(val))
    (std::int64_t, std::int64_t, obj.taken(), obj.set_taken(val)))

namespace {

// A fixed id, so the blob and expanded SQL texts in later expectations are known in advance.
const boost::uuids::uuid someId = boost::uuids::string_generator()("0f8fad5b-d9cb-469f-a165-70867728950e");

Post makePost(const std::string& title, int likes)
{
    Post post;
    post.set_id(someId);
    // The "post " prefix is needed because set_title strips five characters.
    post.set_title("post " + title);
    post.set_likes(likes);
    post.set_caption(std::string("caption of ") + title);
    // 2^40 = 1099511627776 does not fit in 32 bits, so the taken column checks the 64-bit path.
    post.set_taken(std::int64_t{1} << 40);
    return post;
}

class StatementTest : public testing::Test {
protected:
    StatementTest()
    {
        // Runs in the constructor body, after db has been opened by its member initializer.
        db->execute("CREATE TABLE posts(id BLOB, title TEXT, likes INTEGER, caption TEXT, taken INTEGER)");
    }

    framory::test::TempDir dir;
    ConnectionPtr db = Connection::open(dir.file("statements.db"), open_readwrite | open_create);
};

TEST_F(StatementTest, CountsParametersWhileTheReaderCountsColumns)
{
    Connection::LockType lock(*db);
    db->execute(lock, "CREATE TABLE meta(name TEXT, value TEXT)");
    StatementPtr select = db->statement(lock, "SELECT count(*) FROM meta WHERE name = ?");
    // count() here is the number of parameters (one ?), while the reader's count() below is the
    // number of result columns.
    EXPECT_EQ(select->count(), 1);
    // Index 0 is the first ?; the wrapper adds one for SQLite.
    select->bind(lock, 0, "version");
    EXPECT_EQ(select->text(), "SELECT count(*) FROM meta WHERE name = ?");
    // expanded_text shows the bound value quoted in place of the ?, while text() keeps the
    // placeholder.
    EXPECT_EQ(select->expanded_text(lock), "SELECT count(*) FROM meta WHERE name = 'version'");

    DataReaderPtr row = select->reader(lock);
    EXPECT_EQ(row->count(), 1);
    ASSERT_FALSE(row->eof());
    int count = -1;
    row->get(lock, 0, count);
    EXPECT_EQ(count, 0);
    // count(*) yields exactly one row, so one next reaches eof.
    row->next(lock);
    EXPECT_TRUE(row->eof());
}

TEST_F(StatementTest, ExecuteRunsWritesAndRefusesRows)
{
    Connection::LockType lock(*db);
    StatementPtr insert = db->statement(lock, "INSERT INTO posts(likes) VALUES(?)");
    for (int likes : {1, 2, 3}) {
        // Reset before rebinding so the same prepared insert can run again; each execute returns
        // the one row changed.
        insert->reset(lock);
        insert->bind(lock, 0, likes);
        EXPECT_EQ(insert->execute(lock), 1);
    }
    // The update touches all three inserted rows, so execute returns 3.
    EXPECT_EQ(db->statement(lock, "UPDATE posts SET likes = likes + 1")->execute(lock), 3);
    // A statement that produces rows must be read through reader(), and execute throws instead of
    // stepping it.
    EXPECT_EQ(runtimeErrorOf([&] { db->statement(lock, "SELECT likes FROM posts")->execute(lock); }),
              "statement: use data reader interface");
    // A query with no matching rows gives a reader that starts at eof.
    EXPECT_TRUE(db->statement(lock, "SELECT likes FROM posts WHERE likes > 9")->reader(lock)->eof());
}

TEST_F(StatementTest, FailuresNameTheBoundSql)
{
    Connection::LockType lock(*db);
    StatementPtr absolute = db->statement(lock, "SELECT abs(?)");
    // abs of the smallest int64 has no int64 result, so SQLite fails the step when the reader is
    // created.
    absolute->bind(lock, 0, std::numeric_limits<std::int64_t>::min());
    const sqlite_error stepError = caughtSqliteError([&] { absolute->reader(lock); });
    EXPECT_EQ(sqliteCode(stepError), SQLITE_ERROR);
    // The error carries the SQL with its bound value expanded, not the text with a ?.
    const auto* sql = boost::get_error_info<errinfo_sql_statement_>(stepError);
    ASSERT_TRUE(sql);
    EXPECT_EQ(*sql, "SELECT abs(-9223372036854775808)");

    // The failed step stays reported until the statement is reset.
    EXPECT_EQ(sqliteCodeOf([&] { absolute->reset(lock); }), SQLITE_ERROR);

    // Index -1 reaches SQLite as parameter 0, which it refuses.
    StatementPtr fresh = db->statement(lock, "SELECT ?");
    EXPECT_EQ(sqliteCodeOf([&] { fresh->bind(lock, -1, 5); }), SQLITE_RANGE);
    // Index 1 maps to parameter 2 while the statement has only one.
    EXPECT_EQ(sqliteCodeOf([&] { fresh->bind(lock, 1); }), SQLITE_RANGE);
    // A missing table fails when the statement is prepared, before any bind or step.
    EXPECT_EQ(sqliteCodeOf([&] { db->statement(lock, "SELECT * FROM missing"); }), SQLITE_ERROR);
}

TEST_F(StatementTest, LocksOfOtherConnectionsAreRefused)
{
    framory::test::TempDir otherDir;
    ConnectionPtr other = Connection::open(otherDir.file("other.db"), open_readwrite | open_create);
    Connection::LockType lock(*db);
    StatementPtr insert = db->statement(lock, "INSERT INTO posts(likes) VALUES(?)");
    Connection::LockType wrong(*other);
    // The first bind with the right lock succeeds, so the throw comes only from the foreign lock.
    EXPECT_EQ(runtimeErrorOf([&] { insert->bind(lock, 0, 1); insert->bind(wrong, 0, 2); }),
              "sqlite statement: wrong lock");
    EXPECT_EQ(runtimeErrorOf([&] { insert->reader(wrong); }), "sqlite statement: wrong lock");
    EXPECT_EQ(runtimeErrorOf([&] { insert->reset(wrong); }), "sqlite statement: wrong lock");
    // execute and statement() are refused with the connection's message, while bind, reader and
    // reset use the statement's own.
    EXPECT_EQ(runtimeErrorOf([&] { insert->execute(wrong); }), "connection: invalid lock");
    EXPECT_EQ(runtimeErrorOf([&] { db->statement(wrong, "SELECT 1"); }), "connection: invalid lock");
}

TEST_F(StatementTest, TextsAreCopiedWhenBound)
{
    Connection::LockType lock(*db);
    char buffer[] = "original";
    StatementPtr insert = db->statement(lock, "INSERT INTO posts(title, caption) VALUES(?, ?)");
    insert->bind(lock, 0, buffer);
    insert->bind(lock, 1, std::string(200, 'c'));   // a temporary, gone before execute
    // Overwrites the source after binding; the row below still reads "original", so the bind kept
    // its own copy.
    std::memset(buffer, 'x', std::strlen(buffer));
    insert->execute(lock);

    StatementPtr select = db->statement(lock, "SELECT title, caption FROM posts");
    DataReaderPtr row = select->reader(lock);
    std::string title, caption;
    // A fusion vector of references is filled column by column from column 0.
    row->get(lock, boost::fusion::vector<std::string&, std::string&>(title, caption));
    EXPECT_EQ(title, "original");
    EXPECT_EQ(caption, std::string(200, 'c'));
}

TEST_F(StatementTest, RecordsBindAndReadThroughTheirAccessors)
{
    Connection::LockType lock(*db);
    StatementPtr insert = db->statement(lock, "INSERT INTO posts VALUES(?, ?, ?, ?, ?)");
    // Binds all five fields in adapted order to parameters 0 to 4.
    insert->bind(lock, makePost("one", 7));
    insert->execute(lock);

    // The key attribute goes last, for the WHERE clause.
    StatementPtr update = db->statement(lock, "UPDATE posts SET likes = ?, caption = ? WHERE id = ?");
    Post changed = makePost("one", 8);
    changed.set_caption(boost::none);
    // Fields 2, 3 and 0 (likes, caption, id) go to parameters 0, 1 and 2 in that order; the empty
    // caption binds NULL.
    update->bind<2, 3, 0>(lock, changed, 0);
    EXPECT_EQ(update->execute(lock), 1);

    StatementPtr select = db->statement(lock, "SELECT 'unused', likes, title, id, caption, taken FROM posts");
    DataReaderPtr row = select->reader(lock);
    Post read;
    read.set_caption(std::string("stale"));
    // Reading starts at column 1, skipping 'unused': likes goes to field 2, title to 1, id to 0,
    // caption to 3 and taken to 4. The NULL caption replaces "stale" with none.
    row->get<2, 1, 0, 3, 4>(lock, read, 1);
    EXPECT_EQ(read.id(), someId);
    EXPECT_EQ(read.title(), "post one");
    EXPECT_EQ(read.likes(), 8);
    EXPECT_EQ(read.caption(), boost::none);
    EXPECT_EQ(read.taken(), std::int64_t{1} << 40);

    // The CLI sees the uuid as its 16 bytes.
    EXPECT_EQ(framory::test::sqliteCli(db->filename(lock), "SELECT hex(id), title FROM posts;"),
              "0F8FAD5BD9CB469FA16570867728950E|post one\n");
}

TEST_F(StatementTest, RecordCountsAreCheckedAgainstTheStatement)
{
    Connection::LockType lock(*db);
    const Post post = makePost("two", 2);
    StatementPtr three = db->statement(lock, "INSERT INTO posts(id, title, likes) VALUES(?, ?, ?)");
    // A five-field record cannot bind to a statement with three parameters.
    EXPECT_EQ(runtimeErrorOf([&] { three->bind(lock, post); }), "sqlite: too many parameters");
    // The starting parameter index must not be negative.
    EXPECT_EQ(runtimeErrorOf([&] { three->bind<0, 1>(lock, post, -1); }), "sqlite: invalid bind index");
    // Two fields from parameter 2 would need parameters 2 and 3, but only 0 to 2 exist.
    EXPECT_EQ(runtimeErrorOf([&] { three->bind<0, 1>(lock, post, 2); }), "sqlite: too many fields expected");
    // Three fields from parameter 0 fill parameters 0 to 2 exactly.
    three->bind<0, 1, 2>(lock, post, 0);
    three->execute(lock);

    StatementPtr select = db->statement(lock, "SELECT id, title FROM posts");
    DataReaderPtr row = select->reader(lock);
    Post read;
    EXPECT_EQ(runtimeErrorOf([&] { row->get<0>(lock, read, -1); }), "sqlite: wrong field index");
    // Two fields from column 1 would need columns 1 and 2, but the select has only two columns.
    EXPECT_EQ(runtimeErrorOf([&] { row->get<0, 1>(lock, read, 1); }), "sqlite: too many fields expected");

    int first = 0, second = 0;
    StatementPtr selectOne = db->statement(lock, "SELECT 42");
    DataReaderPtr one = selectOne->reader(lock);
    EXPECT_EQ(runtimeErrorOf([&] { one->get(lock, boost::fusion::vector<int&, int&>(first, second)); }),
              "sqlite: too many fields expected");
    // The first element was assigned before the missing second column threw, so a failed read can
    // leave earlier targets changed.
    EXPECT_EQ(first, 42);
}

TEST_F(StatementTest, NullColumnsReadAsEmptyOrZero)
{
    Connection::LockType lock(*db);
    // DEFAULT VALUES leaves every column NULL, since the table declares no defaults.
    db->execute(lock, "INSERT INTO posts DEFAULT VALUES");
    StatementPtr select = db->statement(lock, "SELECT likes, caption, id, taken FROM posts");
    DataReaderPtr row = select->reader(lock);
    boost::optional<int> likes = 5;
    boost::optional<std::string> caption = std::string("stale");
    int plainLikes = 5;
    std::string plainCaption = "stale";
    std::int64_t taken = 5;
    // Optional targets become none for NULL, replacing their earlier values.
    row->get(lock, boost::fusion::vector<boost::optional<int>&, boost::optional<std::string>&>(likes, caption));
    // Plain targets get 0 and an empty string for NULL.
    row->get(lock, boost::fusion::vector<int&, std::string&>(plainLikes, plainCaption));
    row->get(lock, 3, taken);
    EXPECT_EQ(likes, boost::none);
    EXPECT_EQ(caption, boost::none);
    EXPECT_EQ(plainLikes, 0);
    EXPECT_EQ(plainCaption, "");
    EXPECT_EQ(taken, 0);
    boost::uuids::uuid id{};
    // A uuid needs its full 16 bytes, and a NULL column gives none, so the read throws.
    EXPECT_EQ(runtimeErrorOf([&] { row->get(lock, 2, id); }), "sqlite: invalid object size");
}

TEST_F(StatementTest, TypedBindsReachSqliteAsTheirTypes)
{
    Connection::LockType lock(*db);
    StatementPtr types = db->statement(lock, "SELECT typeof(?), typeof(?), typeof(?), typeof(?), typeof(?), ?");
    // bool binds as an integer (1 here, 0 at index 5), an empty optional as NULL, a uuid as a
    // blob, and an engaged optional string as text.
    types->bind(lock, 0, true);
    types->bind(lock, 1, std::int64_t{3});
    types->bind(lock, 2, boost::optional<int>());
    types->bind(lock, 3, someId);
    types->bind(lock, 4, boost::optional<std::string>("text"));
    types->bind(lock, 5, false);
    EXPECT_EQ(types->expanded_text(lock),
              "SELECT typeof(1), typeof(3), typeof(NULL), "
              "typeof(x'0f8fad5bd9cb469fa16570867728950e'), typeof('text'), 0");
    DataReaderPtr row = types->reader(lock);
    std::string bools, int64s, nulls, blobs, texts;
    row->get(lock, boost::fusion::vector<std::string&, std::string&, std::string&, std::string&, std::string&>(
                       bools, int64s, nulls, blobs, texts));
    // typeof reports the storage class each bind produced.
    EXPECT_EQ(bools + " " + int64s + " " + nulls + " " + blobs + " " + texts, "integer integer null blob text");
}

} // namespace
