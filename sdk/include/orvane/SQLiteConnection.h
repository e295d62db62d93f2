#pragma once
// One open SQLite database and the lock that serialises all work on it.
//
// Every operation that touches the database takes the caller's lock, a
// Connection::LockType made on this very connection, and refuses any other
// ("connection: invalid lock"). A caller holds the lock across a whole unit of
// work and hands it down into every call:
//
//     auto db = Connection::open(path, open_readwrite | open_create);
//     Connection::LockType lock(*db);
//     auto tx = db->transaction(lock);
//     auto insert = db->statement(lock, "INSERT INTO t(a) VALUES(?)");
//     insert->bind(lock, 0, 42);
//     insert->execute(lock);
//     tx->commit(lock);
//
// The mutex is recursive, so the lock-less overloads may also be called while
// the thread already holds the lock.

#include "orvane/SQLiteOpenFlags.h"
#include "orvane/make_shared_helper.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/lockable_adapter.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/strict_lock.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <string>
#include <utility>

struct sqlite3;

namespace orvane::sqlite {

class SQLiteAPI;
class Connection;
class Statement;
class DataReader;
class Transaction;
class Metadata;

using ConnectionPtr = boost::shared_ptr<Connection>;
using StatementPtr = boost::shared_ptr<Statement>;
using DataReaderPtr = boost::shared_ptr<DataReader>;
using TransactionPtr = boost::shared_ptr<Transaction>;
using MetadataPtr = boost::shared_ptr<Metadata>;

class Connection : public boost::enable_shared_from_this<Connection>,
                   private boost::lockable_adapter<boost::recursive_mutex> {
public:
    using LockType = boost::strict_lock<Connection>;

    // The lockable interface that LockType uses.
    using boost::lockable_adapter<boost::recursive_mutex>::lock;
    using boost::lockable_adapter<boost::recursive_mutex>::try_lock;
    using boost::lockable_adapter<boost::recursive_mutex>::unlock;

    // Opens a UTF-8 path with the SDK's open flags. Bad flags throw
    // std::runtime_error, SQLite failures sqlite_error; both name the file.
    static ConnectionPtr open(const std::string& path, int flags);

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // Closes the database if it is still open; a failure (statements still
    // alive) is logged, never thrown.
    virtual ~Connection();

    bool is_open(const LockType& lock) const;
    // Fails with SQLite's busy code while statements of the connection exist.
    void close(const LockType& lock);
    void close();
    // is_readonly, filename, changes, last_insert_rowid and backup refuse a
    // closed connection ("connection: database is closed").
    bool is_readonly(const LockType& lock) const;
    std::string filename(const LockType& lock) const;
    int changes(const LockType& lock) const;
    // Runs constant SQL text (several statements allowed) and returns
    // changes(). Values from outside belong in bound statement parameters.
    int execute(const LockType& lock, const std::string& sql);
    int execute(const std::string& sql);
    std::int64_t last_insert_rowid(const LockType& lock) const;

    StatementPtr statement(const LockType& lock, const std::string& sql);

    // The first transaction is a real one; while it is active and SQLite is
    // inside it, further ones nest as savepoints.
    TransactionPtr transaction(const LockType& lock);
    TransactionPtr transaction();

    // The key/value table "meta"; created when missing.
    MetadataPtr metadata(const LockType& lock);
    MetadataPtr metadata();

    bool has_table(const LockType& lock, const std::string& table);
    bool has_table(const std::string& table);
    bool has_index(const LockType& lock, const std::string& table, const std::string& index);
    bool has_column(const LockType& lock, const std::string& table, const std::string& column);
    bool has_column(const std::string& table, const std::string& column);

    // Online backup: copies this database into the file at `path` (created
    // when missing), or with `restore` the file's content into this database.
    // A file that another connection holds locked fails at once (busy).
    void backup(const LockType& lock, const std::string& path, bool restore);
    void backup(const std::string& path, bool restore);

    // SQLite's quick or full check, at most `maxErrors` findings (all when
    // negative). True when the database is sound; false with the findings
    // joined by line feeds, or "database disk image is malformed" when SQLite
    // finds the file corrupt or not a database. Other failures, a busy or
    // locked database among them, are thrown as they are.
    bool quick_integrity_check(const LockType& lock, std::string& report, int maxErrors);
    bool full_integrity_check(const LockType& lock, std::string& report, int maxErrors);

    // Throws "connection: invalid lock" unless `lock` holds this connection.
    void checkLock(const LockType& lock) const;

protected:
    Connection();

private:
    friend struct ConnectionHandle;

    // The handle after checking the lock; throws "connection: database is
    // closed" once closed.
    sqlite3* open_handle(const LockType& lock) const;

    bool integrity_check(const LockType& lock, const char* pragma, std::string& report, int maxErrors);

    SQLiteAPI& api_;
    sqlite3* db_ = nullptr;
    boost::weak_ptr<Transaction> topmost_;
};

} // namespace orvane::sqlite
