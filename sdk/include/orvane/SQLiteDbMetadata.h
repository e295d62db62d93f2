#pragma once
// Facts about the database kept in the database itself: the key/value table
// "meta" (name TEXT PRIMARY KEY, value TEXT). Nothing is cached; every call
// reads or writes the table. An int stored through it becomes its decimal
// text and reads back as int or as that text:
//
//     auto meta = db->metadata();
//     meta->set("version", 20);
//     int version = meta->get("version", 0);

#include "orvane/SQLiteConnection.h"
#include "orvane/SQLiteDataReader.h"
#include "orvane/SQLiteStatement.h"

#include <boost/fusion/include/vector.hpp>
#include <boost/none.hpp>
#include <boost/optional.hpp>

#include <cstddef>
#include <string>

namespace orvane::sqlite {

class Metadata {
public:
    using LockType = Connection::LockType;

    Metadata(const Metadata&) = delete;
    Metadata& operator=(const Metadata&) = delete;
    virtual ~Metadata();

    // Throws "sqlite metadata: owner is dead" when the connection is gone.
    ConnectionPtr owner() const;

    // True when the table exists.
    bool persistent(const LockType& lock);
    bool persistent();
    void make(const LockType& lock);
    void make();

    bool has(const LockType& lock, const std::string& name);
    bool has(const std::string& name);
    // Removes the key; returns the number of rows removed.
    int erase(const LockType& lock, const std::string& name);
    void set(const LockType& lock, const std::string& name, std::nullptr_t) { erase(lock, name); }
    void set(const LockType& lock, const std::string& name, boost::none_t) { erase(lock, name); }
    void set(const std::string& name, std::nullptr_t);
    void set(const std::string& name, boost::none_t);

    // The stored value, or `fallback` when the key is absent or NULL.
    template <typename T>
    T get(const LockType& lock, const std::string& name, const T& fallback)
    {
        StatementPtr select = owner()->statement(lock, "SELECT value FROM meta WHERE name = ?");
        select->bind(lock, 0, name);
        DataReaderPtr row = select->reader(lock);
        if (row->eof())
            return fallback;
        boost::optional<T> value;
        row->get(lock, boost::fusion::vector<boost::optional<T>&>(value));
        return value ? *value : fallback;
    }

    template <typename T>
    T get(const std::string& name, const T& fallback)
    {
        ConnectionPtr connection = owner();
        LockType lock(*connection);
        return get(lock, name, fallback);
    }

    // Inserts the key or updates its value.
    template <typename T>
    void set(const LockType& lock, const std::string& name, const T& value)
    {
        int valueIndex = 0;
        StatementPtr write = writer(lock, name, valueIndex);
        write->bind(lock, valueIndex, value);
        write->execute(lock);
    }

    template <typename T>
    void set(const std::string& name, const T& value)
    {
        ConnectionPtr connection = owner();
        LockType lock(*connection);
        set(lock, name, value);
    }

protected:
    explicit Metadata(const ConnectionPtr& owner);

private:
    // The UPDATE for a present key, else the INSERT, with the name bound;
    // `valueIndex` receives the value's parameter index.
    StatementPtr writer(const LockType& lock, const std::string& name, int& valueIndex);

    boost::weak_ptr<Connection> owner_;
};

} // namespace orvane::sqlite
