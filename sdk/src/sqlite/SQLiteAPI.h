#pragma once
// The only door to the SQLite C interface. Each operation calls one SQLite
// function, checks its result and turns a failure into sqlite_error, which
// carries the result code, the failing call, the SQL and SQLite's message.
// Nothing here retries, waits or logs: a database that another process holds
// locked fails at once with SQLITE_BUSY.
//
// Bind indices are 0-based (index 0 is SQLite's parameter 1); column numbers
// are SQLite's own. parameter_index and parameter_name use SQLite's 1-based
// parameter numbers.

#include <boost/exception/errinfo_api_function.hpp>
#include <boost/exception/exception.hpp>
#include <boost/exception/info.hpp>

#include <sqlite3.h>

#include <cstdint>
#include <exception>
#include <string>

namespace orvane::sqlite {

// Internal to the SDK: callers outside it catch std::exception and read the
// particulars through boost::diagnostic_information.
class sqlite_error : public virtual std::exception, public virtual boost::exception {
public:
    const char* what() const noexcept override;
};

using errinfo_sqlite_code_ = boost::error_info<struct errinfo_sqlite_code_tag, int>;
using errinfo_sql_statement_ = boost::error_info<struct errinfo_sql_statement_tag, std::string>;
using errinfo_sql_message_ = boost::error_info<struct errinfo_sql_message_tag, std::string>;

// Turns the SDK's open flags (SQLiteOpenFlags.h) into SQLite's; throws
// std::runtime_error for contradictory or unknown flags.
int mapOpeningFlags(int flags);

class SQLiteAPI {
public:
    // A parameter or column given by its name, as a C string or std::string.
    struct Name {
        Name(const char* text) : text(text) {}
        Name(const std::string& text) : text(text.c_str()) {}
        const char* text;
    };

    static SQLiteAPI& instance();

    SQLiteAPI(const SQLiteAPI&) = delete;
    SQLiteAPI& operator=(const SQLiteAPI&) = delete;

    // Connections. SQLite may leave a handle in *db even when open fails; the
    // caller closes it.
    void open(const std::string& filename, int flags, sqlite3** db) const;
    void close(sqlite3* db) const;
    // Returns SQLITE_OK, or SQLITE_ABORT when the callback asked to stop.
    int execute(sqlite3* db, const std::string& sql, sqlite3_callback callback = nullptr,
                void* context = nullptr, char** errorText = nullptr) const;
    // Compiles the first statement of the text; the rest is ignored.
    void prepare(sqlite3* db, const char* sql, int bytes, sqlite3_stmt** stmt) const;
    void prepare(sqlite3* db, const char* sql, sqlite3_stmt** stmt) const;
    void prepare(sqlite3* db, const std::string& sql, sqlite3_stmt** stmt) const;

    int changes(sqlite3* db) const;
    std::int64_t last_insert_rowid(sqlite3* db) const;
    std::string filename(sqlite3* db, const char* database) const;
    bool readonly(sqlite3* db, const char* database) const;
    bool autocommit(sqlite3* db) const;
    int errcode(sqlite3* db) const;
    int extended_errcode(sqlite3* db) const;
    std::string errmsg(sqlite3* db) const;
    std::string errstr(int code) const;

    // Binding. transient true lets SQLite copy the value; false keeps the
    // caller's pointer until the statement is reset, rebound or finalized.
    void bind(sqlite3_stmt* stmt, int index, const void* blob, int size, bool transient) const;
    void bind(sqlite3_stmt* stmt, int index, const void* blob, std::uint64_t size, bool transient) const;
    void bind(sqlite3_stmt* stmt, int index, double value) const;
    void bind(sqlite3_stmt* stmt, int index, int value) const;
    void bind(sqlite3_stmt* stmt, int index, std::int64_t value) const;
    void bind(sqlite3_stmt* stmt, int index) const;
    // size -1: up to the terminating zero.
    void bind(sqlite3_stmt* stmt, int index, const char* text, int size, bool transient) const;
    void bind(sqlite3_stmt* stmt, int index, const char* text, std::uint64_t size,
              unsigned char encoding, bool transient) const;

    void bind(sqlite3_stmt* stmt, Name name, const void* blob, int size, bool transient) const;
    void bind(sqlite3_stmt* stmt, Name name, const void* blob, std::uint64_t size, bool transient) const;
    void bind(sqlite3_stmt* stmt, Name name, double value) const;
    void bind(sqlite3_stmt* stmt, Name name, int value) const;
    void bind(sqlite3_stmt* stmt, Name name, std::int64_t value) const;
    void bind(sqlite3_stmt* stmt, Name name) const;
    void bind(sqlite3_stmt* stmt, Name name, const char* text, int size, bool transient) const;
    void bind(sqlite3_stmt* stmt, Name name, const char* text, std::uint64_t size,
              unsigned char encoding, bool transient) const;

    int parameter_index(sqlite3_stmt* stmt, Name name) const;
    int parameter_count(sqlite3_stmt* stmt) const;
    std::string parameter_name(sqlite3_stmt* stmt, int number) const;
    void clear_bindings(sqlite3_stmt* stmt) const;

    // True on a row, false when done; any other result throws.
    bool step(sqlite3_stmt* stmt) const;
    // Throws on a non-zero result, which repeats the code of a failed step.
    void reset(sqlite3_stmt* stmt) const;
    int finalize(sqlite3_stmt* stmt) const noexcept;
    std::string sql(sqlite3_stmt* stmt) const;
    void expanded_sql(sqlite3_stmt* stmt, std::string& out) const;

    // Columns. The getters never throw; SQLite's conversions apply (NULL reads
    // as 0, 0.0, a null pointer and size 0).
    int column_count(sqlite3_stmt* stmt) const;
    std::string column_name(sqlite3_stmt* stmt, int column) const;
    // The first column whose name equals `name` ignoring case; -1 when none.
    int column_index(sqlite3_stmt* stmt, Name name) const;
    int size(sqlite3_stmt* stmt, int column) const;
    int size(sqlite3_stmt* stmt, Name name) const;
    bool is_null(sqlite3_stmt* stmt, int column) const;
    bool is_null(sqlite3_stmt* stmt, Name name) const;
    void get(sqlite3_stmt* stmt, int column, const void** blob, int* size) const;
    void get(sqlite3_stmt* stmt, int column, double* value) const;
    void get(sqlite3_stmt* stmt, int column, int* value) const;
    void get(sqlite3_stmt* stmt, int column, std::int64_t* value) const;
    void get(sqlite3_stmt* stmt, int column, const char** text, int* size) const;
    void get(sqlite3_stmt* stmt, Name name, const void** blob, int* size) const;
    void get(sqlite3_stmt* stmt, Name name, double* value) const;
    void get(sqlite3_stmt* stmt, Name name, int* value) const;
    void get(sqlite3_stmt* stmt, Name name, std::int64_t* value) const;
    void get(sqlite3_stmt* stmt, Name name, const char** text, int* size) const;

    // Online backup of database "main" into database "main". Only a step
    // that finishes the copy succeeds: pass -1 to copy every page at once.
    sqlite3_backup* backup_init(sqlite3* destination, sqlite3* source) const;
    void backup_step(sqlite3_backup* backup, int pages) const;
    void backup_finish(sqlite3_backup* backup) const;

private:
    SQLiteAPI();
    ~SQLiteAPI();

    void bindBlob(sqlite3_stmt* stmt, int number, const void* blob, int size, bool transient) const;
    void bindBlob64(sqlite3_stmt* stmt, int number, const void* blob, std::uint64_t size,
                    bool transient) const;
    void bindDouble(sqlite3_stmt* stmt, int number, double value) const;
    void bindInt(sqlite3_stmt* stmt, int number, int value) const;
    void bindInt64(sqlite3_stmt* stmt, int number, std::int64_t value) const;
    void bindNull(sqlite3_stmt* stmt, int number) const;
    void bindText(sqlite3_stmt* stmt, int number, const char* text, int size, bool transient) const;
    void bindText64(sqlite3_stmt* stmt, int number, const char* text, std::uint64_t size,
                    unsigned char encoding, bool transient) const;
};

} // namespace orvane::sqlite
