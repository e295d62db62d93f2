#pragma once
// RFC 4648 Base64 with the standard alphabet, no line breaks.

#include <string>

namespace orvane::utils {

// "abc" gives "YWJj", "ab" gives "YWI=", "a" gives "YQ==".
std::string base64_encode(unsigned char const* bytes, unsigned int length);

// Decodes the longest valid beginning: stops, without an error, at the first
// "=" or at the first character outside the alphabet. A last group of 2 or 3
// characters gives 1 or 2 bytes; a single one gives nothing.
std::string base64_decode(const std::string& text);

} // namespace orvane::utils
