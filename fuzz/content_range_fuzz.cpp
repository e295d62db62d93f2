// Content-Range values from servers, as a resumed download reads them: a
// range (206) or the size a 416 names.
#include "orvane/http/http_utils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string value(reinterpret_cast<const char*>(data), size);
    if (const auto range = orvane::http::ExtractHttpContentRange(value)) {
        // What was read must read the same once written out again.
        const auto [first, last, total] = *range;
        const std::string text =
            "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(total);
        if (orvane::http::ExtractHttpContentRange(text) != range)
            __builtin_trap();
    }
    if (const auto total = orvane::http::ExtractHttpUnsatisfiedRange(value)) {
        if (orvane::http::ExtractHttpUnsatisfiedRange("bytes */" + std::to_string(*total)) != total)
            __builtin_trap();
    }
    return 0;
}
