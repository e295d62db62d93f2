#pragma once
// Conversions between the SDK's text forms. Narrow strings are UTF-8; a wide
// string holds one code point per element (wchar_t is 32 bits), also in the
// functions named utf16. Only orvane::experimental works on UTF-16 code units.
//
// None of these throws for bad text: the lenient forms drop what they cannot
// convert, the strict ones return an empty string.

#include <cstddef>
#include <string>

namespace orvane {

// Malformed, overlong, truncated, surrogate or out-of-range sequences are
// skipped: the bytes 61 FF 62 give L"ab".
std::wstring utf8_to_wstring(const std::string& text);
std::wstring utf8_to_utf16_2(const std::string& text);
// Strict: any undecodable sequence gives an empty result.
std::wstring utf8_to_utf16(const std::string& text);

// Values above 0x10FFFF and surrogates are left out.
std::string wstring_to_utf8(const std::wstring& text);
std::string utf16_to_utf8_2(const std::wstring& text);
// Every value written by the generalised UTF-8 scheme (up to six bytes),
// surrogates included: 0xD800 gives ED A0 80.
std::string utf16_to_utf8(const std::wstring& text);

std::u32string utf8_to_utf32string(const std::string& text);
std::string utf32string_to_utf8(const std::u32string& text);
std::wstring utf32string_to_wstring(const std::u32string& text);
std::u32string wstring_to_utf32string(const std::wstring& text);

namespace experimental {
std::wstring utf8_to_wstring(const std::string& text);
// Code points above U+FFFF become surrogate pairs.
std::u16string utf8_to_utf16(const std::string& text);
// Lone surrogates are dropped; a high surrogate followed by anything but a
// low one is dropped together with that unit.
std::string utf16_to_utf8(const std::u16string& text);
std::string wstring_to_utf8(const std::wstring& text);
} // namespace experimental

// Narrow text is UTF-8 already: an unchanged copy.
std::string utf8_to_ansi(const std::string& text);
// Text in the environment's multibyte encoding (LANG / LC_*) to UTF-8; "" when
// the text is not valid in that encoding. Safe on any thread: the process's C
// locale is left alone.
std::string ansi_to_utf8(const std::string& text);

// Bytes outside 0x80-0xBF; for well-formed UTF-8 the number of code points.
size_t count_utf8_code_points(const std::string& text);

// Keeps only the characters XML 1.0 allows in the Basic Multilingual Plane
// (tab, line feed, carriage return, 0x20-0x7E, 0xA0-0xD7FF, 0xE000-0xFDCF,
// 0xFDE0-0xFFFD); everything else, the astral planes included, is dropped.
std::wstring correct_xml_chars(const std::wstring& text);

} // namespace orvane
