#pragma once
// The SDK's regular expressions: one family of templates over Boost.Regex
// (ECMAScript syntax) for narrow UTF-8 text and wide text (one code point per
// wchar_t). Boost's matcher keeps its state on the heap, so a whole web page
// cannot overflow the stack as std::regex does.
//
// Each operation comes in two forms: the Unsafe one lets every exception
// through; the guarded one logs a failure as a warning to the application log
// and turns a boost::regex_error into CurrentRegexError, which names the
// pattern: "Regex '(', Unmatched marking parenthesis ...".
//
// ECMAScript meaning is kept on Boost: "^" and "$" match only at the ends of
// the text and "." matches no line break.

#include "orvane/encoding.h"

#include <boost/optional.hpp>
#include <boost/regex.hpp>

#include <string>
#include <utility>
#include <vector>

namespace orvane {

namespace regex_detail {

std::string FormRegexErrorMessage(const std::string& pattern, const std::string& reason);

inline std::string patternText(const std::string& pattern) { return pattern; }
inline std::string patternText(const char* pattern) { return pattern; }
inline std::string patternText(const std::wstring& pattern) { return wstring_to_utf8(pattern); }
inline std::string patternText(const wchar_t* pattern) { return wstring_to_utf8(pattern); }

// Log the failure of `pattern`, then throw CurrentRegexError (for a regex
// error) or rethrow the exception being handled. Called from a catch block.
[[noreturn]] void HandleCurrentRegexError(const boost::regex_error& error, const std::string& pattern);
[[noreturn]] void HandleOtherRegexError(const std::string& pattern);

inline boost::regex_constants::syntax_option_type ecmaSyntax(boost::regex_constants::syntax_option_type flags)
{
    return flags | boost::regex_constants::no_mod_m;
}

inline boost::regex_constants::match_flag_type ecmaMatch(boost::regex_constants::match_flag_type flags)
{
    return flags | boost::regex_constants::match_not_dot_newline;
}

template <typename char_t, typename string_t>
boost::basic_regex<char_t> compile(const string_t& pattern, boost::regex_constants::syntax_option_type flags)
{
    return boost::basic_regex<char_t>(pattern, ecmaSyntax(flags));
}

} // namespace regex_detail

// A boost::regex_error that names its pattern; code() is the library's code.
class CurrentRegexError : public boost::regex_error {
public:
    template <typename string_t>
    CurrentRegexError(const boost::regex_error& error, const string_t& pattern)
        : boost::regex_error(error),
          message_(regex_detail::FormRegexErrorMessage(regex_detail::patternText(pattern), error.what()))
    {
    }

    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

template <typename char_t>
using RegexResults = boost::match_results<typename std::basic_string<char_t>::const_iterator>;

using match_flag_type = boost::regex_constants::match_flag_type;
using syntax_option_type = boost::regex_constants::syntax_option_type;
constexpr match_flag_type match_default = boost::regex_constants::match_default;
constexpr syntax_option_type ECMAScript = boost::regex_constants::ECMAScript;

// Runs `work` as a guarded operation on `pattern`.
template <typename string_t, typename Work>
auto RegexFunctionCall(const string_t& pattern, Work&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const boost::regex_error& error) {
        regex_detail::HandleCurrentRegexError(error, regex_detail::patternText(pattern));
    } catch (...) {
        regex_detail::HandleOtherRegexError(regex_detail::patternText(pattern));
    }
}

// The first match in `text`, or empty results (size() 0). The results point
// into `text`, which must outlive them.
template <typename char_t, typename string_t>
RegexResults<char_t> SearchRegexResultsUnsafe(const std::basic_string<char_t>& text, const string_t& pattern,
                                              match_flag_type matchFlags = match_default,
                                              syntax_option_type syntaxFlags = ECMAScript)
{
    const auto regex = regex_detail::compile<char_t>(pattern, syntaxFlags);
    RegexResults<char_t> results;
    if (!boost::regex_search(text.begin(), text.end(), results, regex, regex_detail::ecmaMatch(matchFlags)))
        return RegexResults<char_t>();
    return results;
}

template <typename char_t, typename string_t>
RegexResults<char_t> SearchRegexResults(const std::basic_string<char_t>& text, const string_t& pattern,
                                        match_flag_type matchFlags = match_default,
                                        syntax_option_type syntaxFlags = ECMAScript)
{
    return RegexFunctionCall(pattern, [&] { return SearchRegexResultsUnsafe(text, pattern, matchFlags, syntaxFlags); });
}

// Sub-match `group` of the first match when it took part; none otherwise.
template <typename char_t, typename string_t>
boost::optional<std::basic_string<char_t>> SearchRegexOpt(const std::basic_string<char_t>& text,
                                                          const string_t& pattern, int group,
                                                          match_flag_type matchFlags = match_default,
                                                          syntax_option_type syntaxFlags = ECMAScript)
{
    const auto results = SearchRegexResults(text, pattern, matchFlags, syntaxFlags);
    if (group < 0 || group >= static_cast<int>(results.size()) || !results[group].matched)
        return boost::none;
    return results[group].str();
}

// Results when the whole range [first, last) matches; empty results otherwise.
template <typename string_t>
RegexResults<char> MatchRegexResults(std::string::const_iterator first, std::string::const_iterator last,
                                     const string_t& pattern)
{
    return RegexFunctionCall(pattern, [&] {
        const auto regex = regex_detail::compile<char>(pattern, ECMAScript);
        RegexResults<char> results;
        if (!boost::regex_match(first, last, results, regex, regex_detail::ecmaMatch(match_default)))
            return RegexResults<char>();
        return results;
    });
}

// Capture groups 1..n of one match; "" for a group that took no part.
template <typename char_t>
std::vector<std::basic_string<char_t>> RegexMatchResultToGroupResult(const RegexResults<char_t>& match)
{
    std::vector<std::basic_string<char_t>> groups;
    for (size_t i = 1; i < match.size(); ++i)
        groups.push_back(match[static_cast<int>(i)].matched ? match[static_cast<int>(i)].str()
                                                            : std::basic_string<char_t>());
    return groups;
}

// The capture groups of every successive match.
template <typename char_t, typename string_t>
std::vector<std::vector<std::basic_string<char_t>>> SearchRegexGroupsUnsafe(const std::basic_string<char_t>& text,
                                                                           const string_t& pattern)
{
    const auto regex = regex_detail::compile<char_t>(pattern, ECMAScript);
    std::vector<std::vector<std::basic_string<char_t>>> matches;
    using Iterator = boost::regex_iterator<typename std::basic_string<char_t>::const_iterator>;
    for (Iterator it(text.begin(), text.end(), regex, regex_detail::ecmaMatch(match_default)), end; it != end; ++it)
        matches.push_back(RegexMatchResultToGroupResult<char_t>(*it));
    return matches;
}

template <typename char_t, typename string_t>
std::vector<std::vector<std::basic_string<char_t>>> SearchRegexGroups(const std::basic_string<char_t>& text,
                                                                     const string_t& pattern)
{
    return RegexFunctionCall(pattern, [&] { return SearchRegexGroupsUnsafe(text, pattern); });
}

// Group 1 of every match, in order; "" per match for a pattern without groups.
template <typename string_t>
std::vector<std::wstring> SearchRegexGroupsFirst(const std::wstring& text, const string_t& pattern)
{
    std::vector<std::wstring> firsts;
    for (auto& groups : SearchRegexGroups(text, pattern))
        firsts.push_back(groups.empty() ? std::wstring() : std::move(groups.front()));
    return firsts;
}

// Replaces every match by `format` ($&, $1…, $`, $', $$).
template <typename char_t, typename string_t, typename format_t>
std::basic_string<char_t> ReplaceRegexUnsafe(const std::basic_string<char_t>& text, const string_t& pattern,
                                             const format_t& format, match_flag_type matchFlags = match_default,
                                             syntax_option_type syntaxFlags = ECMAScript)
{
    const auto regex = regex_detail::compile<char_t>(pattern, syntaxFlags);
    return boost::regex_replace(text, regex, format, regex_detail::ecmaMatch(matchFlags));
}

// Guarded; a replacement that leaves nothing gives back the input text.
template <typename char_t, typename string_t, typename format_t>
std::basic_string<char_t> ReplaceRegex(const std::basic_string<char_t>& text, const string_t& pattern,
                                       const format_t& format, match_flag_type matchFlags = match_default,
                                       syntax_option_type syntaxFlags = ECMAScript)
{
    auto replaced = RegexFunctionCall(
        pattern, [&] { return ReplaceRegexUnsafe(text, pattern, format, matchFlags, syntaxFlags); });
    return replaced.empty() ? text : replaced;
}

// Replaces every match by what `formatter(match)` returns; without a match
// the formatter is not called.
template <typename char_t, typename string_t, typename formatter_t>
std::basic_string<char_t> ReplaceRegexFormatterUnsafe(const std::basic_string<char_t>& text, const string_t& pattern,
                                                      formatter_t&& formatter,
                                                      match_flag_type matchFlags = match_default,
                                                      syntax_option_type syntaxFlags = ECMAScript)
{
    const auto regex = regex_detail::compile<char_t>(pattern, syntaxFlags);
    using Iterator = boost::regex_iterator<typename std::basic_string<char_t>::const_iterator>;
    std::basic_string<char_t> result;
    auto copied = text.begin();
    for (Iterator it(text.begin(), text.end(), regex, regex_detail::ecmaMatch(matchFlags)), end; it != end; ++it) {
        const auto& match = *it;
        result.append(copied, match[0].first);
        result += formatter(match);
        copied = match[0].second;
    }
    result.append(copied, text.end());
    return result;
}

template <typename char_t, typename string_t, typename formatter_t>
std::basic_string<char_t> ReplaceRegexFormatter(const std::basic_string<char_t>& text, const string_t& pattern,
                                                formatter_t&& formatter, match_flag_type matchFlags = match_default,
                                                syntax_option_type syntaxFlags = ECMAScript)
{
    auto replaced = RegexFunctionCall(
        pattern, [&] { return ReplaceRegexFormatterUnsafe(text, pattern, formatter, matchFlags, syntaxFlags); });
    return replaced.empty() ? text : replaced;
}

} // namespace orvane
