// Redirect locations from servers: a Location resolved against the URL it
// answers, then split for the next request.
#include "http/url_parts.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // "<base>\n<location>"
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto cut = text.find('\n');
    const std::string base = cut == std::string::npos ? "http://h/a/b?q" : text.substr(0, cut);
    const std::string location = cut == std::string::npos ? text : text.substr(cut + 1);
    orvane::http::parseUrl(location);
    if (const auto resolved = orvane::http::resolveUrl(base, location)) {
        // What resolution made must read as a URL again.
        if (!orvane::http::parseUrl(*resolved))
            __builtin_trap();
    }
    return 0;
}
