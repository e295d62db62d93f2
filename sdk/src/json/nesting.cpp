/*
 * Scans the text once, counting open brackets outside string literals, and gives up at the first
 * level past the limit.
 */
#include "json/nesting.h"

namespace orvane::json {

bool nesting_within_limit(const char* text, std::size_t length)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (inString) {
            // Skipping the byte after a backslash keeps an escaped quote from ending the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_nesting_depth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

} // namespace orvane::json
