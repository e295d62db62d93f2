/*
 * Converts text between UTF-8, wide, UTF-16 and UTF-32 strings, and also offers a locale-based
 * conversion from the environment's multibyte encoding, a UTF-8 code-point count and a filter for
 * characters XML accepts. Most conversions go through convertSkipping, which drops invalid
 * sequences instead of failing. utf8_to_utf16 and utf16_to_utf8 use the program_options converters
 * and return an empty string on any exception. Conversions between UTF-32 and wide text pass
 * through UTF-8.
 */
#include "orvane/encoding.h"

#include <boost/locale/encoding_utf.hpp>
#include <boost/program_options/detail/convert.hpp>

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace orvane {

namespace {

template <typename To, typename From>
std::basic_string<To> convertSkipping(const std::basic_string<From>& text)
{
    // In skip mode invalid input sequences are left out of the result rather than thrown on.
    return boost::locale::conv::utf_to_utf<To>(text, boost::locale::conv::skip);
}

// Switches the calling thread (only) to the environment's locale.
class EnvironmentLocale {
public:
    // An empty locale name makes newlocale take the locale from the environment; on failure
    // locale_ stays null and the thread's locale is left as it was.
    EnvironmentLocale() : locale_(::newlocale(LC_ALL_MASK, "", nullptr))
    {
        if (locale_)
            previous_ = ::uselocale(locale_);
    }
    ~EnvironmentLocale()
    {
        // Only a successful constructor switched the thread's locale, so only then is the previous
        // locale restored and the new one freed.
        if (!locale_)
            return;
        ::uselocale(previous_);
        ::freelocale(locale_);
    }
    EnvironmentLocale(const EnvironmentLocale&) = delete;
    EnvironmentLocale& operator=(const EnvironmentLocale&) = delete;

private:
    locale_t locale_;
    locale_t previous_ = nullptr;
};

} // namespace

std::wstring utf8_to_wstring(const std::string& text) { return convertSkipping<wchar_t>(text); }
std::wstring utf8_to_utf16_2(const std::string& text) { return utf8_to_wstring(text); }

std::wstring utf8_to_utf16(const std::string& text)
{
    try {
        return boost::from_utf8(text);
    } catch (...) {
        return {};
    }
}

std::string wstring_to_utf8(const std::wstring& text) { return convertSkipping<char>(text); }
std::string utf16_to_utf8_2(const std::wstring& text) { return wstring_to_utf8(text); }

std::string utf16_to_utf8(const std::wstring& text)
{
    try {
        return boost::to_utf8(text);
    } catch (...) {
        return {};
    }
}

std::u32string utf8_to_utf32string(const std::string& text) { return convertSkipping<char32_t>(text); }
std::string utf32string_to_utf8(const std::u32string& text) { return convertSkipping<char>(text); }

std::wstring utf32string_to_wstring(const std::u32string& text)
{
    return utf8_to_wstring(utf32string_to_utf8(text));
}

std::u32string wstring_to_utf32string(const std::wstring& text)
{
    return utf8_to_utf32string(wstring_to_utf8(text));
}

namespace experimental {
std::wstring utf8_to_wstring(const std::string& text) { return orvane::utf8_to_wstring(text); }
std::u16string utf8_to_utf16(const std::string& text) { return convertSkipping<char16_t>(text); }
std::string utf16_to_utf8(const std::u16string& text) { return convertSkipping<char>(text); }
std::string wstring_to_utf8(const std::wstring& text) { return orvane::wstring_to_utf8(text); }
} // namespace experimental

// Returns the bytes unchanged.
std::string utf8_to_ansi(const std::string& text) { return text; }

std::string ansi_to_utf8(const std::string& text)
{
    std::wstring wide;
    {
        // A thread-local locale: switching the process's C locale would
        // change number and text handling under every other thread.
        EnvironmentLocale environment;
        // A null destination makes mbstowcs only count the wide characters; (size_t)-1 means an
        // invalid multibyte sequence, which yields an empty string.
        const size_t length = std::mbstowcs(nullptr, text.c_str(), 0);
        if (length == static_cast<size_t>(-1))
            return {};
        wide.resize(length);
        // The count excludes a terminator, so exactly length characters are written into the
        // resized buffer.
        std::mbstowcs(wide.data(), text.c_str(), length);
    }
    // Runs after the block has restored the thread's previous locale.
    return utf16_to_utf8(wide);
}

size_t count_utf8_code_points(const std::string& text)
{
    size_t count = 0;
    // Counts every byte that is not a UTF-8 continuation byte (0x80 to 0xBF are -128 to -65 as
    // signed char); "é" as C3 A9 counts once.
    for (const char c : text)
        if (static_cast<signed char>(c) >= -64)
            ++count;
    return count;
}

std::wstring correct_xml_chars(const std::wstring& text)
{
    std::wstring result;
    result.reserve(text.size());
    for (const wchar_t c : text) {
        // Keeps tab, newline, carriage return, printable ASCII and the ranges from 0xA0 upward. It
        // drops other controls, 0x7F to 0x9F, surrogates, U+FDD0 to U+FDDF, U+FFFE and U+FFFF, and
        // with a 32-bit wchar_t everything above U+FFFF.
        const bool allowed = c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0x7E) ||
            (c >= 0xA0 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFDCF) || (c >= 0xFDE0 && c <= 0xFFFD);
        if (allowed)
            result += c;
    }
    return result;
}

} // namespace orvane
