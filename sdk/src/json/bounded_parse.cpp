/*
 * Checks bracket depth in one linear pass before nlohmann::json::parse runs, so a too-deep text
 * fails with parse error 101 instead.
 */
#include "json/bounded_parse.h"

#include "json/nesting.h"

namespace orvane::json {

nlohmann::json parseBounded(const std::string& text)
{
    if (!nesting_within_limit(text.data(), text.size())) {
        throw nlohmann::json::parse_error::create(
            101, 0, "nesting deeper than " + std::to_string(max_nesting_depth) + " levels", nullptr);
    }
    return nlohmann::json::parse(text);
}

} // namespace orvane::json
