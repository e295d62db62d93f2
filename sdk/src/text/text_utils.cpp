#include "orvane/text_utils.h"

#include "ORVRegexImpl.h"
#include "orvane/encoding.h"
#include "text/utf8_append.h"

namespace orvane {

std::string ReplaceUCodes4(const std::string& text)
{
    // A high and a low surrogate in a row form one character; any other
    // escape stands alone.
    static const std::string pattern =
        "\\\\u([dD][89abAB][0-9a-fA-F]{2})\\\\u([dD][c-fC-F][0-9a-fA-F]{2})|\\\\u([0-9a-fA-F]{4})";
    return ReplaceRegexFormatter(text, pattern, [](const RegexResults<char>& match) {
        std::string utf8;
        if (match[1].matched) {
            const auto high = static_cast<char32_t>(text::hexValue4(&*match[1].first));
            const auto low = static_cast<char32_t>(text::hexValue4(&*match[2].first));
            text::appendUtf8(utf8, text::joinSurrogates(high, low));
        } else {
            text::appendUtf8(utf8, static_cast<char32_t>(text::hexValue4(&*match[3].first)));
        }
        return utf8;
    });
}

std::string_view firstJsonObject(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    std::size_t start = std::string_view::npos;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        // A backslash skips the next character anywhere, so an escaped quote does not end a
        // string; a trailing backslash ends the scan with no object.
        if (c == '\\') {
            if (++at == text.size())
                break;
        } else if (c == '"') {
            inString = !inString;
        } else if (!inString && c == '{') {
            // Only a brace opened at depth zero sets the start.
            if (depth++ == 0)
                start = at;
        } else if (!inString && c == '}') {
            // A stray brace makes the depth negative: no object starts at
            // that level any more.
            if (--depth == 0 && start != std::string_view::npos)
                return text.substr(start, at + 1 - start);
        }
    }
    // No complete top-level object was found, so the result is an empty view.
    return {};
}

std::string extractJson(std::string_view text)
{
    return std::string(firstJsonObject(text));
}

std::string extractJsonAfterRegex(const std::string& text, const std::string& pattern)
{
    const auto match = SearchRegexResults(text, pattern);
    // No match, or a match ending at the very end, leaves nothing to search and gives an empty
    // string; otherwise the search starts right after the match.
    if (match.empty() || match[0].second == text.end())
        return {};
    return extractJson(std::string_view(text).substr(static_cast<std::size_t>(match[0].second - text.begin())));
}

bool isAsciiPunct(wchar_t c)
{
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
        (c >= 0x7B && c <= 0x7E);
}

std::string utf8PunctuationsToFullWidth(const std::string& text)
{
    std::wstring wide = utf8_to_wstring(text);
    for (wchar_t& c : wide) {
        // ASCII punctuation maps into the full-width block by adding 0xFEE0: '!' (0x21) becomes
        // U+FF01.
        if (isAsciiPunct(c))
            c += 0xFEE0;
    }
    return wstring_to_utf8(wide);
}

std::string Trim(const std::string& text, unsigned long n)
{
    // White space of the "C" locale; bytes of 0x80 and above never count.
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    // At most 2n bytes are read, since collapsing white space may still shorten them to n; the
    // guard keeps 2 * n from overflowing, and a huge n takes the whole text.
    const size_t taken = std::min<size_t>(text.size(), n > text.max_size() / 2 ? text.size() : 2 * n);
    std::string shortened;
    shortened.reserve(taken);
    for (size_t i = 0; i < taken; ++i) {
        // Of consecutive white-space bytes only the first is kept, so "a \t b" becomes "a b".
        if (i > 0 && isSpace(text[i]) && isSpace(text[i - 1]))
            continue;
        shortened += text[i];
    }
    // Text still longer than n is cut to n and marked: n = 3 on "abcdef" gives "abc ... ".
    if (shortened.size() > n) {
        shortened.resize(n);
        shortened += " ... ";
    }
    return shortened;
}

std::string trim(const std::string& text, unsigned long n)
{
    return Trim(text, n);
}

std::vector<std::string> Split(std::string text, char separator, boost::algorithm::token_compress_mode_type compress)
{
    return Split(std::move(text), [separator](char c) { return c == separator; }, compress);
}

std::vector<std::string> SplitBySeparator(const std::string& text, const std::string& separator,
                                          boost::algorithm::token_compress_mode_type compress)
{
    std::vector<std::string> pieces;
    const auto add = [&](size_t from, size_t to) {
        // Empty pieces are kept unless compression is on: "a,,b" split at "," gives "a", "", "b"
        // uncompressed and "a", "b" compressed.
        if (to > from || compress == boost::algorithm::token_compress_off)
            pieces.push_back(text.substr(from, to - from));
    };
    size_t start = 0;
    // An empty separator would match everywhere, so the whole text then becomes one piece.
    if (!separator.empty()) {
        for (size_t p = text.find(separator); p != std::string::npos; p = text.find(separator, start)) {
            add(start, p);
            start = p + separator.size();
        }
    }
    add(start, text.size());
    return pieces;
}

} // namespace orvane
