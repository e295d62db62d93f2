#include "orvane/SQLiteConnection.h"

#include "sqlite/SQLiteAPI.h"
#include "sqlite/SQLiteCount.h"
#include "orvane/SQLiteDataReader.h"
#include "orvane/SQLiteDbMetadata.h"
#include "orvane/SQLiteStatement.h"
#include "orvane/SQLiteTransaction.h"
#include "orvane/orv_log.h"

#include <boost/algorithm/string/join.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/format.hpp>
#include <boost/throw_exception.hpp>

#include <stdexcept>
#include <vector>

namespace orvane::sqlite {

ConnectionPtr Connection::open(const std::string& path, int flags)
{
    // On failure the half-made connection goes away and closes whatever
    // handle SQLite left behind.
    auto connection = boost::make_shared<MakeSharedHelper<Connection>>();
    connection->api_.open(path, flags, &connection->db_);
    return connection;
}

Connection::Connection() : api_(SQLiteAPI::instance())
{
}

Connection::~Connection()
{
    // Statement's destructor takes this same lock before finalizing, so closing and finalizing do
    // not interleave.
    LockType lock(*this);
    if (!db_)
        return;
    try {
        // SQLite refuses to close while prepared statements are unfinalized; that failure is
        // logged so the destructor does not throw.
        api_.close(db_);
    } catch (const std::exception&) {
        orv_log_record(orv_log_warning, "[sqlite] ", "cannot close a database whose statements are alive: ",
                       api_.filename(db_, "main"));
    }
}

void Connection::checkLock(const LockType& lock) const
{
    // A lock on another connection, or one holding nothing, is refused.
    if (!lock.owns_lock(this))
        BOOST_THROW_EXCEPTION(std::runtime_error("connection: invalid lock"));
}

sqlite3* Connection::open_handle(const LockType& lock) const
{
    checkLock(lock);
    // SQLite does not guard these calls against a closed (null) handle.
    if (!db_)
        BOOST_THROW_EXCEPTION(std::runtime_error("connection: database is closed"));
    return db_;
}

bool Connection::is_open(const LockType& lock) const
{
    checkLock(lock);
    return db_ != nullptr;
}

void Connection::close(const LockType& lock)
{
    checkLock(lock);
    if (!db_)
        return;
    // db_ is cleared only after close succeeds, so when SQLite refuses the handle stays and close
    // can be called again.
    api_.close(db_);
    db_ = nullptr;
}

void Connection::close()
{
    LockType lock(*this);
    close(lock);
}

bool Connection::is_readonly(const LockType& lock) const
{
    return api_.readonly(open_handle(lock), "main");
}

std::string Connection::filename(const LockType& lock) const
{
    return api_.filename(open_handle(lock), "main");
}

int Connection::changes(const LockType& lock) const
{
    return api_.changes(open_handle(lock));
}

int Connection::execute(const LockType& lock, const std::string& sql)
{
    checkLock(lock);
    api_.execute(db_, sql);
    // Reports SQLite's count for the most recent INSERT, UPDATE or DELETE; after a statement that
    // changes nothing, such as CREATE TABLE, it still reports the earlier count.
    return changes(lock);
}

int Connection::execute(const std::string& sql)
{
    LockType lock(*this);
    return execute(lock, sql);
}

std::int64_t Connection::last_insert_rowid(const LockType& lock) const
{
    return api_.last_insert_rowid(open_handle(lock));
}

StatementPtr Connection::statement(const LockType& lock, const std::string& sql)
{
    checkLock(lock);
    // shared_from_this needs this connection to be owned by a shared pointer, as open makes it;
    // the statement holds its owner before prepare fills stmt_.
    auto made = boost::make_shared<MakeSharedHelper<Statement>>(shared_from_this());
    api_.prepare(db_, sql, &made->stmt_);
    return made;
}

TransactionPtr Connection::transaction(const LockType& lock)
{
    checkLock(lock);
    ConnectionPtr self = shared_from_this();
    // A savepoint nests only inside a live transaction. Outside one (the
    // topmost object committed but still held, or the transaction ended by
    // other means) a savepoint would open a transaction of its own that its
    // ROLLBACK TO leaves open, so a fresh topmost transaction begins instead.
    TransactionPtr topmost = topmost_.lock();
    // E.g. a first call runs BEGIN TRANSACTION and returns a TopmostTransaction; a second call
    // while that object is alive and active returns an InnerTransaction opening a savepoint inside
    // it.
    if (topmost && topmost->active() && db_ && !api_.autocommit(db_))
        return boost::make_shared<MakeSharedHelper<InnerTransaction>>(self, topmost, lock);
    auto made = boost::make_shared<MakeSharedHelper<TopmostTransaction>>(self, lock);
    // topmost_ is weak: once callers drop the topmost object it expires, and the next call begins
    // a fresh transaction.
    topmost_ = made;
    return made;
}

TransactionPtr Connection::transaction()
{
    LockType lock(*this);
    return transaction(lock);
}

MetadataPtr Connection::metadata(const LockType& lock)
{
    checkLock(lock);
    auto made = boost::make_shared<MakeSharedHelper<Metadata>>(shared_from_this());
    // The meta table is created on first request, so any returned Metadata can read and write it.
    if (!made->persistent(lock))
        made->make(lock);
    return made;
}

MetadataPtr Connection::metadata()
{
    LockType lock(*this);
    return metadata(lock);
}

bool Connection::has_table(const LockType& lock, const std::string& table)
{
    return countRows(*this, lock, "SELECT count(*) FROM pragma_table_info(?)", {&table}) > 0;
}

bool Connection::has_table(const std::string& table)
{
    LockType lock(*this);
    return has_table(lock, table);
}

bool Connection::has_index(const LockType& lock, const std::string& table, const std::string& index)
{
    return countRows(*this, lock, "SELECT count(*) FROM pragma_index_list(?) WHERE name = ?",
                     {&table, &index})
           == 1;
}

bool Connection::has_column(const LockType& lock, const std::string& table, const std::string& column)
{
    return countRows(*this, lock, "SELECT count(*) FROM pragma_table_info(?) WHERE name = ?",
                     {&table, &column})
           == 1;
}

bool Connection::has_column(const std::string& table, const std::string& column)
{
    LockType lock(*this);
    return has_column(lock, table, column);
}

void Connection::backup(const LockType& lock, const std::string& path, bool restore)
{
    // Checked first, so a closed connection throws before the file at path is opened or created.
    sqlite3* self = open_handle(lock);
    ConnectionPtr file = open(path, open_readwrite | open_create);
    // restore true copies the file at path into this connection; false copies this connection out
    // to the file.
    sqlite3* destination = restore ? self : file->db_;
    sqlite3* source = restore ? file->db_ : self;
    sqlite3_backup* copy = api_.backup_init(destination, source);
    try {
        // -1 copies every page in one step; a step that does not finish throws, and the catch
        // below still releases the backup object.
        api_.backup_step(copy, -1);
    } catch (...) {
        try {
            api_.backup_finish(copy);
        } catch (const std::exception&) {
            // The step's failure is the one to report.
        }
        throw;
    }
    try {
        api_.backup_finish(copy);
    } catch (const std::exception&) {
        // Every page was copied; finishing only releases the backup object.
    }
}

void Connection::backup(const std::string& path, bool restore)
{
    LockType lock(*this);
    backup(lock, path, restore);
}

bool Connection::quick_integrity_check(const LockType& lock, std::string& report, int maxErrors)
{
    return integrity_check(lock, "quick_check", report, maxErrors);
}

bool Connection::full_integrity_check(const LockType& lock, std::string& report, int maxErrors)
{
    return integrity_check(lock, "integrity_check", report, maxErrors);
}

bool Connection::integrity_check(const LockType& lock, const char* pragma, std::string& report,
                                 int maxErrors)
{
    checkLock(lock);
    const std::string sql = maxErrors < 0 ? str(boost::format("PRAGMA %1%") % pragma)
                                          : str(boost::format("PRAGMA %1%(%2%)") % pragma % maxErrors);
    try {
        StatementPtr check = statement(lock, sql);
        std::vector<std::string> rows;
        for (DataReaderPtr row = check->reader(lock); !row->eof(); row->next(lock))
            row->get(lock, 0, rows.emplace_back());
        // A sound database yields the single row ok; otherwise the rows list the problems, one per
        // line of the report.
        if (rows.size() == 1 && rows.front() == "ok")
            return true;
        report = boost::algorithm::join(rows, "\n");
        return false;
    } catch (const sqlite_error& error) {
        // Only a damaged file is reported as one. A busy or locked database
        // is healthy: calling it malformed would get it replaced.
        const int* code = boost::get_error_info<errinfo_sqlite_code_>(error);
        // Masking the extended code keeps the primary one: SQLITE_CORRUPT_VTAB (267) & 0xff is 11,
        // SQLITE_CORRUPT. An error without a code counts as SQLITE_ERROR and is rethrown.
        const int primary = code ? (*code & 0xff) : SQLITE_ERROR;
        if (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB)
            throw;
        report = "database disk image is malformed";
        return false;
    }
}

} // namespace orvane::sqlite
