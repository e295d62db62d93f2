/*
 * Wraps the SQLite C calls in one process-wide object and turns each failing result code into a
 * thrown sqlite_error that carries the code, the text of the failing call and, where known, the
 * SQL and SQLite's message. Constructing the instance initializes the library, and destroying it
 * shuts the library down. Parameters are bound by a zero-based index, shifted to SQLite's
 * one-based numbers, or by name. Columns are read by index or by a name matched without regard to
 * case. Statements run through step until it gives false, then reset or finalize; a backup runs
 * init, step, finish.
 */
#include "sqlite/SQLiteAPI.h"

#include "orvane/SQLiteOpenFlags.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/exception/errinfo_file_name.hpp>
#include <boost/throw_exception.hpp>

#include <cstring>
#include <stdexcept>

namespace orvane::sqlite {

namespace {

// Texts of the failing call, as sqlite_error reports them.
const char* const bindBlobCall = "::sqlite3_bind_blob(stmt, index + 1, data, size, transient ? "
                                 "((sqlite3_destructor_type)-1): ((sqlite3_destructor_type)0))";
const char* const bindBlob64Call = "::sqlite3_bind_blob64(stmt, index + 1, data, size, transient ? "
                                   "((sqlite3_destructor_type)-1): ((sqlite3_destructor_type)0))";
const char* const bindTextCall = "::sqlite3_bind_text(stmt, index + 1, data, size, transient ? "
                                 "((sqlite3_destructor_type)-1): ((sqlite3_destructor_type)0))";
const char* const bindText64Call = "::sqlite3_bind_text64(stmt, index + 1, data, size, transient ? "
                                   "((sqlite3_destructor_type)-1): ((sqlite3_destructor_type)0), encoding)";

// SQLITE_TRANSIENT makes SQLite copy the bytes before the bind returns. SQLITE_STATIC makes it use
// the caller's buffer, which must then stay alive and unchanged until the parameter is rebound or
// the statement is finalized.
sqlite3_destructor_type lifetime(bool transient)
{
    return transient ? SQLITE_TRANSIENT : SQLITE_STATIC;
}

// The base of every error here: the result code and the text of the call. The other builders add
// to it.
sqlite_error codeError(int code, const char* call)
{
    sqlite_error error;
    error << errinfo_sqlite_code_(code) << boost::errinfo_api_function(call);
    return error;
}

// Reads sqlite3_errmsg straight away, while the connection's last error is still the one from this
// call.
sqlite_error connectionError(sqlite3* db, int code, const char* call, const std::string& sql)
{
    sqlite_error error = codeError(code, call);
    error << errinfo_sql_statement_(sql) << errinfo_sql_message_(sqlite3_errmsg(db));
    return error;
}

// sqlite3_expanded_sql gives null when it cannot build the text, for example when out of memory.
// The SQL as prepared is used then, or an empty string if that is null too. The expanded copy is
// owned here and is freed with sqlite3_free.
std::string expandedOrPlainSql(sqlite3_stmt* stmt)
{
    if (char* expanded = sqlite3_expanded_sql(stmt)) {
        std::string text(expanded);
        sqlite3_free(expanded);
        return text;
    }
    const char* plain = sqlite3_sql(stmt);
    return plain ? plain : "";
}

sqlite_error statementError(sqlite3_stmt* stmt, int code, const char* call)
{
    sqlite_error error = codeError(code, call);
    error << errinfo_sql_statement_(expandedOrPlainSql(stmt));
    return error;
}

} // namespace

// The details are not in this text; they are in the error infos attached when the error is thrown.
const char* sqlite_error::what() const noexcept
{
    return "sqlite error";
}

// Contradictory pairs are checked before unknown bits, so open_readonly | open_readwrite reports a
// contradiction even when unknown bits are set as well. Example: open_readwrite | open_create maps
// to SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, and 0 maps to 0.
int mapOpeningFlags(int flags)
{
    const bool bothCaches = (flags & open_sharedcache) && (flags & open_privatecache);
    const bool bothModes = (flags & open_readonly) && (flags & open_readwrite);
    if (bothCaches || bothModes)
        BOOST_THROW_EXCEPTION(std::runtime_error("sqlite: contradictory open mode specified"));
    // Any bit outside these six is refused rather than dropped.
    constexpr int known = open_nomutex | open_sharedcache | open_privatecache | open_readonly
                          | open_readwrite | open_create;
    if (flags & ~known)
        BOOST_THROW_EXCEPTION(std::runtime_error("sqlite: unhandled opening flag"));

    int mapped = 0;
    if (flags & open_nomutex)
        mapped |= SQLITE_OPEN_NOMUTEX;
    if (flags & open_sharedcache)
        mapped |= SQLITE_OPEN_SHAREDCACHE;
    if (flags & open_privatecache)
        mapped |= SQLITE_OPEN_PRIVATECACHE;
    if (flags & open_readonly)
        mapped |= SQLITE_OPEN_READONLY;
    if (flags & open_readwrite)
        mapped |= SQLITE_OPEN_READWRITE;
    if (flags & open_create)
        mapped |= SQLITE_OPEN_CREATE;
    return mapped;
}

SQLiteAPI& SQLiteAPI::instance()
{
    // A failed construction throws; the next call constructs again.
    static SQLiteAPI api;
    return api;
}

SQLiteAPI::SQLiteAPI()
{
    if (int rc = sqlite3_initialize(); rc != SQLITE_OK)
        BOOST_THROW_EXCEPTION(codeError(rc, "::sqlite3_initialize()"));
}

// Runs when the static instance is destroyed at program exit.
SQLiteAPI::~SQLiteAPI()
{
    sqlite3_shutdown();
}

// A flag error and an open failure both leave through the catch, which adds the file name and
// rethrows. Exceptions that are not a boost::exception pass through unchanged. On a failed open,
// SQLite may still write a connection handle to *db; that handle stays with the caller.
void SQLiteAPI::open(const std::string& filename, int flags, sqlite3** db) const
{
    try {
        const int mapped = mapOpeningFlags(flags);
        if (int rc = sqlite3_open_v2(filename.c_str(), db, mapped, nullptr); rc != SQLITE_OK)
            BOOST_THROW_EXCEPTION(
                codeError(rc, "::sqlite3_open_v2(filename, db, mapOpeningFlags(flags), nullptr)"));
    } catch (boost::exception& e) {
        e << boost::errinfo_file_name(filename);
        throw;
    }
}

// sqlite3_close fails with SQLITE_BUSY while statements or backups on the connection are
// unfinished. The connection then stays open and the error is thrown.
void SQLiteAPI::close(sqlite3* db) const
{
    if (int rc = sqlite3_close(db); rc != SQLITE_OK)
        BOOST_THROW_EXCEPTION(codeError(rc, "::sqlite3_close(db)"));
}

// SQLITE_ABORT is returned instead of thrown: sqlite3_exec gives it when the callback returns
// nonzero to stop early, so the caller can tell an early stop from a full run. Any other failure
// throws with the SQL and SQLite's message. A message SQLite writes to *errorText is left for the
// caller to free with sqlite3_free.
int SQLiteAPI::execute(sqlite3* db, const std::string& sql, sqlite3_callback callback, void* context,
                       char** errorText) const
{
    const int rc = sqlite3_exec(db, sql.c_str(), callback, context, errorText);
    if (rc != SQLITE_OK && rc != SQLITE_ABORT)
        BOOST_THROW_EXCEPTION(connectionError(db, rc, "sqlite3_exec", sql));
    return rc;
}

// Only the first statement in sql is compiled. The tail pointer is not asked for, so any text
// after that statement is ignored. The error carries exactly bytes characters of the SQL.
void SQLiteAPI::prepare(sqlite3* db, const char* sql, int bytes, sqlite3_stmt** stmt) const
{
    if (int rc = sqlite3_prepare_v2(db, sql, bytes, stmt, nullptr); rc != SQLITE_OK)
        BOOST_THROW_EXCEPTION(connectionError(db, rc, "sqlite3_prepare_v2", std::string(sql, bytes)));
}

// The length comes from strlen, so sql must end with a NUL.
void SQLiteAPI::prepare(sqlite3* db, const char* sql, sqlite3_stmt** stmt) const
{
    prepare(db, sql, static_cast<int>(std::strlen(sql)), stmt);
}

void SQLiteAPI::prepare(sqlite3* db, const std::string& sql, sqlite3_stmt** stmt) const
{
    prepare(db, sql.data(), static_cast<int>(sql.size()), stmt);
}

int SQLiteAPI::changes(sqlite3* db) const
{
    return sqlite3_changes(db);
}

// The rowid of the most recent successful INSERT on this connection, or 0 if there has been none.
std::int64_t SQLiteAPI::last_insert_rowid(sqlite3* db) const
{
    return sqlite3_last_insert_rowid(db);
}

// An in-memory or temporary database, or a name with no attached database, gives an empty string.
std::string SQLiteAPI::filename(sqlite3* db, const char* database) const
{
    const char* name = sqlite3_db_filename(db, database);
    return name ? name : "";
}

bool SQLiteAPI::readonly(sqlite3* db, const char* database) const
{
    return sqlite3_db_readonly(db, database) != 0;
}

// True when no transaction is open on the connection.
bool SQLiteAPI::autocommit(sqlite3* db) const
{
    return sqlite3_get_autocommit(db) != 0;
}

int SQLiteAPI::errcode(sqlite3* db) const
{
    return sqlite3_errcode(db);
}

int SQLiteAPI::extended_errcode(sqlite3* db) const
{
    return sqlite3_extended_errcode(db);
}

std::string SQLiteAPI::errmsg(sqlite3* db) const
{
    return sqlite3_errmsg(db);
}

std::string SQLiteAPI::errstr(int code) const
{
    // The English text for a result code, needing no connection.
    return sqlite3_errstr(code);
}

// number is SQLite's one-based parameter number as given. The bind overloads that take an index
// add 1 to it, and the by-name overloads pass whatever parameter_index found.
void SQLiteAPI::bindBlob(sqlite3_stmt* stmt, int number, const void* blob, int size, bool transient) const
{
    if (int rc = sqlite3_bind_blob(stmt, number, blob, size, lifetime(transient)); rc != SQLITE_OK)
        BOOST_THROW_EXCEPTION(statementError(stmt, rc, bindBlobCall));
}

// The 64-bit size lets a blob go past the int range. SQLite still refuses one beyond its own
// length limit with SQLITE_TOOBIG.
void SQLiteAPI::bindBlob64(sqlite3_stmt* stmt, int number, const void* blob, std::uint64_t size,
                           bool transient) const
{
    if (int rc = sqlite3_bind_blob64(stmt, number, blob, size, lifetime(transient)); rc != SQLITE_OK)
        BOOST_THROW_EXCEPTION(statementError(stmt, rc, bindBlob64Call));
}

void SQLiteAPI::bindDouble(sqlite3_stmt* stmt, int number, double value) const
{
    if (int rc = sqlite3_bind_double(stmt, number, value); rc != SQLITE_OK)
        BOOST_THROW_EXCEPTION(statementError(stmt, rc, "::sqlite3_bind_double(stmt, index + 1, value)"));
}

void SQLiteAPI::bindInt(sqlite3_stmt* stmt, int number, int value) const
{
    if (int rc = sqlite3_bind_int(stmt, number, value); rc != SQLITE_OK)
        BOOST_THROW_EXCEPTION(statementError(stmt, rc, "::sqlite3_bind_int(stmt, index + 1, value)"));
}

void SQLiteAPI::bindInt64(sqlite3_stmt* stmt, int number, std::int64_t value) const
{
    if (int rc = sqlite3_bind_int64(stmt, number, value); rc != SQLITE_OK)
        BOOST_THROW_EXCEPTION(statementError(stmt, rc, "::sqlite3_bind_int64(stmt, index + 1, value)"));
}

void SQLiteAPI::bindNull(sqlite3_stmt* stmt, int number) const
{
    if (int rc = sqlite3_bind_null(stmt, number); rc != SQLITE_OK)
        BOOST_THROW_EXCEPTION(statementError(stmt, rc, "::sqlite3_bind_null(stmt, index + 1)"));
}

// A negative size makes SQLite read up to the first NUL.
void SQLiteAPI::bindText(sqlite3_stmt* stmt, int number, const char* text, int size, bool transient) const
{
    if (int rc = sqlite3_bind_text(stmt, number, text, size, lifetime(transient)); rc != SQLITE_OK)
        BOOST_THROW_EXCEPTION(statementError(stmt, rc, bindTextCall));
}

// encoding is one of SQLite's text encoding constants and is passed on unchanged.
void SQLiteAPI::bindText64(sqlite3_stmt* stmt, int number, const char* text, std::uint64_t size,
                           unsigned char encoding, bool transient) const
{
    if (int rc = sqlite3_bind_text64(stmt, number, text, size, lifetime(transient), encoding);
        rc != SQLITE_OK)
        BOOST_THROW_EXCEPTION(statementError(stmt, rc, bindText64Call));
}

// index is zero-based: index 0 binds the first parameter, SQLite's number 1.
void SQLiteAPI::bind(sqlite3_stmt* stmt, int index, const void* blob, int size, bool transient) const
{
    bindBlob(stmt, index + 1, blob, size, transient);
}

void SQLiteAPI::bind(sqlite3_stmt* stmt, int index, const void* blob, std::uint64_t size,
                     bool transient) const
{
    bindBlob64(stmt, index + 1, blob, size, transient);
}

void SQLiteAPI::bind(sqlite3_stmt* stmt, int index, double value) const
{
    bindDouble(stmt, index + 1, value);
}

void SQLiteAPI::bind(sqlite3_stmt* stmt, int index, int value) const
{
    bindInt(stmt, index + 1, value);
}

void SQLiteAPI::bind(sqlite3_stmt* stmt, int index, std::int64_t value) const
{
    bindInt64(stmt, index + 1, value);
}

void SQLiteAPI::bind(sqlite3_stmt* stmt, int index) const
{
    bindNull(stmt, index + 1);
}

void SQLiteAPI::bind(sqlite3_stmt* stmt, int index, const char* text, int size, bool transient) const
{
    bindText(stmt, index + 1, text, size, transient);
}

void SQLiteAPI::bind(sqlite3_stmt* stmt, int index, const char* text, std::uint64_t size,
                     unsigned char encoding, bool transient) const
{
    bindText64(stmt, index + 1, text, size, encoding, transient);
}

// By name: the parameter number SQLite finds goes to SQLite unchanged; an
// unknown name gives 0, which SQLite refuses with SQLITE_RANGE.
void SQLiteAPI::bind(sqlite3_stmt* stmt, Name name, const void* blob, int size, bool transient) const
{
    bindBlob(stmt, parameter_index(stmt, name), blob, size, transient);
}

void SQLiteAPI::bind(sqlite3_stmt* stmt, Name name, const void* blob, std::uint64_t size,
                     bool transient) const
{
    bindBlob64(stmt, parameter_index(stmt, name), blob, size, transient);
}

void SQLiteAPI::bind(sqlite3_stmt* stmt, Name name, double value) const
{
    bindDouble(stmt, parameter_index(stmt, name), value);
}

void SQLiteAPI::bind(sqlite3_stmt* stmt, Name name, int value) const
{
    bindInt(stmt, parameter_index(stmt, name), value);
}

void SQLiteAPI::bind(sqlite3_stmt* stmt, Name name, std::int64_t value) const
{
    bindInt64(stmt, parameter_index(stmt, name), value);
}

void SQLiteAPI::bind(sqlite3_stmt* stmt, Name name) const
{
    bindNull(stmt, parameter_index(stmt, name));
}

void SQLiteAPI::bind(sqlite3_stmt* stmt, Name name, const char* text, int size, bool transient) const
{
    bindText(stmt, parameter_index(stmt, name), text, size, transient);
}

void SQLiteAPI::bind(sqlite3_stmt* stmt, Name name, const char* text, std::uint64_t size,
                     unsigned char encoding, bool transient) const
{
    bindText64(stmt, parameter_index(stmt, name), text, size, encoding, transient);
}

// The name has to include its prefix character, such as ':' or '@'. A name no parameter has gives
// 0.
int SQLiteAPI::parameter_index(sqlite3_stmt* stmt, Name name) const
{
    return sqlite3_bind_parameter_index(stmt, name.text);
}

int SQLiteAPI::parameter_count(sqlite3_stmt* stmt) const
{
    return sqlite3_bind_parameter_count(stmt);
}

// Empty for a nameless '?' parameter or for a number out of range.
std::string SQLiteAPI::parameter_name(sqlite3_stmt* stmt, int number) const
{
    const char* name = sqlite3_bind_parameter_name(stmt, number);
    return name ? name : "";
}

// Sets every parameter of the statement back to NULL. A reset on its own keeps the bindings.
void SQLiteAPI::clear_bindings(sqlite3_stmt* stmt) const
{
    if (int rc = sqlite3_clear_bindings(stmt); rc != SQLITE_OK)
        BOOST_THROW_EXCEPTION(statementError(stmt, rc, "::sqlite3_clear_bindings(stmt)"));
}

// True while a row is ready to read, false once the statement has run to its end; an INSERT gives
// false on its first call. Any other result, SQLITE_BUSY included, throws, so the caller only ever
// gets row or done.
bool SQLiteAPI::step(sqlite3_stmt* stmt) const
{
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    BOOST_THROW_EXCEPTION(statementError(stmt, rc, "sqlite3_step"));
}

// sqlite3_reset repeats the error of the last failed step, so a reset after a failed step throws
// again. The statement is reset either way.
void SQLiteAPI::reset(sqlite3_stmt* stmt) const
{
    if (int rc = sqlite3_reset(stmt); rc != SQLITE_OK)
        BOOST_THROW_EXCEPTION(statementError(stmt, rc, "::sqlite3_reset(stmt)"));
}

// noexcept: the code is handed back for the caller to judge. It repeats the last step's error, or
// is SQLITE_OK when there was none.
int SQLiteAPI::finalize(sqlite3_stmt* stmt) const noexcept
{
    return sqlite3_finalize(stmt);
}

std::string SQLiteAPI::sql(sqlite3_stmt* stmt) const
{
    const char* text = sqlite3_sql(stmt);
    return text ? text : "";
}

// The expanded text has the bound values in place of their markers. A null result leaves out
// empty, and sqlite3_free accepts that null.
void SQLiteAPI::expanded_sql(sqlite3_stmt* stmt, std::string& out) const
{
    char* expanded = sqlite3_expanded_sql(stmt);
    out = expanded ? expanded : "";
    sqlite3_free(expanded);
}

int SQLiteAPI::column_count(sqlite3_stmt* stmt) const
{
    return sqlite3_column_count(stmt);
}

std::string SQLiteAPI::column_name(sqlite3_stmt* stmt, int column) const
{
    const char* name = sqlite3_column_name(stmt, column);
    return name ? name : "";
}

// A linear scan of the result columns, matched without regard to case, that takes the first match
// and gives -1 when none matches. The by-name size, is_null and get pass that -1 on to SQLite
// unchanged.
int SQLiteAPI::column_index(sqlite3_stmt* stmt, Name name) const
{
    const int count = sqlite3_column_count(stmt);
    for (int column = 0; column < count; ++column) {
        const char* columnName = sqlite3_column_name(stmt, column);
        if (columnName && boost::iequals(columnName, name.text))
            return column;
    }
    return -1;
}

int SQLiteAPI::size(sqlite3_stmt* stmt, int column) const
{
    return sqlite3_column_bytes(stmt, column);
}

int SQLiteAPI::size(sqlite3_stmt* stmt, Name name) const
{
    return size(stmt, column_index(stmt, name));
}

bool SQLiteAPI::is_null(sqlite3_stmt* stmt, int column) const
{
    return sqlite3_column_type(stmt, column) == SQLITE_NULL;
}

bool SQLiteAPI::is_null(sqlite3_stmt* stmt, Name name) const
{
    return is_null(stmt, column_index(stmt, name));
}

// The pointer is read before the size, the order SQLite asks for, because asking for the bytes can
// convert the value and move its buffer. The pointer stays valid until the next step, reset or
// finalize of stmt. size may be null.
void SQLiteAPI::get(sqlite3_stmt* stmt, int column, const void** blob, int* size) const
{
    *blob = sqlite3_column_blob(stmt, column);
    if (size)
        *size = sqlite3_column_bytes(stmt, column);
}

void SQLiteAPI::get(sqlite3_stmt* stmt, int column, double* value) const
{
    *value = sqlite3_column_double(stmt, column);
}

void SQLiteAPI::get(sqlite3_stmt* stmt, int column, int* value) const
{
    *value = sqlite3_column_int(stmt, column);
}

void SQLiteAPI::get(sqlite3_stmt* stmt, int column, std::int64_t* value) const
{
    *value = sqlite3_column_int64(stmt, column);
}

// sqlite3_column_text gives UTF-8 ending in a NUL, and the size leaves that NUL out. A NULL column
// gives a null pointer.
void SQLiteAPI::get(sqlite3_stmt* stmt, int column, const char** text, int* size) const
{
    *text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (size)
        *size = sqlite3_column_bytes(stmt, column);
}

void SQLiteAPI::get(sqlite3_stmt* stmt, Name name, const void** blob, int* size) const
{
    get(stmt, column_index(stmt, name), blob, size);
}

void SQLiteAPI::get(sqlite3_stmt* stmt, Name name, double* value) const
{
    get(stmt, column_index(stmt, name), value);
}

void SQLiteAPI::get(sqlite3_stmt* stmt, Name name, int* value) const
{
    get(stmt, column_index(stmt, name), value);
}

void SQLiteAPI::get(sqlite3_stmt* stmt, Name name, std::int64_t* value) const
{
    get(stmt, column_index(stmt, name), value);
}

void SQLiteAPI::get(sqlite3_stmt* stmt, Name name, const char** text, int* size) const
{
    get(stmt, column_index(stmt, name), text, size);
}

// Copies the whole 'main' database of source over the 'main' database of destination.
sqlite3_backup* SQLiteAPI::backup_init(sqlite3* destination, sqlite3* source) const
{
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup) {
        // SQLite records a failed init on the destination connection.
        sqlite_error error = codeError(sqlite3_errcode(destination), "sqlite3_backup_init");
        error << errinfo_sql_message_(sqlite3_errmsg(destination));
        BOOST_THROW_EXCEPTION(error);
    }
    return backup;
}

// Only SQLITE_DONE passes. SQLITE_OK, which means pages remain, throws as well, so a single call
// has to copy everything; a negative pages value asks SQLite for all remaining pages at once.
void SQLiteAPI::backup_step(sqlite3_backup* backup, int pages) const
{
    if (int rc = sqlite3_backup_step(backup, pages); rc != SQLITE_DONE)
        BOOST_THROW_EXCEPTION(codeError(rc, "::sqlite3_backup_step(obj, page)"));
}

// sqlite3_backup_finish releases the backup object in every case. Its result repeats any error
// from an earlier step, so a failed step fails here too.
void SQLiteAPI::backup_finish(sqlite3_backup* backup) const
{
    if (int rc = sqlite3_backup_finish(backup); rc != SQLITE_OK)
        BOOST_THROW_EXCEPTION(codeError(rc, "::sqlite3_backup_finish(obj)"));
}

} // namespace orvane::sqlite
