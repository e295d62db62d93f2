#pragma once
// What the tree readers share: member look-up without exceptions, the
// reads of one member into a record field, and the refusal of a value that
// is not an object.
//
// A key is *present* when the value is an object holding it with a value
// other than null. A read leaves its field unchanged when the member is
// missing or of a type the conversion does not accept (json_numbers.h).

#include "json/json_numbers.h"
#include "orvane/instagram/tree_readers.h"

#include <boost/optional.hpp>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace orvane::instagram::tree {

// Member `key` when `value` is an object holding it, else null. The key is
// measured once: compared as a C string, it would be measured again at
// every member the search passes.
inline const nlohmann::json* member(const nlohmann::json& value, std::string_view key)
{
    if (!value.is_object())
        return nullptr;
    const auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
}

// Member `key` when present (not null), else null.
inline const nlohmann::json* present(const nlohmann::json& value, std::string_view key)
{
    const nlohmann::json* found = member(value, key);
    return (found && !found->is_null()) ? found : nullptr;
}

// The member's text when it is a JSON string; `field` unchanged otherwise,
// so a new record's field stays empty and a kept record's keeps its value.
inline void readText(const nlohmann::json& value, const char* key, std::string& field)
{
    const nlohmann::json* found = member(value, key);
    if (found && found->is_string())
        field = found->get_ref<const std::string&>();
}

template <typename T, typename Convert>
void readWith(const nlohmann::json& value, const char* key, boost::optional<T>& field, Convert convert)
{
    if (const nlohmann::json* found = member(value, key)) {
        if (auto converted = convert(*found))
            field = *converted;
    }
}

inline void readBool(const nlohmann::json& value, const char* key, boost::optional<bool>& field)
{
    readWith(value, key, field, json::asBool);
}

inline void readInt32(const nlohmann::json& value, const char* key, boost::optional<std::int32_t>& field)
{
    readWith(value, key, field, json::asInt32);
}

inline void readUInt64(const nlohmann::json& value, const char* key, boost::optional<std::uint64_t>& field)
{
    readWith(value, key, field, json::asUInt64);
}

inline void readInt64(const nlohmann::json& value, const char* key, boost::optional<std::int64_t>& field)
{
    readWith(value, key, field, json::asInt64);
}

inline void readDouble(const nlohmann::json& value, const char* key, boost::optional<double>& field)
{
    readWith(value, key, field, json::asDouble);
}

// Calls `visit` on each item of a list: the elements of an array, the
// values of an object in key order; a scalar holds none.
template <typename Visit>
void forEachItem(const nlohmann::json& list, Visit visit)
{
    if (!list.is_structured())
        return;
    for (const auto& item : list)
        visit(item);
}

// Reads the "node" of each item of an "edges" list with the record's
// reader; an item without a node object, or one its reader refuses, is
// left out. The list read replaces `out`.
template <typename Record>
void readEdgeNodes(const nlohmann::json& edges, std::vector<Record>& out)
{
    std::vector<Record> records;
    if (edges.is_array())
        records.reserve(edges.size());   // records are large: no copies while growing
    forEachItem(edges, [&records](const nlohmann::json& item) {
        const nlohmann::json* node = member(item, "node");
        if (!node || !node->is_object())
            return;
        // Read in place: a post record is about a kilobyte.
        records.emplace_back();
        try {
            from_json(*node, records.back());
        } catch (const std::exception&) {
            records.pop_back();   // an item that cannot be read is left out
        }
    });
    out = std::move(records);
}

// The library's parse error 114 at byte 0: "For <record> parsing JSON must
// be an object".
[[noreturn]] void refuseNonObject(const char* recordName);

inline void requireObject(const nlohmann::json& value, const char* recordName)
{
    if (!value.is_object())
        refuseNonObject(recordName);
}

} // namespace orvane::instagram::tree
