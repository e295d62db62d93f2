/*
 * Tests nested transactions. db->transaction() returns a TopmostTransaction, which runs BEGIN,
 * when no transaction is in progress. Otherwise it returns an InnerTransaction, which opens a
 * savepoint named after its own address. The fixture puts a SQLite statement trace on the raw
 * handle, recording every statement in sql, so tests compare the transaction-control SQL. They
 * also check autocommit and the rows another process sees. Cases include commit, rollback,
 * destruction, a failed deferred commit, foreign locks and a closed connection.
 */
#include "orvane/SQLiteTransaction.h"

#include "sqlite/SQLiteConnectionHandle.h"
#include "sqlite_test_support.h"
#include "support/temp_dir.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/format.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace orvane::sqlite;
using framory::test::runtimeErrorOf;
using framory::test::sqliteCli;
using framory::test::sqliteCodeOf;

namespace {

class TransactionTest : public testing::Test {
protected:
    TransactionTest()
    {
        // The table is created before the trace is installed, and CREATE statements are filtered
        // out later in any case.
        db->execute("CREATE TABLE t(a INTEGER)");
        Connection::LockType lock(*db);
        // The trace passes the sql vector as its context, so traceStatement appends to this
        // fixture's member.
        sqlite3_trace_v2(ConnectionHandle::of(*db, lock), SQLITE_TRACE_STMT, &TransactionTest::traceStatement, &sql);
    }

    // SQLite's own view: false while the connection is inside a transaction.
    bool autocommit()
    {
        Connection::LockType lock(*db);
        return sqlite3_get_autocommit(ConnectionHandle::of(*db, lock)) != 0;
    }

    // Uses the lock-less execute, which takes the connection lock itself.
    void insert(int value) { db->execute(str(boost::format("INSERT INTO t VALUES(%1%)") % value)); }

    // The committed rows, as another process sees them.
    std::string committed() { return sqliteCli(path, "SELECT group_concat(a) FROM t;"); }

    // The SQL run since the last call, transaction control statements only.
    std::vector<std::string> takeTransactionSql()
    {
        std::vector<std::string> control;
        for (const std::string& statement : sql)
            if (statement.rfind("INSERT", 0) != 0 && statement.rfind("CREATE", 0) != 0)
                control.push_back(statement);
        sql.clear();
        return control;
    }

    // Matches the sqlite3_trace_v2 callback signature; for SQLITE_TRACE_STMT the statement
    // argument is the sqlite3_stmt, and the return value is ignored.
    static int traceStatement(unsigned, void* context, void* statement, void*)
    {
        auto* lines = static_cast<std::vector<std::string>*>(context);
        // One statement of a longer text keeps its separator: " RELEASE ...;".
        lines->push_back(boost::algorithm::trim_copy_if(std::string(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))),
                                                        boost::algorithm::is_any_of(" ;")));
        return 0;
    }

    static std::string savepoint(const TransactionPtr& transaction)
    {
        const auto inner = boost::dynamic_pointer_cast<InnerTransaction>(transaction);
        // Builds the savepoint name as "sp" plus the inner object's name.
        return inner ? "sp" + inner->name() : "<not inner>";
    }

    framory::test::TempDir dir;
    std::string path = dir.file("transactions.db");
    ConnectionPtr db = Connection::open(path, open_readwrite | open_create);
    std::vector<std::string> sql;
};

TEST_F(TransactionTest, TransactionsNestWhileTheTopmostObjectLives)
{
    // Drops anything the fixture traced before this test.
    sql.clear();
    TransactionPtr topmost = db->transaction();
    EXPECT_TRUE(boost::dynamic_pointer_cast<TopmostTransaction>(topmost));
    EXPECT_TRUE(topmost->active());
    EXPECT_FALSE(autocommit());

    TransactionPtr inner = db->transaction();
    TransactionPtr deeper = db->transaction();
    const InnerTransaction* innerObject = dynamic_cast<InnerTransaction*>(inner.get());
    ASSERT_TRUE(innerObject);
    // The name is the object's address as 16 uppercase hex digits.
    EXPECT_EQ(innerObject->name(), str(boost::format("%016X") % reinterpret_cast<std::uintptr_t>(innerObject)));
    // Saved now because after inner.reset() the savepoint() helper would return "<not inner>".
    const std::string innerSavepoint = savepoint(inner);
    EXPECT_EQ(takeTransactionSql(), (std::vector<std::string>{"BEGIN TRANSACTION", "SAVEPOINT " + savepoint(inner),
                                                              "SAVEPOINT " + savepoint(deeper)}));

    deeper->commit();
    // Dropping an uncommitted inner transaction rolls back to its savepoint and then releases it,
    // since ROLLBACK TO keeps the savepoint open.
    inner.reset();
    topmost->commit();
    EXPECT_EQ(takeTransactionSql(),
              (std::vector<std::string>{"RELEASE SAVEPOINT " + savepoint(deeper),
                                        "ROLLBACK TRANSACTION TO SAVEPOINT " + innerSavepoint,
                                        "RELEASE SAVEPOINT " + innerSavepoint, "COMMIT TRANSACTION"}));
    EXPECT_TRUE(autocommit());

    topmost.reset();
    // With the topmost object gone, the next call begins a real transaction again.
    TransactionPtr next = db->transaction();
    EXPECT_TRUE(boost::dynamic_pointer_cast<TopmostTransaction>(next));
    EXPECT_EQ(takeTransactionSql(), std::vector<std::string>{"BEGIN TRANSACTION"});
}

TEST_F(TransactionTest, AnInnerRollbackUndoesOnlyItsOwnWork)
{
    TransactionPtr topmost = db->transaction();
    insert(1);
    TransactionPtr inner = db->transaction();
    insert(2);
    // Undoes only the insert of 2; the outer transaction stays open, so autocommit remains false.
    inner->rollback();
    EXPECT_FALSE(autocommit());
    insert(3);
    TransactionPtr kept = db->transaction();
    insert(4);
    kept->commit();
    topmost->commit();
    EXPECT_TRUE(autocommit());
    EXPECT_EQ(committed(), "1,3,4\n");
}

TEST_F(TransactionTest, ACommittedButHeldTopmostLetsTheNextOneBeginAfresh)
{
    TransactionPtr first = db->transaction();
    insert(1);
    // Commits but keeps the object alive.
    first->commit();
    ASSERT_TRUE(autocommit());

    // Held but committed: the next transaction is a real one again, so
    // rolling it back leaves the connection outside any transaction.
    sql.clear();
    TransactionPtr second = db->transaction();
    EXPECT_TRUE(boost::dynamic_pointer_cast<TopmostTransaction>(second));
    EXPECT_EQ(takeTransactionSql(), std::vector<std::string>{"BEGIN TRANSACTION"});
    insert(2);
    // second is in progress, so this one is inner and opens a savepoint.
    TransactionPtr nested = db->transaction();
    EXPECT_TRUE(boost::dynamic_pointer_cast<InnerTransaction>(nested));
    insert(3);
    nested->commit();
    // Rolling back the topmost discards 2 and 3 even though the nested savepoint was committed.
    second->rollback();
    EXPECT_TRUE(autocommit());

    TransactionPtr third = db->transaction();
    insert(4);
    third->commit();
    EXPECT_TRUE(autocommit());
    // Only the first and last transactions committed, giving 1 and 4.
    EXPECT_EQ(committed(), "1,4\n");
}

TEST_F(TransactionTest, AnEndedTransactionIsNeverNestedInto)
{
    // Ended behind the object's back: a savepoint here would begin a
    // transaction of its own.
    TransactionPtr topmost = db->transaction();
    // Ends the transaction with raw SQL while the topmost object still exists.
    db->execute("COMMIT");
    TransactionPtr next = db->transaction();
    EXPECT_TRUE(boost::dynamic_pointer_cast<TopmostTransaction>(next));
    insert(1);
    // Dropping an uncommitted topmost rolls back, so the insert of 1 is lost and the CLI prints an
    // empty group_concat.
    next.reset();
    EXPECT_TRUE(autocommit());
    EXPECT_EQ(committed(), "\n");
}

TEST_F(TransactionTest, DestructionRollsBackOnlyWhatIsActive)
{
    {
        TransactionPtr dropped = db->transaction();
        insert(1);
    }
    EXPECT_TRUE(autocommit());
    {
        TransactionPtr kept = db->transaction();
        insert(2);
        kept->commit();
        // A second commit and a rollback after commit change nothing, as the committed "2" shows.
        kept->commit();
        kept->rollback();
        EXPECT_FALSE(kept->active());
    }
    EXPECT_EQ(committed(), "2\n");
    TransactionPtr active = db->transaction();
    // activate on a transaction that is already in progress throws.
    EXPECT_EQ(runtimeErrorOf([&] { active->activate(); }), "transaction: already active");
}

TEST_F(TransactionTest, AFailedCommitStaysActiveUntilRolledBack)
{
    // The deferred foreign key is checked only at COMMIT, so the orphan child row lets the insert
    // succeed and makes the commit fail.
    db->execute("PRAGMA foreign_keys = ON;"
                "CREATE TABLE parent(id INTEGER PRIMARY KEY);"
                "CREATE TABLE child(p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    {
        TransactionPtr orphan = db->transaction();
        db->execute("INSERT INTO child VALUES(99)");
        // The mask reduces an extended result code to its primary code.
        EXPECT_EQ(sqliteCodeOf([&] { orphan->commit(); }) & 0xff, SQLITE_CONSTRAINT);
        // After the failed commit the transaction is still open and still active, so leaving the
        // scope rolls it back.
        EXPECT_TRUE(orphan->active());
        EXPECT_FALSE(autocommit());
    }
    EXPECT_TRUE(autocommit());
    EXPECT_EQ(sqliteCli(path, "SELECT count(*) FROM child;"), "0\n");
}

TEST_F(TransactionTest, InnerTransactionsEndWithTheirTopmost)
{
    TransactionPtr topmost = db->transaction();
    TransactionPtr inner = db->transaction();
    insert(1);
    // Committing the topmost ends the whole transaction, savepoint included.
    topmost->commit();
    // The savepoint is gone, so RELEASE fails in SQLite.
    EXPECT_EQ(sqliteCodeOf([&] { inner->commit(); }), SQLITE_ERROR);
    // Rollback still succeeds afterwards and marks the inner object inactive.
    inner->rollback();
    EXPECT_FALSE(inner->active());
    EXPECT_EQ(committed(), "1\n");
}

TEST_F(TransactionTest, LocksAreCheckedAndTakenAsNeeded)
{
    framory::test::TempDir otherDir;
    ConnectionPtr other = Connection::open(otherDir.file("other.db"), open_readwrite | open_create);
    Connection::LockType lock(*db);
    TransactionPtr transaction = db->transaction(lock);
    insert(1);   // the lock-less forms lock again on the same thread
    {
        Connection::LockType wrong(*other);
        // A foreign lock is refused before any SQL runs, leaving the transaction active.
        EXPECT_EQ(runtimeErrorOf([&] { transaction->commit(wrong); }), "connection: invalid lock");
        EXPECT_EQ(runtimeErrorOf([&] { transaction->rollback(wrong); }), "connection: invalid lock");
    }
    EXPECT_TRUE(transaction->active());
    transaction->commit();
    EXPECT_EQ(committed(), "1\n");
}

TEST_F(TransactionTest, ATransactionOutlivingItsConnectionIsHarmless)
{
    TransactionPtr orphan = db->transaction();
    insert(1);
    db.reset();   // closing the database rolls back its open transaction
    // The object notices its connection is gone on commit.
    EXPECT_EQ(runtimeErrorOf([&] { orphan->commit(); }), "transaction: owner is dead");
    // Rollback after the connection is gone does not throw.
    orphan->rollback();
    orphan.reset();
    EXPECT_EQ(committed(), "\n");
}

} // namespace
