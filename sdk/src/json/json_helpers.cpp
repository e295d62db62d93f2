/*
 * Reads nlohmann::json trees: presence tests that count a null member as absent, lenient int
 * reads, a depth-first walk, and a parse that logs instead of throwing. iterate_recursive passes
 * each member or element to a visitor, whose answer decides whether that element's children are
 * walked. tryParse refuses the same depth at which the walk stops, so every tree it returns is
 * walked whole.
 */
#include "orvane/json.h"

#include "json/json_numbers.h"
#include "json/nesting.h"
#include "orvane/decimal_text.h"
#include "orvane/log2.h"

#include <boost/exception/diagnostic_information.hpp>

#include <stdexcept>
#include <string>

namespace orvane::json {

bool exists(const nlohmann::json& value, const std::string& key)
{
    if (!value.is_object())
        return false;
    const auto member = value.find(key);
    // A member set to null counts as absent, so {"a":null} gives false for "a".
    return member != value.end() && !member->is_null();
}

bool exists(const nlohmann::json& value, const nlohmann::json::json_pointer& pointer)
{
    try {
        return value.contains(pointer) && !value.at(pointer).is_null();
    } catch (const std::exception&) {
        return false;   // an array index that is not a number
    }
}

std::string tryGet(const nlohmann::json& value, const std::string& key, const char* fallback)
{
    return tryGet<std::string>(value, key, fallback);
}

template <>
boost::optional<int> tryGetLexicalCastOpt<int>(const nlohmann::json& value)
{
    // JSON numbers go through asInt32, which also takes true as 1 and cuts 2.9 to 2; only strings
    // reach the decimal read.
    if (const auto number = asInt32(value))
        return *number;
    if (!value.is_string())
        return boost::none;
    return decimalValue<int>(value.get_ref<const std::string&>());
}

void iterate_recursive(const nlohmann::json& value,
                       const boost::function<bool(const std::string&, const nlohmann::json&)>& visit)
{
    iterate_recursive(value, 0, [&visit](const std::string& key, int, const nlohmann::json& element) {
        return visit(key, element);
    });
}

void iterate_recursive(const nlohmann::json& value, int depth,
                       const boost::function<bool(const std::string&, int, const nlohmann::json&)>& visit)
{
    // Trees from tryParse are never deeper; others are not walked further.
    if (!value.is_structured() || depth >= max_nesting_depth)
        return;
    for (auto element = value.begin(); element != value.end(); ++element) {
        const std::string key = value.is_object() ? element.key() : std::string();
        // A false answer skips only this element's children; its siblings are still visited.
        if (visit(key, depth, *element))
            iterate_recursive(*element, depth + 1, visit);
    }
}

nlohmann::json tryParse(const std::string& text)
{
    try {
        // Thrown inside the try so that a too-deep text takes the same log-and-null path as a
        // syntax error; a text that is just null also returns null.
        if (!nesting_within_limit(text.data(), text.size()))
            throw std::runtime_error("nesting deeper than " + std::to_string(max_nesting_depth) + " levels");
        return nlohmann::json::parse(text);
    } catch (...) {
        Log2::write_impl(severity::warning,
                         "Cannot parse json. Error : " + boost::current_exception_diagnostic_information());
        return nullptr;
    }
}

} // namespace orvane::json
