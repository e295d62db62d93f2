#pragma once
// Small text operations on UTF-8 std::string: \u escapes to UTF-8, cutting
// the first balanced JSON object out of a page, full-width punctuation,
// shortening for log lines, splitting.

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Every \uXXXX replaced by the UTF-8 of its value; a pair of escaped
// surrogates becomes one character and a lone surrogate U+FFFD, so the
// result is valid UTF-8 where the input was. Regex failures are logged and
// thrown as CurrentRegexError.
std::string ReplaceUCodes4(const std::string& text);

// The first balanced {...} in the text, braces inside strings not counted;
// "" when there is none. Every delimiter is ASCII and no byte of a longer
// UTF-8 character is one, so the bytes are scanned as they stand: a 60 MB
// page costs one pass and no copy but the object's.
std::string extractJson(std::string_view text);
// The same object as a view into `text` (empty when there is none).
std::string_view firstJsonObject(std::string_view text);
// The first balanced object after the first match of `pattern`
// (ECMAScript, over the bytes); "" without a match, or when nothing
// follows it.
std::string extractJsonAfterRegex(const std::string& text, const std::string& pattern);

// ASCII punctuation replaced by its full-width form: "a,b!" -> "a，b！".
std::string utf8PunctuationsToFullWidth(const std::string& text);
bool isAsciiPunct(wchar_t c);

// At most the first 2·n bytes, runs of white space collapsed to their first
// byte, then cut to n bytes followed by " ... " when still longer. Lengths
// are bytes: a cut may split a UTF-8 sequence.
std::string Trim(const std::string& text, unsigned long n);
std::string trim(const std::string& text, unsigned long n);

// The text without white space at its ends, split where `isSeparator`
// holds; token_compress_on counts adjacent separators as one.
template <typename Predicate>
std::vector<std::string> Split(std::string text, Predicate isSeparator,
                               boost::algorithm::token_compress_mode_type compress)
{
    boost::algorithm::trim_if(text, boost::algorithm::is_space());
    std::vector<std::string> pieces;
    boost::algorithm::split(pieces, text, isSeparator, compress);
    return pieces;
}

std::vector<std::string> Split(std::string text, char separator, boost::algorithm::token_compress_mode_type compress);

// The pieces between occurrences of `separator` (the text is not trimmed);
// token_compress_on leaves empty pieces out. An empty separator gives the
// whole text as one piece.
std::vector<std::string> SplitBySeparator(const std::string& text, const std::string& separator,
                                          boost::algorithm::token_compress_mode_type compress);

} // namespace orvane
