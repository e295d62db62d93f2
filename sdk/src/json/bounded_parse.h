#pragma once
// nlohmann::json::parse (exceptions on, no callback) for the readers that
// walk the tree by recursion: a text nesting deeper than max_nesting_depth
// levels is refused as a damaged one, with the library's parse error 101
// ("[json.exception.parse_error.101] parse error: nesting deeper than 512
// levels").

#include <nlohmann/json.hpp>

#include <string>

namespace orvane::json {

nlohmann::json parseBounded(const std::string& text);

} // namespace orvane::json
