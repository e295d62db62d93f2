#pragma once
// One prepared statement of a connection, with typed binds of values, whole
// records or listed fields of records. Indices are 0-based: index 0 is the
// SQL's first parameter. Every text and blob is copied by SQLite when bound,
// so a temporary or a getter's by-value result may go away at once.
//
// Records are boost::fusion sequences adapted through getter and setter
// pairs (BOOST_FUSION_ADAPT_ADT); each attribute binds what its getter gives:
//
//     insert->bind(lock, post);                 // attribute k -> parameter k
//     update->bind<1, 2, 0>(lock, post, 0);     // attributes 1, 2, then key 0
//
// Statements are made by Connection::statement and must be dropped before
// their connection is closed.

#include "orvane/SQLiteConnection.h"

#include <boost/fusion/include/at_c.hpp>
#include <boost/fusion/include/is_sequence.hpp>
#include <boost/fusion/include/size.hpp>
#include <boost/optional.hpp>
#include <boost/throw_exception.hpp>
#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

struct sqlite3_stmt;

namespace orvane::sqlite {

class Statement {
public:
    using LockType = Connection::LockType;
    using ConnectionPtr = orvane::sqlite::ConnectionPtr;

    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Finalizes under the connection's lock (safe from any thread); finalizes
    // nothing once the connection is gone.
    virtual ~Statement();

    // Throws "sqlite statement: owner is dead" when the connection is gone.
    ConnectionPtr owner() const;
    void checkLock(const LockType& lock) const;
    static void checkLock(const LockType& lock, const ConnectionPtr& owner);

    std::string text() const;
    std::string expanded_text(const LockType& lock) const;
    // Parameters, not columns.
    int count() const;

    void bind(const LockType& lock, int index, const std::string& value) const;
    void bind(const LockType& lock, int index, const char* value) const;
    void bind(const LockType& lock, int index, int value) const;
    void bind(const LockType& lock, int index, bool value) const { bind(lock, index, value ? 1 : 0); }
    void bind(const LockType& lock, int index, std::int64_t value) const;
    void bind(const LockType& lock, int index, const boost::uuids::uuid& value) const;
    // NULL.
    void bind(const LockType& lock, int index) const;

    template <typename T>
    void bind(const LockType& lock, int index, const boost::optional<T>& value) const
    {
        if (value)
            bind(lock, index, *value);
        else
            bind(lock, index);
    }

    // Attribute k to parameter k, for every attribute of the record.
    template <typename Record,
              typename = std::enable_if_t<boost::fusion::traits::is_sequence<Record>::value>>
    void bind(const LockType& lock, const Record& record) const
    {
        constexpr int attributes = boost::fusion::result_of::size<Record>::value;
        if (count() < attributes)
            BOOST_THROW_EXCEPTION(std::runtime_error("sqlite: too many parameters"));
        bind_all(lock, record, std::make_integer_sequence<int, attributes>());
    }

    // The listed attributes, in the listed order, to consecutive parameters
    // from `start` on.
    template <int... Attributes, typename Record,
              typename = std::enable_if_t<boost::fusion::traits::is_sequence<Record>::value>>
    void bind(const LockType& lock, const Record& record, int start) const
    {
        if (start < 0)
            BOOST_THROW_EXCEPTION(std::runtime_error("sqlite: invalid bind index"));
        if (count() < start + static_cast<int>(sizeof...(Attributes)))
            BOOST_THROW_EXCEPTION(std::runtime_error("sqlite: too many fields expected"));
        bind_impl<Attributes...>(lock, record, start);
    }

    // Runs a statement that yields no rows and returns the connection's
    // change count. Leaves the statement stepped: reset before running again.
    int execute(const LockType& lock) const;
    // A reader standing on the first row (eof at once for an empty result).
    DataReaderPtr reader(const LockType& lock);
    // Makes the statement runnable again; bindings stay.
    void reset(const LockType& lock);

protected:
    explicit Statement(const ConnectionPtr& owner);

private:
    friend class Connection;

    template <int... Attributes, typename Record>
    void bind_impl(const LockType& lock, const Record& record, int index) const
    {
        ((bind(lock, index++, boost::fusion::at_c<Attributes>(record).get())), ...);
    }

    template <typename Record, int... Attributes>
    void bind_all(const LockType& lock, const Record& record,
                  std::integer_sequence<int, Attributes...>) const
    {
        bind_impl<Attributes...>(lock, record, 0);
    }

    SQLiteAPI& api_;
    boost::weak_ptr<Connection> owner_;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace orvane::sqlite
