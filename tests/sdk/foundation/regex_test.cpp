/*
 * Checks the regex helpers built on Boost.Regex. Search returns optional groups or every match,
 * Match needs the whole range, and Replace gives back the input when the result would be empty.
 * Bad patterns become a CurrentRegexError that names the pattern and are logged as a warning. The
 * Unsafe variants skip both the fallback and the wrapping. AppLogCapture collects log records so
 * the tests can count the warnings.
 */
#include "ORVRegexImpl.h"

#include "support/log_capture.h"

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

using namespace orvane;
using framory::test::AppLogCapture;

TEST(Regex, SearchOptGivesOnlyGroupsThatTookPart)
{
    const std::string text = "id=42;";
    // The group index picks the capture; 0 is the whole match.
    EXPECT_EQ(SearchRegexOpt(text, "id=(\\d+)", 1), std::string("42"));
    EXPECT_EQ(SearchRegexOpt(text, std::string("id=\\d+"), 0), std::string("id=42"));
    EXPECT_EQ(SearchRegexOpt(text, "name=(\\w+)", 1), boost::none);    // no match
    EXPECT_EQ(SearchRegexOpt(text, "id=\\d+", 1), boost::none);        // no such group
    EXPECT_EQ(SearchRegexOpt(text, "id=(x)?\\d", 1), boost::none);     // group took no part
    EXPECT_EQ(SearchRegexOpt(text, "id=()\\d", 1), std::string());     // group matched ""
    EXPECT_EQ(SearchRegexOpt(text, "id", -1), boost::none);
    EXPECT_EQ(SearchRegexResults(text, "zzz").size(), 0u);
}

TEST(Regex, KeepsEcmaScriptAnchorsAndDot)
{
    const std::string text = "first\nsecond";
    // ^ and $ match only at the text's ends, not at the line break, and . does not cross the
    // newline.
    EXPECT_EQ(SearchRegexResults(text, "^second").size(), 0u);
    EXPECT_EQ(SearchRegexResults(text, "first$").size(), 0u);
    EXPECT_EQ(SearchRegexOpt(text, "(t.s)", 1), boost::none);
    EXPECT_EQ(SearchRegexOpt(text, "^(\\w+)", 1), std::string("first"));
}

TEST(Regex, MatchNeedsTheWholeRange)
{
    const std::string text = "ffmpeg/video/crf[int]";
    // Four results: the whole match plus three groups. A pattern covering only a prefix gives no
    // results at all.
    EXPECT_EQ(MatchRegexResults(text.begin(), text.end(), "ffmpeg/(\\w+)/(\\w+)\\[(\\w+)\\]").size(), 4u);
    EXPECT_EQ(MatchRegexResults(text.begin(), text.end(), std::string("ffmpeg/\\w+")).size(), 0u);
}

TEST(Regex, GroupsOfEveryMatch)
{
    const std::string cookies = "a=1; b=; c=3";
    using Groups = std::vector<std::vector<std::string>>;
    // Each match gives its groups without group 0; b's optional digit took no part and comes back
    // as "". A pattern without groups gives an empty list per match.
    EXPECT_EQ(SearchRegexGroups(cookies, "(\\w)=(\\d)?"), (Groups{{"a", "1"}, {"b", ""}, {"c", "3"}}));
    EXPECT_EQ(SearchRegexGroups(cookies, "\\w="), (Groups{{}, {}, {}}));
    EXPECT_EQ(SearchRegexGroups(cookies, "x(y)"), Groups{});

    const std::wstring caption = L"Sunset #m\u00f6we at #beach";
    // Only group 1 of each match is returned, and "" for a match with no group.
    EXPECT_EQ(SearchRegexGroupsFirst(caption, L"#([\\w\u00f6]+)"), (std::vector<std::wstring>{L"m\u00f6we", L"beach"}));
    EXPECT_EQ(SearchRegexGroupsFirst(caption, L"#\\w+"), (std::vector<std::wstring>{L"", L""}));
}

TEST(Regex, ReplaceGivesBackTheInputInsteadOfNothing)
{
    EXPECT_EQ(ReplaceRegex(std::wstring(L"a:b/c"), L"[:/]", L"_"), L"a_b_c");
    EXPECT_EQ(ReplaceRegex(std::string("2026-12-14"), "(\\d+)-(\\d+)-(\\d+)", "$3.$2.$1"), "14.12.2026");
    // Replacing everything leaves "", so ReplaceRegex returns the input, while the Unsafe form
    // returns the empty result.
    EXPECT_EQ(ReplaceRegex(std::string("abc"), ".*", ""), "abc");
    EXPECT_EQ(ReplaceRegexUnsafe(std::string("abc"), ".*", ""), "");

    int calls = 0;
    const auto upper = [&](const RegexResults<char>& m) {
        ++calls;
        return "<" + m[1].str() + ">";
    };
    // The formatter runs once per match (1 and 22), and not at all when nothing matches.
    EXPECT_EQ(ReplaceRegexFormatter(std::string("x1y22z"), std::string("(\\d+)"), upper), "x<1>y<22>z");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ReplaceRegexFormatter(std::string("xyz"), std::string("(\\d+)"), upper), "xyz");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ReplaceRegexFormatter(std::string("12"), std::string("\\d+"),
                                    [](const RegexResults<char>&) { return std::string(); }),
              "12");
}

TEST(Regex, BadPatternIsLoggedAndNamed)
{
    AppLogCapture log;
    const std::string text = "abc";
    const auto expectNamedError = [](const std::function<void()>& call, const std::string& pattern) {
        try {
            call();
            ADD_FAILURE() << "no error for " << pattern;
        } catch (const CurrentRegexError& error) {
            EXPECT_EQ(error.code(), boost::regex_constants::error_paren);
            // what() begins with Regex, the pattern in quotes, a comma and a blank.
            EXPECT_EQ(std::string(error.what()).rfind("Regex '" + pattern + "', ", 0), 0u) << error.what();
        }
    };
    expectNamedError([&] { SearchRegexResults(text, "("); }, "(");
    expectNamedError([&] { SearchRegexGroups(text, "("); }, "(");
    // The wide pattern appears in the message and the log as UTF-8.
    expectNamedError([&] { ReplaceRegex(std::wstring(L"abc"), L"(\u00e9", L"_"); }, "(\xc3\xa9");
    EXPECT_THROW(SearchRegexResults(text, "("), std::exception);

    const auto records = log.records();
    // One warning per failing call, four in all, in call order.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_NE(records[0].find("[warning] Regex '(', "), std::string::npos) << records[0];
    EXPECT_NE(records[2].find("[warning] Regex '(\xc3\xa9', "), std::string::npos) << records[2];
}

TEST(Regex, UnsafeFormLetsTheLibraryErrorThroughUnlogged)
{
    AppLogCapture log;
    try {
        // The Unsafe form throws boost::regex_error itself and logs nothing.
        SearchRegexResultsUnsafe(std::string("abc"), "(");
        ADD_FAILURE() << "no error";
    } catch (const CurrentRegexError&) {
        ADD_FAILURE() << "wrapped";
    } catch (const boost::regex_error& error) {
        EXPECT_EQ(error.code(), boost::regex_constants::error_paren);
    }
    EXPECT_TRUE(log.records().empty());
}

TEST(Regex, OtherExceptionsAreLoggedAndRethrownUnchanged)
{
    AppLogCapture log;
    const auto failing = [](const RegexResults<char>&) -> std::string { throw std::out_of_range("formatter"); };
    // A non-regex exception from the formatter keeps its type and is logged with the pattern.
    EXPECT_THROW(ReplaceRegexFormatter(std::string("a1"), std::string("\\d"), failing), std::out_of_range);
    // The reason is Boost's diagnostic text, several lines long.
    const auto records = log.records();
    ASSERT_FALSE(records.empty());
    EXPECT_NE(records[0].find("[warning] Regex '\\d', "), std::string::npos) << records[0];
}

TEST(Regex, LongTextDoesNotExhaustTheStack)
{
    // std::regex recurses per character here and crashes on a page this long.
    const std::string page = "<html>" + std::string(1 << 20, 'a') + "</html>";
    EXPECT_EQ(SearchRegexOpt(page, "<html>((?:a|b)*)</html>", 1)->size(), size_t(1) << 20);
}
