/*
 * Wraps one prepared statement of a connection that it references weakly; binding and reading
 * calls first check that the caller holds that connection's lock. Binds use 0-based indices
 * through SQLiteAPI. execute runs statements that return no rows, while reader hands rows to a
 * DataReader sharing the prepared handle. The destructor finalizes under the connection's lock.
 */
#include "orvane/SQLiteStatement.h"

#include "sqlite/SQLiteAPI.h"
#include "orvane/SQLiteDataReader.h"

#include <boost/throw_exception.hpp>

#include <stdexcept>

namespace orvane::sqlite {

Statement::Statement(const ConnectionPtr& owner) : api_(SQLiteAPI::instance()), owner_(owner)
{
}

Statement::~Statement()
{
    const ConnectionPtr connection = owner_.lock();
    if (!connection || !stmt_)
        return;
    LockType lock(*connection);
    api_.finalize(stmt_);
}

ConnectionPtr Statement::owner() const
{
    ConnectionPtr connection = owner_.lock();
    if (!connection)
        BOOST_THROW_EXCEPTION(std::runtime_error("sqlite statement: owner is dead"));
    return connection;
}

void Statement::checkLock(const LockType& lock) const
{
    checkLock(lock, owner());
}

void Statement::checkLock(const LockType& lock, const ConnectionPtr& owner)
{
    if (!lock.owns_lock(owner.get()))
        BOOST_THROW_EXCEPTION(std::runtime_error("sqlite statement: wrong lock"));
}

std::string Statement::text() const
{
    return api_.sql(stmt_);
}

std::string Statement::expanded_text(const LockType& lock) const
{
    checkLock(lock);
    std::string text;
    api_.expanded_sql(stmt_, text);
    return text;
}

int Statement::count() const
{
    return api_.parameter_count(stmt_);
}

// Texts and blobs are copied into SQLite (transient): callers bind getters'
// by-value results and temporaries, which would otherwise dangle before the
// statement runs.
void Statement::bind(const LockType& lock, int index, const std::string& value) const
{
    checkLock(lock);
    // The explicit size keeps embedded zero bytes; the text is passed as UTF-8.
    api_.bind(stmt_, index, value.data(), static_cast<std::uint64_t>(value.size()), SQLITE_UTF8, true);
}

void Statement::bind(const LockType& lock, int index, const char* value) const
{
    checkLock(lock);
    api_.bind(stmt_, index, value, -1, true);
}

void Statement::bind(const LockType& lock, int index, int value) const
{
    checkLock(lock);
    api_.bind(stmt_, index, value);
}

void Statement::bind(const LockType& lock, int index, std::int64_t value) const
{
    checkLock(lock);
    api_.bind(stmt_, index, value);
}

void Statement::bind(const LockType& lock, int index, const boost::uuids::uuid& value) const
{
    checkLock(lock);
    // Stored as a 16-byte blob, the size DataReader's uuid getter requires.
    api_.bind(stmt_, index, value.data, static_cast<int>(value.size()), true);
}

void Statement::bind(const LockType& lock, int index) const
{
    checkLock(lock);
    api_.bind(stmt_, index);
}

int Statement::execute(const LockType& lock) const
{
    const ConnectionPtr connection = owner();
    // A statement that yields a row belongs to reader; done means the changes count below belongs
    // to this statement.
    if (api_.step(stmt_))
        BOOST_THROW_EXCEPTION(std::runtime_error("statement: use data reader interface"));
    return connection->changes(lock);
}

DataReaderPtr Statement::reader(const LockType& lock)
{
    checkLock(lock);
    auto made = boost::make_shared<MakeSharedHelper<DataReader>>(stmt_, owner());
    // Stepping once makes the first row current, so eof is already true for an empty result.
    made->next(lock);
    return made;
}

void Statement::reset(const LockType& lock)
{
    checkLock(lock);
    // Rewinds the statement so it can run again.
    api_.reset(stmt_);
}

} // namespace orvane::sqlite
