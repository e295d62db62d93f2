/*
 * Checks the text and URL decoders against a table of input and expected output. The table covers
 * one-pass decoding, case sensitivity of names, numeric references out of range, escape sequences
 * that are incomplete, and percent-encoding of non-ASCII URL bytes. It also checks empty input for
 * every decoder, the in-place variant, and a two-mebibyte page.
 */
#include "orvane/http/http_utils.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvane::http;

namespace {

struct DecodeCase {
    std::function<std::string(const std::string&)> decode;
    // The name is printed with a failing input, since a std::function cannot name its target.
    const char* name;
    std::string input;
    std::string expected;
};

} // namespace

TEST(TextDecoding, Table)
{
    // Every decoder makes a single pass: "&amp;lt;" yields "&lt;", not "<". The numeric reference
    // in "&#55296;" is kept when it is the whole input, but dropped between other characters.
    // ReplaceHexHtmlCodes leaves "&#X41;" alone. ReplaceSlashSpecialChars needs two hex digits
    // after \x. FixUnicodeInUrl encodes each UTF-8 byte, for example é as %C3%A9, but keeps spaces
    // and existing escapes.
    const DecodeCase cases[] = {
        {HtmlStringDecode, "HtmlStringDecode", "&#x41;&#66;&amp;", "AB&"},
        {HtmlStringDecode, "HtmlStringDecode", "&amp;#65;", "&#65;"},
        {ReplaceXmlEsc, "ReplaceXmlEsc", "&AMP;", "&AMP;"},
        {ReplaceXmlEsc, "ReplaceXmlEsc", "&amp;lt;", "&lt;"},   // changed: one pass, no double decoding
        {ReplaceXmlEsc, "ReplaceXmlEsc", "&amp;quot;", "&quot;"},
        {ReplaceXmlEsc, "ReplaceXmlEsc", "&eacute;", "&eacute;"},
        {ReplaceXmlEsc, "ReplaceXmlEsc", "a&lt;b&gt;&nbsp;&copy;&OElig;&rsquo;&",
         "a<b>\u00A0\u00A9\u0152\u2019&"},
        {ReplaceHtmlCodes, "ReplaceHtmlCodes", "&#4294967361;", "A"},
        {ReplaceHtmlCodes, "ReplaceHtmlCodes", "&#55296;", "&#55296;"},
        {ReplaceHtmlCodes, "ReplaceHtmlCodes", "x&#55296;y", "xy"},
        {ReplaceHtmlCodes, "ReplaceHtmlCodes", "x&#99999999999999999999999;y", "xy"},
        {ReplaceHtmlCodes, "ReplaceHtmlCodes", "&#233;t&#128512;", "\u00E9t\U0001F600"},
        {ReplaceHexHtmlCodes, "ReplaceHexHtmlCodes", "&#X41;", "&#X41;"},
        {ReplaceHexHtmlCodes, "ReplaceHexHtmlCodes", "&#xe9;", "\u00E9"},
        {ReplaceHtmlSpecialChars, "ReplaceHtmlSpecialChars", "&QUOT;&Euro;&nbsp;&#0x41;", "\"\u20ACXA"},
        {ReplaceHtmlSpecialChars, "ReplaceHtmlSpecialChars", "&lt;&#65;&#x42;&Amp;", "<AB&"},
        {ReplaceHtmlSpecialChars, "ReplaceHtmlSpecialChars", "a&#55296;b", "ab"},
        {ReplaceSlashSpecialChars, "ReplaceSlashSpecialChars", "\\xe9", "\u00E9"},
        {ReplaceSlashSpecialChars, "ReplaceSlashSpecialChars", "\\x4g", "\\x4g"},
        {ReplaceSlashEscaping, "ReplaceSlashEscaping", "\\\\n", "\\n"},
        {ReplaceSlashEscaping, "ReplaceSlashEscaping", "\\t", "\\t"},
        {ReplaceSlashEscaping, "ReplaceSlashEscaping", "a\\/b\\\"c\\n", "a/b\"c\n"},
        {ReplaceUCodes4, "ReplaceUCodes4", "caf\\u00e9", "caf\u00E9"},
        {FixUnicodeInUrl, "FixUnicodeInUrl", "http://h/caf\u00E9/x y?q=\u6771", "http://h/caf%C3%A9/x y?q=%E6%9D%B1"},
        {FixUnicodeInUrl, "FixUnicodeInUrl", "http://h/a%20b?x=1", "http://h/a%20b?x=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.decode(c.input), c.expected) << c.name << "(" << c.input << ")";
}

TEST(TextDecoding, EmptyInputGivesEmptyOutput)
{
    // Each decoder must map empty input to empty output.
    for (const auto& decode : {HtmlStringDecode, ReplaceXmlEsc, ReplaceHtmlCodes, ReplaceHexHtmlCodes,
                               ReplaceHtmlSpecialChars, ReplaceSlashSpecialChars, ReplaceSlashEscaping,
                               ReplaceUCodes4, FixUnicodeInUrl})
        EXPECT_EQ(decode(""), "");
    std::string text = "&gt;";
    // The in-place variant decodes the string it is given.
    ReplaceHtmlSpecialCharsInPlace(text);
    EXPECT_EQ(text, ">");
}

TEST(TextDecoding, LongPageDoesNotExhaustTheStack)
{
    // The page is 1 MiB of 'a', the 5 bytes "&#65;", then 1 MiB of the byte 0xC3.
    const std::string page = std::string(1 << 20, 'a') + "&#65;" + std::string(1 << 20, '\xC3');
    const std::string decoded = ReplaceHtmlCodes(page);
    // "&#65;" shrinks from 5 bytes to 1, so the size falls by 4.
    EXPECT_EQ(decoded.size(), page.size() - 4);
    // The 'a's and the reference stay as they are (2^20 + 5 bytes), and each 0xC3 becomes "%C3", 3
    // bytes each, giving 3 × 2^20 bytes.
    EXPECT_EQ(FixUnicodeInUrl(page).size(), (1u << 20) + 5u + (3u << 20));
}
