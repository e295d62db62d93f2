// Decoders for text taken from web pages and script data: HTML and XML
// character references, backslash escapes, raw non-ASCII bytes in URLs.

#include "orvane/http/http_utils.h"

#include "orvane/encoding.h"
#include "orvane/text_utils.h"
#include "ORVRegexImpl.h"

#include <boost/algorithm/string/case_conv.hpp>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orvane::http {

namespace {

using Match = RegexResults<char>;

// Each pattern in this file is compiled once, into a function-local static, with ECMAScript
// syntax, so only the first call of each decoder pays for compiling it.
boost::regex compiled(const char* pattern)
{
    return boost::regex(pattern, regex_detail::ecmaSyntax(ECMAScript));
}

// Every match replaced by rule(match). A rule that throws replaces its match
// by nothing. A result that comes out empty gives the input back.
template <typename Rule>
std::string replaceMatches(const std::string& text, const char* pattern, const boost::regex& regex, Rule rule)
{
    std::string replaced = RegexFunctionCall(pattern, [&] {
        std::string out;
        // `copied` marks the start of input not yet appended. Each match appends the gap up to its
        // start, then the rule's text, and moves past the match.
        auto copied = text.begin();
        using Iterator = boost::regex_iterator<std::string::const_iterator>;
        for (Iterator it(text.begin(), text.end(), regex, regex_detail::ecmaMatch(match_default)), end; it != end;
             ++it) {
            const Match& match = *it;
            out.append(copied, match[0].first);
            try {
                out += rule(match);
            } catch (const std::exception&) {
                // A reference that does not convert drops out.
            }
            copied = match[0].second;
        }
        out.append(copied, text.end());
        return out;
    });
    // A text made of nothing but one reference whose rule throws comes back as it was. The same
    // reference with other text beside it is removed.
    return replaced.empty() ? text : replaced;
}

// UTF-8 of one code point; nothing for a surrogate or a value past U+10FFFF.
std::string codePoint(std::uint32_t value)
{
    return utf32string_to_utf8(std::u32string(1, static_cast<char32_t>(value)));
}

// The stream reads the digits with the given base manipulator. A value too large for unsigned int
// fails the extraction, and the throw makes replaceMatches drop the reference.
unsigned int readUnsigned(const std::string& digits, std::ios_base& (*base)(std::ios_base&))
{
    std::istringstream in(digits);
    unsigned int value = 0;
    if (!(in >> base >> value))
        throw std::out_of_range("reference out of range");
    return value;
}

// One row of the names table: the reference as written, with ampersand and semicolon, and the code
// point it decodes to.
struct NamedReference {
    const char* reference;
    std::uint32_t code;
};

// HTML 4 names: four of the XML references, Latin-1 U+00A0..U+00BF, a few
// letters and the single quotation marks.
const std::vector<std::pair<std::string, std::string>>& ampersandCodesAndSymbols()
{
    // Built on first use. Each code point is turned into UTF-8 once here, so ReplaceXmlEsc only
    // copies strings.
    static const std::vector<std::pair<std::string, std::string>> table = [] {
        static const NamedReference names[] = {
            {"&quot;", 0x22},    {"&amp;", 0x26},    {"&lt;", 0x3C},     {"&gt;", 0x3E},      {"&nbsp;", 0xA0},
            {"&iexcl;", 0xA1},   {"&cent;", 0xA2},   {"&pound;", 0xA3},  {"&curren;", 0xA4},  {"&yen;", 0xA5},
            {"&brvbar;", 0xA6},  {"&sect;", 0xA7},   {"&uml;", 0xA8},    {"&copy;", 0xA9},    {"&ordf;", 0xAA},
            {"&laquo;", 0xAB},   {"&not;", 0xAC},    {"&shy;", 0xAD},    {"&reg;", 0xAE},     {"&macr;", 0xAF},
            {"&deg;", 0xB0},     {"&plusmn;", 0xB1}, {"&sup2;", 0xB2},   {"&sup3;", 0xB3},    {"&acute;", 0xB4},
            {"&micro;", 0xB5},   {"&para;", 0xB6},   {"&middot;", 0xB7}, {"&cedil;", 0xB8},   {"&sup1;", 0xB9},
            {"&ordm;", 0xBA},    {"&raquo;", 0xBB},  {"&frac14;", 0xBC}, {"&frac12;", 0xBD},  {"&frac34;", 0xBE},
            {"&iquest;", 0xBF},  {"&times;", 0xD7},  {"&divide;", 0xF7}, {"&ETH;", 0xD0},     {"&eth;", 0xF0},
            {"&THORN;", 0xDE},   {"&thorn;", 0xFE},  {"&AElig;", 0xC6},  {"&aelig;", 0xE6},   {"&OElig;", 0x152},
            {"&oelig;", 0x153},  {"&Aring;", 0xC5},  {"&Oslash;", 0xD8}, {"&Ccedil;", 0xC7},  {"&ccedil;", 0xE7},
            {"&szlig;", 0xDF},   {"&Ntilde;", 0xD1}, {"&ntilde;", 0xF1}, {"&lsquo;", 0x2018}, {"&rsquo;", 0x2019},
        };
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const auto& name : names)
            pairs.emplace_back(name.reference, codePoint(name.code));
        return pairs;
    }();
    return table;
}

} // namespace

std::string ReplaceXmlEsc(const std::string& text)
{
    // One pass: what a reference decodes to is never decoded again, so
    // "&amp;lt;" is the text "&lt;", not "<".
    const auto& table = ampersandCodesAndSymbols();
    // Every name in the table is longer than its UTF-8 result ("&lt;" is 4 bytes for 1, "&lsquo;"
    // is 7 for 3), so the output never outgrows this reservation.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            // A linear, case-sensitive scan: "&ETH;" and "&eth;" are separate rows and "&AMP;"
            // matches nothing. compare stops at the end of the text, so a reference cut off there
            // does not match.
            const auto found = std::find_if(table.begin(), table.end(),
                                            [&](const auto& entry) { return text.compare(i, entry.first.size(), entry.first) == 0; });
            if (found != table.end()) {
                out += found->second;
                i += found->first.size();
                continue;
            }
        }
        // An ampersand that starts no known name, as in "&foo;", is copied as it is.
        out += text[i++];
    }
    return out;
}

std::string ReplaceHtmlCodes(const std::string& text)
{
    // Decimal only. Digits too large for unsigned long make stoul throw, and the reference is
    // dropped.
    static const char pattern[] = "&#([\\d]+);";
    static const boost::regex regex = compiled(pattern);
    return replaceMatches(text, pattern, regex, [](const Match& match) {
        return codePoint(static_cast<std::uint32_t>(std::stoul(match[1].str(), nullptr, 10)));
    });
}

std::string ReplaceHexHtmlCodes(const std::string& text)
{
    // Only a lowercase "x" is matched, so "&#X41;" stays as written.
    static const char pattern[] = "&#x([0-9a-fA-F]+);";
    static const boost::regex regex = compiled(pattern);
    return replaceMatches(text, pattern, regex, [](const Match& match) {
        return codePoint(static_cast<std::uint32_t>(std::stoul(match[1].str(), nullptr, 16)));
    });
}

std::string HtmlStringDecode(const std::string& text)
{
    // Hex, then decimal, then named. A numeric pass can produce a name that the last pass then
    // decodes: "&#38;lt;" becomes "&lt;" and then "<".
    return ReplaceXmlEsc(ReplaceHtmlCodes(ReplaceHexHtmlCodes(text)));
}

std::string ReplaceHtmlSpecialChars(const std::string& text)
{
    // Group 1 is decimal. Group 2 is hex and also accepts "&#0x41;". Group 3 is any run of
    // letters.
    static const char pattern[] = "&(?:#([0-9]+)|(?:#0{0,1}x([0-9abcdefABCDEF]+))|([a-zA-Z]+));";
    static const boost::regex regex = compiled(pattern);
    return replaceMatches(text, pattern, regex, [](const Match& match) {
        // 'X' is what a name outside the five below decodes to, e.g. "&copy;". Names are lowered
        // first, so "&AMP;" gives "&".
        std::uint32_t value = 'X';
        if (match[1].matched) {
            value = readUnsigned(match[1].str(), std::dec);
        } else if (match[2].matched) {
            value = readUnsigned(match[2].str(), std::hex);
        } else {
            const std::string name = boost::algorithm::to_lower_copy(match[3].str());
            if (name == "quot")
                value = 0x22;
            else if (name == "amp")
                value = 0x26;
            else if (name == "lt")
                value = 0x3C;
            else if (name == "gt")
                value = 0x3E;
            else if (name == "euro")
                value = 0x20AC;
        }
        return codePoint(value);
    });
}

void ReplaceHtmlSpecialCharsInPlace(std::string& text)
{
    text = ReplaceHtmlSpecialChars(text);
}

std::string ReplaceSlashSpecialChars(const std::string& text)
{
    // Exactly two hex digits after a backslash and "x". The value is taken as a code point, so
    // \xE9 gives the two UTF-8 bytes of U+00E9, not one raw byte.
    static const char pattern[] = "\\\\x([0-9a-fA-F]{2})";
    static const boost::regex regex = compiled(pattern);
    return replaceMatches(text, pattern, regex,
                          [](const Match& match) { return codePoint(readUnsigned(match[1].str(), std::hex)); });
}

std::string ReplaceSlashEscaping(const std::string& text)
{
    // Only four escapes are decoded; others such as \t stay as written. Matches do not overlap, so
    // backslash, backslash, n gives a backslash and a plain n, not a newline.
    static const char pattern[] = "\\\\(?:(\\\\)|(/)|(\")|(n))";
    static const boost::regex regex = compiled(pattern);
    return replaceMatches(text, pattern, regex, [](const Match& match) -> std::string {
        if (match[1].matched)
            return "\\";
        if (match[2].matched)
            return "/";
        if (match[3].matched)
            return "\"";
        // The alternative left is "n".
        return "\n";
    });
}

std::string ReplaceUCodes4(const std::string& text)
{
    return orvane::ReplaceUCodes4(text);
}

std::string FixUnicodeInUrl(const std::string& url)
{
    // Each run of bytes from 0x80 up goes to UrlEncode whole. ASCII, spaces included, is kept.
    static const char pattern[] = "[^\\x00-\\x7F]+";
    static const boost::regex regex = compiled(pattern);
    return replaceMatches(url, pattern, regex, [](const Match& match) { return UrlEncode(match[0].str()); });
}

} // namespace orvane::http
