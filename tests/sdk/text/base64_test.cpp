/*
 * Tests the Base64 encoder and decoder against fixed vectors and a round trip of all 256 byte
 * values, checks that decoding ends at the first character outside the alphabet, and checks that
 * classic_utf8 returns one locale object, shared across threads, whose wide conversion decodes
 * UTF-8.
 */
#include "orvane/base64.h"
#include "orvane/locale.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvane;

namespace {

std::string encode(const std::string& bytes)
{
    // The encoder takes unsigned bytes and an unsigned int length, so the string's chars are
    // reinterpreted and its size narrowed.
    return utils::base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<unsigned int>(bytes.size()));
}

} // namespace

TEST(Base64, Rfc4648Vectors)
{
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="},
    };
    // Padding follows the input length modulo 3: one leftover byte gives two characters and '==',
    // two leftover bytes give three and '='.
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(encode(bytes), text) << bytes;
        EXPECT_EQ(utils::base64_decode(text), bytes) << text;
    }
}

TEST(Base64, EveryByteValueRoundTrips)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    const std::string text = encode(all);
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(utils::base64_decode(text), all);
    // The last two alphabet characters: 0xFB 0xFF splits into 6-bit groups 111110, 111111,
    // 1111(00), that is 62, 63 and 60, giving '+', '/', '8' and one '='.
    EXPECT_EQ(encode("\xFB\xFF"), "+/8=");
}

TEST(Base64, DecodingStopsAtTheFirstCharacterOutsideTheAlphabet)
{
    struct Case {
        std::string text;
        std::string bytes;
    };
    // A lone 'Y' carries only 6 bits, too few for a byte, and a trailing 'Z' is dropped the same
    // way; 'YW' carries 12 bits, enough for the 'a' before the '-'.
    const Case cases[] = {
        {"YWJj\nZGVm", "abc"},
        {"YWI=ZGVm", "ab"},
        {"Y", ""},
        {"YWJjZ", "abc"},
        {"YW-J", "a"},
        // Latin-1 letters that a locale's isalnum may accept.
        {"YWJj\xE9ZGVm", "abc"},
        {std::string("YWJj\0ZGVm", 9), "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utils::base64_decode(c.text), c.bytes) << c.text;
}

TEST(ClassicUtf8, OneSharedUtf8Locale)
{
    const std::locale* fromThread = nullptr;
    // Taken on another thread and on this one; equal addresses show the same object is returned on
    // both.
    std::thread([&] { fromThread = &classic_utf8(); }).join();
    EXPECT_EQ(&classic_utf8(), fromThread);
    // Its narrow/wide conversion is UTF-8.
    const auto& facet = std::use_facet<std::codecvt<wchar_t, char, std::mbstate_t>>(classic_utf8());
    std::mbstate_t state{};
    const char from[] = "\xC3\xA9";
    const char* next = nullptr;
    wchar_t to[2];
    wchar_t* toNext = nullptr;
    // 0xC3 0xA9 is 110-00011 10-101001; the payload bits 00011 101001 give 0xE9, one wide
    // character.
    ASSERT_EQ(facet.in(state, from, from + 2, next, to, to + 2, toNext), std::codecvt_base::ok);
    EXPECT_EQ(toNext - to, 1);
    EXPECT_EQ(to[0], 0xE9);
}
