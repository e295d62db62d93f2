/*
 * Reads rows of a prepared statement it does not own: next steps it and records when SQLite
 * reports done, and the getters read the current row's columns.
 */
#include "orvane/SQLiteDataReader.h"

#include "sqlite/SQLiteAPI.h"

#include <boost/throw_exception.hpp>

#include <algorithm>
#include <stdexcept>

namespace orvane::sqlite {

DataReader::DataReader(sqlite3_stmt* stmt, const ConnectionPtr& owner)
    : api_(SQLiteAPI::instance()), stmt_(stmt), owner_(owner)
{
}

DataReader::~DataReader() = default;

int DataReader::count() const
{
    return api_.column_count(stmt_);
}

void DataReader::next(const LockType&)
{
    // end_ turns true when step reports done; a failing step throws and leaves end_ as it was.
    end_ = !api_.step(stmt_);
}

void DataReader::get(const LockType&, int column, std::string& value) const
{
    const char* text = nullptr;
    int size = 0;
    api_.get(stmt_, column, &text, &size);
    // A NULL column gives a null pointer and reads as an empty string, same as empty text.
    if (text)
        value.assign(text, static_cast<std::size_t>(size));
    else
        value.clear();
}

void DataReader::get(const LockType&, int column, int& value) const
{
    api_.get(stmt_, column, &value);
}

void DataReader::get(const LockType&, int column, std::int64_t& value) const
{
    api_.get(stmt_, column, &value);
}

void DataReader::get(const LockType&, int column, boost::uuids::uuid& value) const
{
    const void* blob = nullptr;
    int size = 0;
    api_.get(stmt_, column, &blob, &size);
    // A uuid is 16 bytes; a blob of any other size, NULL (size 0) included, throws.
    if (size != static_cast<int>(value.size()))
        BOOST_THROW_EXCEPTION(std::runtime_error("sqlite: invalid object size"));
    const auto* bytes = static_cast<const unsigned char*>(blob);
    std::copy(bytes, bytes + size, value.begin());
}

bool DataReader::is_null(int column) const
{
    return api_.is_null(stmt_, column);
}

void DataReader::require_columns(int columns) const
{
    // Throws when the row has fewer columns than the caller expects.
    if (count() < columns)
        BOOST_THROW_EXCEPTION(std::runtime_error("sqlite: too many fields expected"));
}

} // namespace orvane::sqlite
