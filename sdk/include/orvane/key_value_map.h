#pragma once
// An ordered map of string keys to string values behind a stable interface,
// with a flat JSON text form:
//     KeyValueMap m; m.set("b", "2").set("a", "x");
//     keyValueToJson(m) == R"({"a":"x","b":"2"})"

#include "orvane/map_iterator.h"

#include <boost/optional.hpp>

#include <memory>
#include <string>
#include <utility>

namespace orvane {

class KeyValueMap {
public:
    struct Impl;
    using value_type = std::pair<const std::string, std::string>;

    // Ascending key order.
    struct IteratorPosition;
    struct ConstIteratorPosition;
    using iterator = map_iterator<value_type, IteratorPosition>;
    using const_iterator = map_iterator<const value_type, ConstIteratorPosition>;

    KeyValueMap();
    KeyValueMap(const KeyValueMap& other);
    // The moved-from map may only be destroyed or assigned to.
    KeyValueMap(KeyValueMap&& other) noexcept;
    KeyValueMap& operator=(const KeyValueMap& other);
    KeyValueMap& operator=(KeyValueMap&& other) noexcept;
    ~KeyValueMap();

    void swap(KeyValueMap& other) noexcept;

    bool exist(const std::string& key) const;
    // "" when the key is absent.
    std::string get(const std::string& key) const;
    boost::optional<std::string> getOptional(const std::string& key) const;
    std::string getValueOr(const std::string& key, const std::string& fallback) const;
    KeyValueMap& set(const std::string& key, const std::string& value);
    void erase(const std::string& key);
    bool empty() const;
    // Sets every entry of `other` here; keys only this map has stay.
    void applyFrom(const KeyValueMap& other);
    // True for "true" in any case and for a decimal int other than 0.
    bool paramIsTrue(const std::string& key) const;

    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

private:
    std::unique_ptr<Impl> impl_;
};

// One line, no blanks, keys in ascending byte order; keys and values escaped.
std::string keyValueToJson(const KeyValueMap& map);
// Every value of the document under its path without the leading "root.";
// later values of one path win. Text that is not a JSON object or array
// (a bare word, truncated or unbalanced JSON) gives an empty map.
KeyValueMap jsonToKeyValue(const std::string& text);

} // namespace orvane
