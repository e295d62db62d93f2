#pragma once
// Tolerant access to JSON trees of the nlohmann library: missing or mistyped
// members give a fallback instead of an exception.

#include <boost/function.hpp>
#include <boost/optional.hpp>
#include <nlohmann/json.hpp>

#include <string>
#include <type_traits>

namespace orvane::json {

// True when `value` is an object holding `key` with a value other than null.
bool exists(const nlohmann::json& value, const std::string& key);
// True when `pointer` resolves in `value` to a value other than null.
bool exists(const nlohmann::json& value, const nlohmann::json::json_pointer& pointer);

// Member `key` of `value` as T, or `fallback` when `value` is no object, has
// no such member or the member does not convert (for std::string only a
// JSON string converts).
template <typename T>
T tryGet(const nlohmann::json& value, const std::string& key, const T& fallback)
{
    if (!value.is_object())
        return fallback;
    const auto member = value.find(key);
    if (member == value.end())
        return fallback;
    try {
        return member->template get<T>();
    } catch (const std::exception&) {
        return fallback;
    }
}

std::string tryGet(const nlohmann::json& value, const std::string& key, const char* fallback);

// Member `key` of `value` converted by the JSON library (a record through
// its from_json), or none when `value` is no object, has no such member or
// the conversion throws. A missing member throws nothing on the way.
template <typename T>
boost::optional<T> tryGetOpt(const nlohmann::json& value, const std::string& key)
{
    if (!value.is_object())
        return boost::none;
    const auto member = value.find(key);
    if (member == value.end())
        return boost::none;
    if constexpr (std::is_same_v<T, std::string>) {
        if (!member->is_string())
            return boost::none;
        return member->template get_ref<const std::string&>();
    } else {
        try {
            return member->template get<T>();
        } catch (const std::exception&) {
            return boost::none;
        }
    }
}

// `out` takes member `key` converted as tryGetOpt converts it; when that
// gives none, `out` keeps what it held.
template <typename T>
void tryGet(const nlohmann::json& value, const std::string& key, boost::optional<T>& out)
{
    if (auto converted = tryGetOpt<T>(value, key))
        out = std::move(converted);
}

// A number (integers narrowed to 32 bits, floating-point numbers cut toward
// zero), a boolean (0 or 1) or decimal text with an optional sign, as
// boost::lexical_cast reads it ("30", "-5"; not "30x", " 30", "3.0" or "");
// none for anything else and for a floating-point number beyond the type.
// Defined for int.
template <typename T>
boost::optional<T> tryGetLexicalCastOpt(const nlohmann::json& value);
template <>
boost::optional<int> tryGetLexicalCastOpt<int>(const nlohmann::json& value);

// Visits the elements of an array or object in order (object members by
// ascending key, array elements with the key ""); when `visit` returns true
// the element is walked the same way before the next one, down to 512
// levels.
void iterate_recursive(const nlohmann::json& value,
                       const boost::function<bool(const std::string&, const nlohmann::json&)>& visit);
// The same with the depth: `depth` for the elements of `value`, one more for
// the elements below them.
void iterate_recursive(const nlohmann::json& value, int depth,
                       const boost::function<bool(const std::string&, int, const nlohmann::json&)>& visit);

// The parsed text, or null (and a warning in the application log) when it
// does not parse or nests deeper than 512 levels.
nlohmann::json tryParse(const std::string& text);

} // namespace orvane::json
