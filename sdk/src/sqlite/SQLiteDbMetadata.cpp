/*
 * Keeps name and value text pairs in a meta table of the owning connection, reached through a weak
 * pointer that throws once the connection is gone. Reads and writes run through statements and
 * countRows on that connection, and setting a null value deletes the name. writer prepares an
 * UPDATE or an INSERT depending on whether the name exists and reports which parameter the caller
 * binds the value to.
 */
#include "orvane/SQLiteDbMetadata.h"

#include "sqlite/SQLiteCount.h"

#include <boost/throw_exception.hpp>

#include <stdexcept>

namespace orvane::sqlite {

Metadata::Metadata(const ConnectionPtr& owner) : owner_(owner)
{
}

Metadata::~Metadata() = default;

ConnectionPtr Metadata::owner() const
{
    ConnectionPtr connection = owner_.lock();
    if (!connection)
        BOOST_THROW_EXCEPTION(std::runtime_error("sqlite metadata: owner is dead"));
    return connection;
}

bool Metadata::persistent(const LockType& lock)
{
    return owner()->has_table(lock, "meta");
}

bool Metadata::persistent()
{
    const ConnectionPtr connection = owner();
    LockType lock(*connection);
    return persistent(lock);
}

void Metadata::make(const LockType& lock)
{
    // Without IF NOT EXISTS this fails when the table exists; Connection::metadata calls it only
    // after persistent reports no table.
    owner()->execute(lock, "CREATE TABLE meta (name TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID");
}

void Metadata::make()
{
    const ConnectionPtr connection = owner();
    LockType lock(*connection);
    make(lock);
}

bool Metadata::has(const LockType& lock, const std::string& name)
{
    return countRows(*owner(), lock, "SELECT count(*) FROM meta WHERE name = ?", {&name}) == 1;
}

bool Metadata::has(const std::string& name)
{
    const ConnectionPtr connection = owner();
    LockType lock(*connection);
    return has(lock, name);
}

int Metadata::erase(const LockType& lock, const std::string& name)
{
    StatementPtr remove = owner()->statement(lock, "DELETE FROM meta WHERE name = ?");
    remove->bind(lock, 0, name);
    // Returns the rows deleted: 1 for a stored name, 0 when absent.
    return remove->execute(lock);
}

void Metadata::set(const std::string& name, std::nullptr_t)
{
    const ConnectionPtr connection = owner();
    LockType lock(*connection);
    erase(lock, name);
}

void Metadata::set(const std::string& name, boost::none_t)
{
    set(name, nullptr);
}

StatementPtr Metadata::writer(const LockType& lock, const std::string& name, int& valueIndex)
{
    const bool present = has(lock, name);
    StatementPtr write = owner()->statement(
        lock, present ? "UPDATE meta SET value = ? WHERE name = ?" : "INSERT INTO meta(name, value) VALUES(?, ?)");
    // E.g. a stored name gets UPDATE with value at index 0 and name at 1; a new name gets INSERT
    // with name at 0 and value at 1.
    valueIndex = present ? 0 : 1;
    write->bind(lock, present ? 1 : 0, name);
    return write;
}

} // namespace orvane::sqlite
