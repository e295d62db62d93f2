#pragma once

#include <string>

namespace orvane::jsmn {

// Decodes the text between the quotes of a JSON string into `out` (cleared
// first), in one left-to-right pass: "\\n" is a backslash and an n, a
// surrogate pair written as two \u escapes becomes one code point, a lone
// surrogate becomes U+FFFD, and invalid UTF-8 sequences are left out, so the
// result is always valid UTF-8.
void decodeJsonString(const char* begin, const char* end, std::string& out);

} // namespace orvane::jsmn
