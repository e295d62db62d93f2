/*
 * Tests the SQLiteAPI singleton, a thin layer over the SQLite C API. The first part checks how SDK
 * open flags map to SQLite flags and which combinations are rejected. The rest checks open,
 * execute, prepare, step, reset, bind and column lookup. For each failure it also checks the boost
 * error info carried by sqlite_error: the API function text, the statement (expanded once values
 * are bound), SQLite's message and, for open, the file name. A fixture opens a read-write database
 * in a temporary directory, and raw handles are kept in unique_ptrs with deleters that close or
 * finalize them.
 */
#include "sqlite/SQLiteAPI.h"

#include "orvane/SQLiteOpenFlags.h"
#include "sqlite_test_support.h"
#include "support/temp_dir.h"

#include <boost/exception/errinfo_file_name.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <memory>

using namespace orvane::sqlite;
using framory::test::caughtSqliteError;
using framory::test::sqliteCode;
using framory::test::sqliteCodeOf;

namespace {

// Deleters let unique_ptr release the raw handles that api.open and api.prepare return, including
// when an assertion leaves the test early.
struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStmt {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DbHandle = std::unique_ptr<sqlite3, CloseDb>;
using StmtHandle = std::unique_ptr<sqlite3_stmt, FinalizeStmt>;

template <typename Info>
std::string infoOf(const sqlite_error& error)
{
    const auto* value = boost::get_error_info<Info>(error);
    return value ? std::string(*value) : std::string("<none>");
}

class SQLiteApiTest : public testing::Test {
protected:
    // The handle goes into db only after open returns, so it is closed when the fixture is
    // destroyed. open_create makes api.db on disk.
    SQLiteApiTest()
    {
        sqlite3* raw = nullptr;
        api.open(path, open_readwrite | open_create, &raw);
        db.reset(raw);
    }

    // If prepare throws, no handle is wrapped, so nothing is finalized.
    StmtHandle prepare(const std::string& sql)
    {
        sqlite3_stmt* raw = nullptr;
        api.prepare(db.get(), sql, &raw);
        return StmtHandle(raw);
    }

    // Members start in declaration order, so dir exists before path is built from it, and both
    // exist before the constructor body opens the file.
    SQLiteAPI& api = SQLiteAPI::instance();
    framory::test::TempDir dir;
    std::string path = dir.file("api.db");
    DbHandle db;
};

struct FlagCase {
    // Makes gtest print only the flag value for a parameter.
    friend void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.flags; }
    int flags;
    int mapped;          // when no error is expected
    const char* error;   // "" for none
};

class OpenFlagMapping : public testing::TestWithParam<FlagCase> {};

TEST_P(OpenFlagMapping, MapsOrRejects)
{
    const FlagCase& c = GetParam();
    // An empty error string selects the mapping check; otherwise only the message of the thrown
    // runtime_error is compared.
    if (*c.error == '\0') {
        EXPECT_EQ(mapOpeningFlags(c.flags), c.mapped);
        return;
    }
    EXPECT_EQ(framory::test::runtimeErrorOf([&] { mapOpeningFlags(c.flags); }), c.error);
}

const char* const contradictory = "sqlite: contradictory open mode specified";
const char* const unhandled = "sqlite: unhandled opening flag";

// Single SDK bits map one to one, and 0x60 maps to read-write plus create. 0x8C contains 0x80,
// which is unhandled on its own, yet it is reported as contradictory, so the contradiction test
// runs first. Test names come from the decimal flags, for example Flags96.
INSTANTIATE_TEST_SUITE_P(
    SdkFlags, OpenFlagMapping,
    testing::Values(FlagCase{0, 0, ""}, FlagCase{0x01, SQLITE_OPEN_NOMUTEX, ""},
                    FlagCase{0x04, SQLITE_OPEN_SHAREDCACHE, ""}, FlagCase{0x08, SQLITE_OPEN_PRIVATECACHE, ""},
                    FlagCase{0x10, SQLITE_OPEN_READONLY, ""},
                    FlagCase{0x60, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, ""},
                    FlagCase{0x0C, 0, contradictory}, FlagCase{0x30, 0, contradictory},
                    FlagCase{0x8C, 0, contradictory}, FlagCase{0x02, 0, unhandled},
                    FlagCase{0x80, 0, unhandled}, FlagCase{0x62, 0, unhandled}),
    [](const testing::TestParamInfo<FlagCase>& info) { return "Flags" + std::to_string(info.param.flags); });

TEST_F(SQLiteApiTest, OpenFailuresNameTheFile)
{
    const std::string other = dir.file("other.db");
    sqlite3* raw = nullptr;
    try {
        // This is refused before SQLite is reached, and the runtime_error still carries the file
        // name as errinfo_file_name.
        api.open(other, 0x30, &raw);
        FAIL() << "contradictory flags accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), contradictory);
        const auto* name = boost::get_error_info<boost::errinfo_file_name>(error);
        ASSERT_TRUE(name);
        EXPECT_EQ(*name, other);
    }

    // Zero flags, and read-only with create, reach SQLite, which refuses them.
    for (int flags : {0, open_readonly | open_create}) {
        const sqlite_error error = caughtSqliteError([&] { api.open(other, flags, &raw); });
        // SQLite can hand back a handle even when the open fails, so it is closed here. raw is
        // reset so the next pass starts from null.
        DbHandle leftOver(raw);
        raw = nullptr;
        EXPECT_EQ(sqliteCode(error), SQLITE_MISUSE) << flags;
        EXPECT_EQ(infoOf<boost::errinfo_file_name>(error), other);
        EXPECT_EQ(infoOf<boost::errinfo_api_function>(error),
                  "::sqlite3_open_v2(filename, db, mapOpeningFlags(flags), nullptr)");
        EXPECT_STREQ(error.what(), "sqlite error");
    }
    // Neither the rejected open nor the refused opens created the file.
    EXPECT_FALSE(boost::filesystem::exists(other));
}

TEST_F(SQLiteApiTest, ReadWriteCreateMakesTheFile)
{
    EXPECT_TRUE(boost::filesystem::exists(path));
    EXPECT_FALSE(api.readonly(db.get(), "main"));
    // filename returns the canonical path, so the temporary path is canonicalised before the
    // comparison.
    EXPECT_EQ(api.filename(db.get(), "main"), boost::filesystem::canonical(path).string());
}

TEST_F(SQLiteApiTest, ExecuteRunsEveryStatementAndStopsWhenAsked)
{
    api.execute(db.get(), "CREATE TABLE t(a); INSERT INTO t VALUES(1); INSERT INTO t VALUES(2)");
    // changes and last_insert_rowid describe only the last statement, which is the second insert.
    EXPECT_EQ(api.changes(db.get()), 1);
    EXPECT_EQ(api.last_insert_rowid(db.get()), 2);

    auto stop = [](void*, int, char**, char**) { return 1; };
    // A callback that returns nonzero stops sqlite3_exec. The SQLITE_ABORT code is returned, not
    // thrown.
    EXPECT_EQ(api.execute(db.get(), "SELECT a FROM t", stop), SQLITE_ABORT);

    const sqlite_error error = caughtSqliteError([&] { api.execute(db.get(), "SELECT missing FROM t"); });
    EXPECT_EQ(sqliteCode(error), SQLITE_ERROR);
    EXPECT_EQ(infoOf<boost::errinfo_api_function>(error), "sqlite3_exec");
    EXPECT_EQ(infoOf<errinfo_sql_statement_>(error), "SELECT missing FROM t");
    EXPECT_EQ(infoOf<errinfo_sql_message_>(error), "no such column: missing");
}

TEST_F(SQLiteApiTest, PrepareCompilesOnlyTheFirstStatement)
{
    api.execute(db.get(), "CREATE TABLE t(a)");
    sqlite3_stmt* raw = nullptr;
    // Text after the first statement is ignored. Stepping inserts one row, and step returns false
    // because the insert yields no row.
    api.prepare(db.get(), "INSERT INTO t VALUES(1); INSERT INTO t VALUES(2)", &raw);
    StmtHandle first(raw);
    EXPECT_FALSE(api.step(first.get()));
    first.reset();
    StmtHandle count = prepare("SELECT count(*) FROM t");
    ASSERT_TRUE(api.step(count.get()));
    int rows = 0;
    api.get(count.get(), 0, &rows);
    EXPECT_EQ(rows, 1);

    const sqlite_error error = caughtSqliteError([&] { prepare("SELEC 1"); });
    EXPECT_EQ(infoOf<boost::errinfo_api_function>(error), "sqlite3_prepare_v2");
    EXPECT_EQ(infoOf<errinfo_sql_statement_>(error), "SELEC 1");
    EXPECT_NE(infoOf<errinfo_sql_message_>(error).find("syntax error"), std::string::npos);
}

TEST_F(SQLiteApiTest, FailedStepReportsExpandedSqlAndResetRepeatsTheCode)
{
    api.execute(db.get(), "CREATE TABLE t(a UNIQUE); INSERT INTO t VALUES(7)");
    StmtHandle insert = prepare("INSERT INTO t VALUES(?)");
    api.bind(insert.get(), 0, 7);

    const sqlite_error stepError = caughtSqliteError([&] { api.step(insert.get()); });
    // The unique violation comes back as an extended code; masking with 0xff gives the primary
    // SQLITE_CONSTRAINT. The statement info shows the bound 7 in place of the ?.
    EXPECT_EQ(sqliteCode(stepError) & 0xff, SQLITE_CONSTRAINT);
    EXPECT_EQ(infoOf<boost::errinfo_api_function>(stepError), "sqlite3_step");
    EXPECT_EQ(infoOf<errinfo_sql_statement_>(stepError), "INSERT INTO t VALUES(7)");

    // After a failed step, reset returns the same code, so it throws too.
    const sqlite_error resetError = caughtSqliteError([&] { api.reset(insert.get()); });
    EXPECT_EQ(sqliteCode(resetError), sqliteCode(stepError));
    EXPECT_EQ(infoOf<boost::errinfo_api_function>(resetError), "::sqlite3_reset(stmt)");
}

TEST_F(SQLiteApiTest, BindsByZeroBasedIndexAndByName)
{
    // bind counts from zero (the function text shows index + 1), so index 2 reaches ?3.
    // parameter_index and parameter_name use SQLite's own 1-based numbers, so :second is 2.
    StmtHandle select = prepare("SELECT ?, :second, ?3");
    api.bind(select.get(), 0, 5);
    api.bind(select.get(), std::string(":second"), "two", -1, true);
    // Binding again replaces the text; 1 << 40 is 1099511627776.
    api.bind(select.get(), ":second", std::int64_t{1} << 40);   // rebinding by C-string name
    api.bind(select.get(), 2, 2.5);
    EXPECT_EQ(api.parameter_count(select.get()), 3);
    EXPECT_EQ(api.parameter_index(select.get(), ":second"), 2);
    EXPECT_EQ(api.parameter_name(select.get(), 2), ":second");

    std::string expanded;
    api.expanded_sql(select.get(), expanded);
    EXPECT_EQ(expanded, "SELECT 5, 1099511627776, 2.5");

    // An unknown name fails through the integer-index path with SQLITE_RANGE, and the info shows
    // the expanded statement.
    const sqlite_error unknown = caughtSqliteError([&] { api.bind(select.get(), ":missing", 1); });
    EXPECT_EQ(sqliteCode(unknown), SQLITE_RANGE);
    EXPECT_EQ(infoOf<boost::errinfo_api_function>(unknown), "::sqlite3_bind_int(stmt, index + 1, value)");
    EXPECT_EQ(infoOf<errinfo_sql_statement_>(unknown), "SELECT 5, 1099511627776, 2.5");
    // Zero-based index 3 is past the three parameters.
    EXPECT_EQ(sqliteCodeOf([&] { api.bind(select.get(), 3); }), SQLITE_RANGE);
}

TEST_F(SQLiteApiTest, ColumnsAreFoundByNameIgnoringCaseOnly)
{
    StmtHandle select = prepare("SELECT 1 AS Name, NULL AS empty, 'abc' AS text");
    ASSERT_TRUE(api.step(select.get()));
    EXPECT_EQ(api.column_count(select.get()), 3);
    struct Lookup {
        const char* name;
        int column;
    };
    // Whole names match regardless of case; a prefix, a longer name or an unknown name gives -1.
    for (const Lookup& l : {Lookup{"Name", 0}, Lookup{"NAME", 0}, Lookup{"name", 0}, Lookup{"Nam", -1},
                            Lookup{"Names", -1}, Lookup{"TEXT", 2}, Lookup{"none", -1}})
        EXPECT_EQ(api.column_index(select.get(), l.name), l.column) << l.name;

    // An unknown column reads as NULL, just like a real NULL value.
    EXPECT_TRUE(api.is_null(select.get(), "none"));
    EXPECT_TRUE(api.is_null(select.get(), std::string("EMPTY")));
    EXPECT_FALSE(api.is_null(select.get(), "name"));
    const char* text = nullptr;
    int size = 0;
    api.get(select.get(), "Text", &text, &size);
    EXPECT_EQ(std::string(text, size), "abc");
    // For an unknown column, get yields a null pointer and a size of 0.
    api.get(select.get(), "none", &text, &size);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(size, 0);
}

} // namespace
