/*
 * Tests the text helpers: decoding backslash-u escapes into UTF-8, extracting the first balanced
 * JSON object from text or from after a regex match, full-width punctuation, shortening text for
 * log lines, and splitting on characters or a separator string, with a 1 MiB page run through the
 * escape and extraction code.
 */
#include "orvane/text_utils.h"

#include "ORVRegexImpl.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

using namespace orvane;
using boost::algorithm::token_compress_off;
using boost::algorithm::token_compress_on;
using Pieces = std::vector<std::string>;

TEST(TextUtils, ReplaceUCodes4WritesValidUtf8)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(a\u00e9b)", "a\xc3\xa9" "b"},
        {R"(a\u00E9b)", "a\xc3\xa9" "b"},
        {"plain text", "plain text"},
        {R"(x\u00ey)", R"(x\u00ey)"},
        {R"(\ud83d\ude00)", "\xf0\x9f\x98\x80"},
        {R"(\uD83D\uDE00!)", "\xf0\x9f\x98\x80!"},
        {R"(\ud83d-)", "\xef\xbf\xbd-"},
        {R"(\ude00\ud83d)", "\xef\xbf\xbd\xef\xbf\xbd"},
        {R"(\u0041\u00)", R"(A\u00)"},
        {R"(a\u0000b)", std::string("a\0b", 3)},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ReplaceUCodes4(text), expected) << text;
}

TEST(TextUtils, ExtractJsonFindsTheFirstBalancedObject)
{
    // Braces inside quoted strings, escaped quotes included, do not count; a bare '}' before the
    // first '{' ends the search with nothing, while a quoted one does not; an object never closed
    // gives nothing; multi-byte UTF-8 inside the object is copied as is.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(var x = {"a":"}","b":{"c":1}};)", R"({"a":"}","b":{"c":1}})"},
        {R"(pre {"q":"say \"}\" now"} post)", R"({"q":"say \"}\" now"})"},
        {R"(say "}" then {"a":1})", R"({"a":1})"},
        {"no object here", ""},
        {R"({"never":"closed")", ""},
        {R"(} {"a":1})", ""},
        {"[1,{\"\xc3\xa9\":\"\xf0\x9f\x98\x80\"}]", "{\"\xc3\xa9\":\"\xf0\x9f\x98\x80\"}"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(extractJson(text), expected) << text;
}

TEST(TextUtils, ExtractJsonAfterRegex)
{
    const std::string page = R"(<script>window._sharedData = {"user":{"id":"1"}};</script>)";
    // The object is looked for in the text after the match.
    EXPECT_EQ(extractJsonAfterRegex(page, R"(window\._sharedData\s*=\s*)"), R"({"user":{"id":"1"}})");
    EXPECT_EQ(extractJsonAfterRegex(page, "missing"), "");
    // Both '</script>' patterns match only at the very end of the page, leaving nothing after them
    // to search.
    EXPECT_EQ(extractJsonAfterRegex(page, "</script>$"), "");
    EXPECT_EQ(extractJsonAfterRegex(page, "</script>"), "");
    // A pattern that does not compile throws rather than returning empty.
    EXPECT_THROW(extractJsonAfterRegex(page, "(unclosed"), CurrentRegexError);
}

TEST(TextUtils, WholePagesDoNotCrash)
{
    // A 1 MB page: long runs of text and escapes, the data at its end.
    std::string page = "<html><body>";
    while (page.size() < (1 << 20))
        page += R"(<div class="x">caf\u00e9 \ud83d\ude00 text </div>)";
    page += R"(<script>window.__data = {"a":"\u00e9"};</script></body></html>)";
    // The data object sits after a megabyte of text, so the search must run through all of it.
    EXPECT_EQ(extractJsonAfterRegex(page, R"(window\.__data\s*=\s*)"), R"({"a":"\u00e9"})");
    const std::string replaced = ReplaceUCodes4(page);
    // Every escape in the page, surrogate pairs included, has been replaced.
    EXPECT_EQ(replaced.find("\\u"), std::string::npos);
    EXPECT_NE(replaced.find("caf\xc3\xa9 \xf0\x9f\x98\x80"), std::string::npos);
}

TEST(TextUtils, FullWidthPunctuation)
{
    // ASCII punctuation moves up by 0xFEE0: ',' (0x2C) becomes U+FF0C, bytes EF BC 8C, and '!'
    // becomes U+FF01.
    EXPECT_EQ(utf8PunctuationsToFullWidth("a,b!"), "a\xef\xbc\x8c" "b\xef\xbc\x81");
    // Letters, digits, space and non-ASCII characters are left alone.
    EXPECT_EQ(utf8PunctuationsToFullWidth("az09 \xc3\xa9"), "az09 \xc3\xa9");
    EXPECT_TRUE(isAsciiPunct(L'~'));
    EXPECT_FALSE(isAsciiPunct(L'0'));
}

TEST(TextUtils, TrimShortensForLogLines)
{
    // Text over the limit keeps its first 100 characters and gets ' ... ' appended.
    EXPECT_EQ(Trim(std::string(300, 'x'), 100), std::string(100, 'x') + " ... ");
    EXPECT_EQ(trim("a     b", 10), "a b");
    // Whitespace runs, tabs and newlines included, collapse to one space but are not stripped from
    // the ends.
    EXPECT_EQ(Trim(" \t\n a \r\n", 10), " a ");
    // A limit of 0 gives empty text; text exactly at the limit gets no suffix.
    EXPECT_EQ(Trim("abc", 0), "");
    EXPECT_EQ(Trim("abc", 3), "abc");
}

TEST(TextUtils, SplitPieces)
{
    // Spaces around the whole input are dropped first; with compression off the empty piece
    // between ',,' stays.
    EXPECT_EQ(Split("  a,,b  ", ',', token_compress_off), (Pieces{"a", "", "b"}));
    EXPECT_EQ(Split("  a,,b  ", ',', token_compress_on), (Pieces{"a", "b"}));
    // All-space input leaves one empty piece, not none.
    EXPECT_EQ(Split("   ", ',', token_compress_on), (Pieces{""}));
    EXPECT_EQ(Split(",a b,", ',', token_compress_off), (Pieces{"", "a b", ""}));
    EXPECT_EQ(Split("a;b,c", boost::algorithm::is_any_of(";,"), token_compress_off), (Pieces{"a", "b", "c"}));

    EXPECT_EQ(SplitBySeparator("a::b::c", "::", token_compress_off), (Pieces{"a", "b", "c"}));
    // Compression drops the leading empty piece; without it '::a' gives two pieces.
    EXPECT_EQ(SplitBySeparator("::a", "::", token_compress_on), (Pieces{"a"}));
    EXPECT_EQ(SplitBySeparator("::a", "::", token_compress_off), (Pieces{"", "a"}));
    // An empty separator returns the input as one piece, its spaces kept.
    EXPECT_EQ(SplitBySeparator(" a ", "", token_compress_off), (Pieces{" a "}));
}
