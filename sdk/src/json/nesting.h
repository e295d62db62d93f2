#pragma once
// Real answers of web services nest a few dozen levels; hostile ones nest a
// million, which costs the readers stack or quadratic time. Both readers
// look at the depth first, in one linear pass, and treat a deeper document
// as a damaged one.

#include <cstddef>

namespace orvane::json {

constexpr int max_nesting_depth = 512;

// False when brackets outside strings open more than max_nesting_depth
// levels at some point of the text.
bool nesting_within_limit(const char* text, std::size_t length);

} // namespace orvane::json
