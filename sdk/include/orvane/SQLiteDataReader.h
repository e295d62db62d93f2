#pragma once
// Walks the rows of a statement and reads the current row into values,
// tuples of references or records:
//
//     for (auto rows = select->reader(lock); !rows->eof(); rows->next(lock)) {
//         rows->get(lock, boost::fusion::vector<int&, std::string&>(id, name));
//         rows->get<0, 2>(lock, post, 1);   // columns 1 and 2 into attributes 0 and 2
//     }
//
// A reader uses its statement's handle without owning it: it is valid while
// the statement exists and until the statement is reset or run again.
// next and get rely on the caller holding the lock.

#include "orvane/SQLiteConnection.h"

#include <boost/fusion/include/at_c.hpp>
#include <boost/fusion/include/is_sequence.hpp>
#include <boost/fusion/include/vector.hpp>
#include <boost/optional.hpp>
#include <boost/throw_exception.hpp>
#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

struct sqlite3_stmt;

namespace orvane::sqlite {

class DataReader {
public:
    using LockType = Connection::LockType;

    DataReader(const DataReader&) = delete;
    DataReader& operator=(const DataReader&) = delete;
    virtual ~DataReader();

    bool eof() const { return end_; }
    // Result columns.
    int count() const;
    void next(const LockType& lock);

    // NULL reads as an empty text, 0 or an empty optional; a uuid column must
    // hold exactly 16 bytes ("sqlite: invalid object size").
    void get(const LockType& lock, int column, std::string& value) const;
    void get(const LockType& lock, int column, int& value) const;
    void get(const LockType& lock, int column, std::int64_t& value) const;
    void get(const LockType& lock, int column, boost::uuids::uuid& value) const;

    template <typename T>
    void get(const LockType& lock, int column, boost::optional<T>& value) const
    {
        if (is_null(column)) {
            value = boost::none;
            return;
        }
        T read{};
        get(lock, column, read);
        value = std::move(read);
    }

    // Column k into element k; elements before a missing column are filled.
    template <typename... Fields>
    void get(const LockType& lock, boost::fusion::vector<Fields...> fields) const
    {
        get_fields(lock, fields, std::index_sequence_for<Fields...>());
    }

    // Consecutive columns from `start` on into the listed attributes, each
    // handed to the attribute's setter.
    template <int... Attributes, typename Record,
              typename = std::enable_if_t<boost::fusion::traits::is_sequence<Record>::value>>
    void get(const LockType& lock, Record& record, int start) const
    {
        if (start < 0)
            BOOST_THROW_EXCEPTION(std::runtime_error("sqlite: wrong field index"));
        if (count() < start + static_cast<int>(sizeof...(Attributes)))
            BOOST_THROW_EXCEPTION(std::runtime_error("sqlite: too many fields expected"));
        get_impl<Attributes...>(lock, record, start);
    }

protected:
    DataReader(sqlite3_stmt* stmt, const ConnectionPtr& owner);

private:
    template <typename Fields, std::size_t... Columns>
    void get_fields(const LockType& lock, Fields& fields, std::index_sequence<Columns...>) const
    {
        ((require_columns(static_cast<int>(Columns) + 1),
          get(lock, static_cast<int>(Columns), boost::fusion::at_c<Columns>(fields))),
         ...);
    }

    template <int... Attributes, typename Record>
    void get_impl(const LockType& lock, Record& record, int column) const
    {
        ((get_attribute<Attributes>(lock, record, column++)), ...);
    }

    template <int Attribute, typename Record>
    void get_attribute(const LockType& lock, Record& record, int column) const
    {
        using Value = std::decay_t<decltype(boost::fusion::at_c<Attribute>(record).get())>;
        Value value{};
        get(lock, column, value);
        boost::fusion::at_c<Attribute>(record) = std::move(value);
    }

    bool is_null(int column) const;
    void require_columns(int columns) const;

    SQLiteAPI& api_;
    sqlite3_stmt* stmt_;
    boost::weak_ptr<Connection> owner_;
    bool end_ = false;
};

} // namespace orvane::sqlite
