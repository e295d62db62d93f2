// The conversions of the streaming readers and the ASCII-only case folding
// they compare paths and tokens with.
#include "instagram/streaming_conversions.h"
#include "orvane/jsmn/numeric_value.h"
#include "orvane/jsmn/parser.h"

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

#include <climits>

using namespace orvane;

// numericValue takes the text and a fallback. For int, the fallback 7 comes back whenever the
// whole text is not a plain, optionally signed decimal integer within range. So exponents,
// fractions, spaces at either end, hex, separators, a lone sign and values one past either limit
// all yield 7.
TEST(StreamingConversions, NumbersFlagsAndTimes)
{
    using jsmn::numericValue;
    for (const auto& [text, value] : std::vector<std::pair<std::string, int>>{
             {"12", 12}, {"+12", 12}, {"-2147483648", INT_MIN}, {"2147483647", INT_MAX}, {"-0", 0}})
        EXPECT_EQ(numericValue<int>(text, 7), value) << text;
    for (const char* text : {"1e3", "12.0", " 12", "12 ", "2147483648", "-2147483649", "null", "", "+", "-",
                             "+-1", "0x10", "1,000"})
        EXPECT_EQ(numericValue<int>(text, 7), 7) << text;

    // Without a fallback the result is optional. A minus sign on an unsigned type wraps, so "-1"
    // equals the largest literal. One past that literal, letters, and an absent input all give
    // none.
    EXPECT_EQ(numericValue<unsigned long>(std::string("-1")), ULONG_MAX);
    EXPECT_EQ(numericValue<unsigned long>(std::string("18446744073709551615")), ULONG_MAX);
    EXPECT_EQ(numericValue<unsigned long>(std::string("+42")), 42ul);
    EXPECT_FALSE(numericValue<unsigned long>(std::string("18446744073709551616")));
    EXPECT_FALSE(numericValue<unsigned long>(std::string("abc")));
    EXPECT_FALSE(numericValue<unsigned long>(boost::none));

    // boolValue accepts true and false in any letter case and the digits 1 and 0; any other word
    // gives none.
    EXPECT_EQ(jsmn::boolValue(std::string("TRUE")), true);
    EXPECT_EQ(jsmn::boolValue(std::string("1")), true);
    EXPECT_EQ(jsmn::boolValue(std::string("False")), false);
    EXPECT_EQ(jsmn::boolValue(std::string("0")), false);
    EXPECT_FALSE(jsmn::boolValue(std::string("yes")));

    // equalsTrue matches only the word itself, in any case; the digit 1 does not count.
    EXPECT_TRUE(instagram::equalsTrue("True"));
    EXPECT_FALSE(instagram::equalsTrue("1"));

    // timeValue covers the whole int64 range down to INT64_MIN; a fraction or one past INT64_MAX
    // gives none.
    EXPECT_EQ(instagram::timeValue("1600000000"), std::int64_t{1600000000});
    EXPECT_EQ(instagram::timeValue("-9223372036854775808"), std::int64_t{INT64_MIN});
    // Changed: a damaged time is no time, not 1 January 1970.
    for (const char* text : {"abc", "", "1600000000.5", "9223372036854775808", "null"})
        EXPECT_FALSE(instagram::timeValue(text)) << text;

    // decimalDouble accepts a sign, a bare leading point and an exponent. It rejects non-finite
    // words, overflow such as 1e999, a trailing space, hex floats and a decimal comma.
    EXPECT_EQ(decimalDouble("12.5"), 12.5);
    EXPECT_EQ(decimalDouble("-1e3"), -1000.0);
    EXPECT_EQ(decimalDouble("+.5"), 0.5);
    for (const char* text : {"x", "", "nan", "inf", "-inf", "1e999", "1.5 ", "0x1p3", "1,5", "+-1"})
        EXPECT_FALSE(decimalDouble(text)) << text;
}

TEST(StreamingConversions, CaseFoldingIsAsciiOnly)
{
    // Only the letters A to Z are folded against a to z. asciiIEndsWith fails when the suffix is
    // longer than the text.
    EXPECT_TRUE(asciiIEquals("ROOT.IS_PRIVATE", "root.is_private"));
    EXPECT_TRUE(asciiIEndsWith("root.Media.Edges.NODE", "media.edges.node"));
    EXPECT_FALSE(asciiIEndsWith("node", "edges.node"));
    EXPECT_TRUE(asciiIStartsWith("Root.a", "root."));
    EXPECT_FALSE(asciiIEquals("\xC3\x84", "\xC3\xA4"));   // bytes beyond ASCII compare exactly
    EXPECT_FALSE(asciiIEquals("i", "\xC4\xB0"));          // nor to the dotted capital I
}
