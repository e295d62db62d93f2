#pragma once
// Shared by the SQLite wrapper's tests: catching the wrapper's errors, and the
// sqlite3 CLI as a peer, either run to completion or kept alive holding an
// exclusive lock.

#include "sqlite/SQLiteAPI.h"
#include "support/run_process.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/process.hpp>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace framory::test {

// The sqlite_error that `work` throws (a default one, and a test failure, when
// it throws none).
template <typename Work>
orvane::sqlite::sqlite_error caughtSqliteError(Work&& work)
{
    try {
        work();
    } catch (const orvane::sqlite::sqlite_error& error) {
        return error;
    }
    ADD_FAILURE() << "no sqlite_error thrown";
    return {};
}

inline int sqliteCode(const orvane::sqlite::sqlite_error& error)
{
    const int* code = boost::get_error_info<orvane::sqlite::errinfo_sqlite_code_>(error);
    return code ? *code : -1;
}

template <typename Work>
int sqliteCodeOf(Work&& work)
{
    return sqliteCode(caughtSqliteError(work));
}

// The text of the std::runtime_error that `work` throws; "" when none.
template <typename Work>
std::string runtimeErrorOf(Work&& work)
{
    try {
        work();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

// Runs SQL or dot-commands through the sqlite3 CLI and returns what it prints.
inline std::string sqliteCli(const std::string& database, const std::string& script)
{
    const ProcessResult result = runProcess({"sqlite3", database}, script);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
}

// A sqlite3 CLI that holds BEGIN EXCLUSIVE on a database until this object
// goes away: it closes the CLI's input, and the CLI exits rolling back.
class CliExclusiveLock {
public:
    CliExclusiveLock(const std::string& database, const std::string& writeSql)
        : child_(boost::process::search_path("sqlite3"), "-bail", database,
                 boost::process::std_in < input_, boost::process::std_out > output_)
    {
        // With -bail a failing statement ends the CLI, so the marker line
        // comes back only once BEGIN EXCLUSIVE and the write have succeeded.
        input_ << "BEGIN EXCLUSIVE;\n" << writeSql << "\nSELECT 'locked';\n" << std::flush;
        std::string line;
        std::getline(output_, line);
        held_ = line == "locked";
    }

    ~CliExclusiveLock()
    {
        input_.pipe().close();
        child_.wait();
    }

    CliExclusiveLock(const CliExclusiveLock&) = delete;
    CliExclusiveLock& operator=(const CliExclusiveLock&) = delete;

    bool held() const { return held_; }

private:
    boost::process::opstream input_;
    boost::process::ipstream output_;
    boost::process::child child_;
    bool held_ = false;
};

} // namespace framory::test
