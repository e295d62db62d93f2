/*
 * Tests the converters between UTF-8, UTF-16, UTF-32 and wide strings: which decoders skip
 * malformed bytes and which return nothing, which encoders drop surrogates and out-of-range values
 * and which write them, surrogate pairs, empty input, code point counting, the XML character
 * filter, and conversion between UTF-8 and the environment's narrow encoding.
 */
#include "orvane/encoding.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <thread>

using namespace orvane;
using framory::test::ScopedEnv;

namespace {

std::string bytes(std::initializer_list<unsigned char> values)
{
    return std::string(values.begin(), values.end());
}

} // namespace

TEST(Encoding, LenientDecodingSkipsBadBytesStrictDecodingGivesNothing)
{
    const std::string bad = bytes({0x61, 0xFF, 0x62});
    EXPECT_EQ(utf8_to_wstring(bad), L"ab");
    EXPECT_EQ(utf8_to_utf16_2(bad), L"ab");
    EXPECT_EQ(experimental::utf8_to_wstring(bad), L"ab");
    EXPECT_EQ(utf8_to_utf32string(bad), U"ab");
    // utf8_to_utf16 is the strict one: a single bad byte empties the whole result.
    EXPECT_EQ(utf8_to_utf16(bad), L"");

    // Truncated sequence at the end, an encoded surrogate, an overlong "/".
    EXPECT_EQ(utf8_to_wstring(bytes({0x61, 0xE2, 0x82})), L"a");
    // 0xED 0xA0 0x80 decodes to 0xD800, a surrogate, so all three bytes are dropped as one unit.
    EXPECT_EQ(utf8_to_wstring(bytes({0x61, 0xED, 0xA0, 0x80, 0x62})), L"ab");
    // 0xC0 0xAF is an overlong two-byte form and is dropped.
    EXPECT_EQ(utf8_to_wstring(bytes({0xC0, 0xAF, 0x62})), L"b");
    EXPECT_EQ(utf8_to_utf16(bytes({0x61, 0xE2, 0x82})), L"");
    EXPECT_EQ(utf8_to_utf16(bytes({0x80})), L"");
}

TEST(Encoding, WellFormedTextRoundTripsThroughEveryForm)
{
    const std::string text = "Fr\xC3\xA9" "d \xE2\x82\xAC \xF0\x9F\x98\x80";   // "Fréd € 😀"
    // The test expects one wchar_t per code point, 0x1F600 included, so wide strings here hold
    // full code point values.
    const std::wstring wide = {L'F', L'r', 0xE9, L'd', L' ', 0x20AC, L' ', 0x1F600};
    EXPECT_EQ(utf8_to_wstring(text), wide);
    EXPECT_EQ(utf8_to_utf16(text), wide);
    EXPECT_EQ(wstring_to_utf8(wide), text);
    EXPECT_EQ(utf16_to_utf8(wide), text);
    EXPECT_EQ(utf16_to_utf8_2(wide), text);
    EXPECT_EQ(experimental::wstring_to_utf8(wide), text);
    EXPECT_EQ(utf32string_to_utf8(utf8_to_utf32string(text)), text);
    EXPECT_EQ(utf32string_to_wstring(wstring_to_utf32string(wide)), wide);
    EXPECT_EQ(experimental::utf16_to_utf8(experimental::utf8_to_utf16(text)), text);
}

TEST(Encoding, EncodeValidDropsWhatEncodeAllWrites)
{
    const std::wstring surrogate(1, static_cast<wchar_t>(0xD800));
    const std::wstring beyond(1, static_cast<wchar_t>(0x110000));
    EXPECT_EQ(wstring_to_utf8(surrogate), "");
    EXPECT_EQ(utf32string_to_utf8(std::u32string(1, 0xD800)), "");
    // utf16_to_utf8 writes the surrogate anyway: 0xD800 is 1101 100000 000000, giving 0xED 0xA0
    // 0x80.
    EXPECT_EQ(utf16_to_utf8(surrogate), bytes({0xED, 0xA0, 0x80}));
    EXPECT_EQ(wstring_to_utf8(beyond), "");
    // 0x110000 is past the Unicode range but still encoded: bits 100 010000 000000 000000 give
    // 0xF4 0x90 0x80 0x80.
    EXPECT_EQ(utf16_to_utf8(beyond), bytes({0xF4, 0x90, 0x80, 0x80}));
    // Dropping is per character; the valid neighbours survive.
    EXPECT_EQ(wstring_to_utf8(L"a" + surrogate + L"b"), "ab");
}

TEST(Encoding, Utf16SurrogatePairs)
{
    // 0x1F600 minus 0x10000 is 0xF600; its top ten bits, 0x3D, go into 0xD800 and its low ten
    // bits, 0x200, into 0xDC00.
    EXPECT_EQ(experimental::utf8_to_utf16("\xF0\x9F\x98\x80"), (std::u16string{0xD83D, 0xDE00}));
    EXPECT_EQ(experimental::utf16_to_utf8(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
    // A lone high surrogate at the end gives nothing; a lone low surrogate is dropped on its own.
    EXPECT_EQ(experimental::utf16_to_utf8(std::u16string{0xD83D}), "");
    EXPECT_EQ(experimental::utf16_to_utf8(std::u16string{u'a', 0xDE00, u'b'}), "ab");
    // A high surrogate takes the unit after it down with it.
    EXPECT_EQ(experimental::utf16_to_utf8(std::u16string{0xD83D, u'x', u'y'}), "y");
}

TEST(Encoding, EmptyInGivesEmptyOut)
{
    EXPECT_EQ(utf8_to_wstring(""), L"");
    EXPECT_EQ(utf8_to_utf16(""), L"");
    EXPECT_EQ(wstring_to_utf8(L""), "");
    EXPECT_EQ(utf16_to_utf8(L""), "");
    EXPECT_EQ(utf8_to_utf32string(""), U"");
    EXPECT_EQ(utf32string_to_utf8(U""), "");
    EXPECT_EQ(experimental::utf8_to_utf16(""), u"");
    EXPECT_EQ(experimental::utf16_to_utf8(u""), "");
    EXPECT_EQ(ansi_to_utf8(""), "");
    EXPECT_EQ(utf8_to_ansi(""), "");
    EXPECT_EQ(count_utf8_code_points(""), 0u);
    EXPECT_EQ(correct_xml_chars(L""), L"");
}

TEST(Encoding, CountsCodePoints)
{
    // 'é' is two bytes but one code point, so six bytes count as five.
    EXPECT_EQ(count_utf8_code_points("caf\xC3\xA9s"), 5u);
    // One four-byte emoji plus '!' make two.
    EXPECT_EQ(count_utf8_code_points("\xF0\x9F\x98\x80!"), 2u);
}

TEST(Encoding, XmlCharacterFilter)
{
    const std::wstring input = {L'a', 0x09, 0x0A, 0x0D, 0x0C, 0x00, 0x7F, 0x9F, 0xA0, 0xD800,
                                0xFDD0, 0xFDEF, 0xFFFD, 0xFFFE, 0x1F600, L'z'};
    const std::wstring kept = {L'a', 0x09, 0x0A, 0x0D, 0xA0, 0xFDEF, 0xFFFD, L'z'};
    // Tab, LF and CR are the only controls below 0x20 that stay; NUL, form feed, 0x7F, 0x9F, a
    // lone surrogate, 0xFDD0 and 0xFFFE are removed.
    EXPECT_EQ(correct_xml_chars(input), kept);
}

TEST(Encoding, AnsiConversionUsesTheEnvironmentAndLeavesTheProcessLocale)
{
    const std::string text = "gr\xC3\xBC\xC3\x9F";   // "grüß"
    EXPECT_EQ(utf8_to_ansi(text), text);

    // ScopedEnv sets LC_ALL for this scope; the conversions below read it from the environment,
    // also on another thread.
    ScopedEnv lcAll("LC_ALL", "C.UTF-8");
    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::string fromThread;
    std::thread([&] { fromThread = ansi_to_utf8(text); }).join();
    EXPECT_EQ(fromThread, text);
    EXPECT_EQ(ansi_to_utf8(text), text);
    // The process-wide locale is the same after the conversions, so they did not leave it
    // switched.
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);

    // Not valid in the environment's encoding.
    EXPECT_EQ(ansi_to_utf8(bytes({0x61, 0xFF})), "");
}

TEST(Encoding, AnsiConversionInAnAsciiEnvironmentRejectsHighBytes)
{
    ScopedEnv lcAll("LC_ALL", "C");
    EXPECT_EQ(ansi_to_utf8("plain"), "plain");
    // The bytes of 'ü' are above 0x7F, which the test expects the C locale to reject, emptying the
    // whole result.
    EXPECT_EQ(ansi_to_utf8("gr\xC3\xBC"), "");
}
