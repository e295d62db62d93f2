#pragma once
// Reads of the slideshow engine's numeric and flag settings keys.

#include <string>

namespace orvane {
class media_settings;
}

namespace orvane::media::slideshow2 {

// An unsigned decimal count; `fallback` when the key is absent or empty.
// Throws boost::bad_lexical_cast for other text, a minus sign included
// (lexical_cast would wrap "-1" to the largest value).
unsigned long read_count(const media_settings& settings, const std::string& key, unsigned long fallback);

// "0" or "1" (sign and leading zeros allowed); `fallback` when absent or
// empty; boost::bad_lexical_cast for other text.
bool read_flag(const media_settings& settings, const std::string& key, bool fallback);

} // namespace orvane::media::slideshow2
