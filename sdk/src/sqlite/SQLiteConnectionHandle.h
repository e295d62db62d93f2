#pragma once
// The raw SQLite handle of a connection, for SDK code that has to ask SQLite
// what the wrapper does not (whether it is inside a transaction, say).

#include "orvane/SQLiteConnection.h"

namespace orvane::sqlite {

struct ConnectionHandle {
    static sqlite3* of(const Connection& connection, const Connection::LockType& lock)
    {
        connection.checkLock(lock);
        return connection.db_;
    }
};

} // namespace orvane::sqlite
