#pragma once
// Runs a "SELECT count(*) ..." statement with text parameters and returns the
// count; the schema queries and the metadata share it.

#include "orvane/SQLiteConnection.h"

#include <initializer_list>
#include <string>

namespace orvane::sqlite {

int countRows(Connection& connection, const Connection::LockType& lock, const std::string& sql,
              std::initializer_list<const std::string*> parameters);

} // namespace orvane::sqlite
