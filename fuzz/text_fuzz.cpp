// Base64 and the text converters over bytes from outside (captions, titles,
// answers of web services).
#include "orvane/base64.h"
#include "orvane/encoding.h"
#include "orvane/text_utils.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Base64 gives back every byte string; any text decodes to something.
    require(orvane::utils::base64_decode(orvane::utils::base64_encode(data, static_cast<unsigned>(size))) == text);
    orvane::utils::base64_decode(text);

    // Lenient decoding drops what is not UTF-8: its result is stable.
    const std::string clean = orvane::wstring_to_utf8(orvane::utf8_to_wstring(text));
    require(orvane::wstring_to_utf8(orvane::utf8_to_wstring(clean)) == clean);
    require(orvane::utf8_to_utf16(clean) == orvane::utf8_to_wstring(clean));
    orvane::utf16_to_utf8(orvane::utf8_to_utf16_2(text));
    orvane::utf32string_to_utf8(orvane::utf8_to_utf32string(text));
    orvane::experimental::utf16_to_utf8(orvane::experimental::utf8_to_utf16(text));
    orvane::correct_xml_chars(orvane::utf8_to_wstring(text));
    orvane::count_utf8_code_points(text);
    orvane::ansi_to_utf8(text);

    try {
        orvane::ReplaceUCodes4(text);
    } catch (const std::exception&) {
        // Regex failures are reported as exceptions.
    }
    orvane::extractJson(text);
    orvane::utf8PunctuationsToFullWidth(text);
    const std::string trimmed = orvane::Trim(text, size % 64);
    require(trimmed.size() <= size % 64 + 5 || trimmed.size() <= size);
    if (!text.empty()) {
        orvane::Split(text, text[0], boost::algorithm::token_compress_on);
        orvane::SplitBySeparator(text, text.substr(0, 1 + size % 3), boost::algorithm::token_compress_off);
    }
    return 0;
}
