/*
 * Prepares the query, binds each text parameter in order from index 0, and reads the first column
 * of the first row; a query returning no rows counts as 0.
 */
#include "sqlite/SQLiteCount.h"

#include "orvane/SQLiteDataReader.h"
#include "orvane/SQLiteStatement.h"

namespace orvane::sqlite {

int countRows(Connection& connection, const Connection::LockType& lock, const std::string& sql,
              std::initializer_list<const std::string*> parameters)
{
    StatementPtr query = connection.statement(lock, sql);
    int index = 0;
    for (const std::string* parameter : parameters)
        query->bind(lock, index++, *parameter);
    DataReaderPtr row = query->reader(lock);
    int count = 0;
    if (!row->eof())
        row->get(lock, boost::fusion::vector<int&>(count));
    return count;
}

} // namespace orvane::sqlite
