/*
 * KeyValueMap stores string pairs in a std::map behind a pointer to Impl, so entries stay sorted
 * by key. Its iterators wrap map iterators in heap-held position structs. keyValueToJson writes
 * the pairs as one flat compact JSON object. readKeyValueJson reads them back through the jsmn
 * reader, filling a fresh map that replaces the caller's only when the whole text parsed.
 */
#include "orvane/key_value_map.h"

#include "json/json_writer.h"
#include "key_value_json.h"
#include "map_iterator_impl.h"
#include "orvane/jsmn/parser.h"

#include <boost/algorithm/string/predicate.hpp>

#include <charconv>
#include <map>
#include <sstream>

namespace orvane {

using Entries = std::map<std::string, std::string>;

struct KeyValueMap::Impl {
    Entries entries;
};

struct KeyValueMap::IteratorPosition {
    Entries::iterator it;
};

struct KeyValueMap::ConstIteratorPosition {
    Entries::const_iterator it;
};

// Explicit instantiations compile the iterator templates here, where the position types are
// complete.
template class map_iterator<KeyValueMap::value_type, KeyValueMap::IteratorPosition>;
template class map_iterator<const KeyValueMap::value_type, KeyValueMap::ConstIteratorPosition>;

KeyValueMap::KeyValueMap() : impl_(std::make_unique<Impl>()) {}
KeyValueMap::KeyValueMap(const KeyValueMap& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
KeyValueMap::KeyValueMap(KeyValueMap&& other) noexcept = default;
KeyValueMap::~KeyValueMap() = default;

KeyValueMap& KeyValueMap::operator=(const KeyValueMap& other)
{
    // Copy first, then swap: a failing copy leaves this map unchanged.
    KeyValueMap copy(other);
    swap(copy);
    return *this;
}

KeyValueMap& KeyValueMap::operator=(KeyValueMap&& other) noexcept = default;

void KeyValueMap::swap(KeyValueMap& other) noexcept
{
    impl_.swap(other.impl_);
}

bool KeyValueMap::exist(const std::string& key) const
{
    return impl_->entries.count(key) != 0;
}

std::string KeyValueMap::get(const std::string& key) const
{
    // A missing key and a key holding an empty string both give ""; exist or getOptional tells
    // them apart.
    return getValueOr(key, std::string());
}

boost::optional<std::string> KeyValueMap::getOptional(const std::string& key) const
{
    const auto found = impl_->entries.find(key);
    if (found == impl_->entries.end())
        return boost::none;
    return found->second;
}

std::string KeyValueMap::getValueOr(const std::string& key, const std::string& fallback) const
{
    const auto found = impl_->entries.find(key);
    return found == impl_->entries.end() ? fallback : found->second;
}

KeyValueMap& KeyValueMap::set(const std::string& key, const std::string& value)
{
    impl_->entries[key] = value;
    return *this;
}

void KeyValueMap::erase(const std::string& key)
{
    impl_->entries.erase(key);
}

bool KeyValueMap::empty() const
{
    return impl_->entries.empty();
}

void KeyValueMap::applyFrom(const KeyValueMap& other)
{
    // Keys in both maps take the other map's value; keys only in this map stay.
    for (const auto& [key, value] : other.impl_->entries)
        impl_->entries[key] = value;
}

bool KeyValueMap::paramIsTrue(const std::string& key) const
{
    const auto value = getOptional(key);
    if (!value)
        return false;
    if (boost::iequals(*value, "true"))
        return true;
    // A decimal int with an optional sign: "+7" and "-3" are true, "-0",
    // " 1" and "99999999999" are not.
    const char* first = value->data();
    const char* const last = first + value->size();
    // from_chars takes no leading '+', so one is skipped here, but not when '-' follows, so "+-3"
    // still fails.
    if (first != last && *first == '+' && (last - first < 2 || first[1] != '-'))
        ++first;
    int number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    // Every byte must be consumed and the value must fit in int: "1x" and a number too large for
    // int are false.
    return error == std::errc() && end == last && number != 0;
}

KeyValueMap::iterator KeyValueMap::begin()
{
    return iterator(std::make_unique<IteratorPosition>(IteratorPosition{impl_->entries.begin()}));
}

KeyValueMap::iterator KeyValueMap::end()
{
    return iterator(std::make_unique<IteratorPosition>(IteratorPosition{impl_->entries.end()}));
}

KeyValueMap::const_iterator KeyValueMap::begin() const
{
    return const_iterator(std::make_unique<ConstIteratorPosition>(ConstIteratorPosition{impl_->entries.cbegin()}));
}

KeyValueMap::const_iterator KeyValueMap::end() const
{
    return const_iterator(std::make_unique<ConstIteratorPosition>(ConstIteratorPosition{impl_->entries.cend()}));
}

std::string keyValueToJson(const KeyValueMap& map)
{
    std::ostringstream out;
    {
        details::JsonWriter writer(out, true);
        // The inner block ends the writer, which writes the closing brace, before out.str() is
        // read; pairs come out in key order.
        for (const auto& [key, value] : map)
            writer.write(key, value);
    }
    return out.str();
}

bool readKeyValueJson(const std::string& text, KeyValueMap& map)
{
    // jsmn reads any bare word as a value; a map is only ever saved as an
    // object, so other text is not taken for one.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || (text[first] != '{' && text[first] != '['))
        return false;
    static const std::string rootPrefix = "root.";
    KeyValueMap read;
    jsmn::ParseJsonResponse reader(
        [&read](const std::string& path, const jsmn::JsonValue& value) {
            // A path starting with "root." is stored without that prefix, so "root.a" becomes "a";
            // any other path is stored whole.
            if (path.compare(0, rootPrefix.size(), rootPrefix) == 0)
                read.set(path.substr(rootPrefix.size()), value.text);
            else
                read.set(path, value.text);
        },
        {});
    if (!reader.parse(text))
        return false;
    // Only a full parse reaches the swap, so a damaged text leaves the caller's map untouched.
    map.swap(read);
    return true;
}

KeyValueMap jsonToKeyValue(const std::string& text)
{
    KeyValueMap map;
    // The result is ignored, so text that is not JSON gives an empty map.
    readKeyValueJson(text, map);
    return map;
}

} // namespace orvane
