/*
 * Checks the URL, query, header and cookie helpers against fixed tables of inputs and expected
 * outputs. Two small helpers make results easy to compare: one builds a response whose error code
 * holds an HTTP status, and one prints a content range as text. URL encoding is checked byte by
 * byte against Python's urllib, run as a child process, so that test needs python3 on the path.
 * Each test stands alone, and no state is shared between them.
 */
#include "orvane/http/http_error.h"
#include "orvane/http/http_utils.h"

#include "support/run_process.h"

#include <boost/asio/ssl/error.hpp>
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

using namespace orvane::http;
using framory::test::runProcess;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Statuses are carried as error codes in the HTTP error category, so a status such as 302 becomes
// the code IsOk and IsRedirect read.
HttpSimpleResponse withCode(int value)
{
    HttpSimpleResponse response;
    response.error = boost::system::error_code(value, get_http_error_category());
    return response;
}

// "first-last/total", or "none".
std::string show(const HttpContentRange& range)
{
    // An empty optional prints "none", so a failed parse and a missing header compare as the same
    // text.
    if (!range)
        return "none";
    return std::to_string(std::get<0>(*range)) + "-" + std::to_string(std::get<1>(*range)) + "/" +
           std::to_string(std::get<2>(*range));
}

} // namespace

TEST(UrlEncode, AgreesWithPythonQuoteOverEveryByte)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    const std::string sample = "Zoë & Łukasz: 東京/写真?x=1#frag 🎞";

    // One line per input: every single byte, then the UTF-8 sample.
    const auto python = runProcess(
        {"python3", "-c",
         "import sys, urllib.parse\n"
         "q = lambda b: urllib.parse.quote(b, safe=\"!'()*\").replace('~', '%7E')\n"
         "for i in range(256): print(q(bytes([i])))\n"
         "print(q(sys.argv[1].encode()))\n",
         sample});
    // The child's stderr is printed on failure, so a missing python3 shows up here and not as 257
    // mismatches.
    ASSERT_EQ(python.exitCode, 0) << python.errors;
    std::istringstream expected(python.output);
    std::string line;
    for (int byte = 0; byte < 256; ++byte) {
        ASSERT_TRUE(std::getline(expected, line));
        EXPECT_EQ(UrlEncode(std::string(1, static_cast<char>(byte))), line) << "byte " << byte;
    }
    ASSERT_TRUE(std::getline(expected, line));
    EXPECT_EQ(UrlEncode(sample), line);
    // Of the 256 bytes, 70 stay as they are (62 + 8) and 186 become three characters each: 70 +
    // 558 = 628.
    EXPECT_EQ(UrlEncode(all).size(), 62u + 8u + (256u - 70u) * 3u);
    EXPECT_EQ(UrlEncode(""), "");
}

TEST(UrlEncode, AppendsParametersToUrl)
{
    // An existing "?" makes the new parameters join with "&". Without it a "?" is added, and an
    // empty map leaves the URL as it is.
    EXPECT_EQ(UrlEncode("http://h/p?x=1", std::unordered_map<std::string, std::string>{{"a", "b c"}}),
              "http://h/p?x=1&a=b%20c");
    EXPECT_EQ(UrlEncode("http://h/p", std::unordered_map<std::string, std::string>{{"a", "b c"}}),
              "http://h/p?a=b%20c");
    EXPECT_EQ(UrlEncode("http://h/p", std::unordered_map<std::string, std::string>{}), "http://h/p");
    std::map<std::string, std::string> ordered{{"q", "a&b"}, {"n", "é"}};
    // The std::map keeps keys sorted, so "n" comes before "q". "é" is two UTF-8 bytes, so it
    // encodes as two escapes.
    EXPECT_EQ(UrlEncodeParameters(ordered), "n=%C3%A9&q=a%26b");
    // A bare "?" counts as having parameters, even with nothing after it.
    EXPECT_TRUE(UrlHasParameters("/a?"));
    EXPECT_FALSE(UrlHasParameters("/a"));
}

TEST(UrlDecode, Table)
{
    // Escapes that are cut short or not hex stay in the output as written. Hex digits may be lower
    // case, and "+" decodes to a space.
    const std::pair<std::string, std::string> cases[] = {
        {"%41%2", "A%2"},        // escape cut short at the end stays
        {"a+b%2Bc", "a b+c"},
        {"%zz", "%zz"},          // changed: a malformed escape stays as it is (no NUL byte)
        {"%4z%-1% 1", "%4z%-1% 1"},
        {"%c3%A9", "é"},
        {"%", "%"},
        {"", ""},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(UrlDecode(input), expected) << input;
}

TEST(DecodeParameters, Table)
{
    // Empty pieces and a piece without "=" are skipped. Repeated "=" collapse, so "b==2" reads as
    // b=2, but "k=v=w" has three parts and gives nothing. Spaces are trimmed only at the ends of
    // the whole query.
    const std::pair<std::string, Pairs> cases[] = {
        {"a=1&&b=2;c", {{"a", "1"}, {"b", "2"}}},
        {"k=v=w", {}},
        {"k=", {{"k", ""}}},
        {"x+y=1%262", {{"x y", "1&2"}}},
        {" a = 1 & b==2 ", {{"a ", " 1"}, {"b", "2"}}},
        {"", {}},
    };
    for (const auto& [query, expected] : cases)
        EXPECT_EQ(DecodeParameters(query), expected) << query;
}

TEST(RebuildUrl, Table)
{
    const std::pair<std::string, std::string> cases[] = {
        {"scheme://h/a/b/../c/./d/", "scheme://h/a/c/d/"},
        {"scheme://h/a/..", "scheme://h"},
        {"a/b/../c", "a/c"},
        {"http://h//a/./b", "http://h//a/b"},
        {"http://h", "http://h"},
    };
    for (auto [url, expected] : cases) {
        RebuildUrl(url);
        EXPECT_EQ(url, expected);
    }

    // "scheme://h/../a" is refused (changed: it used to give "scheme://a",
    // turning a path segment into the host).
    for (const std::string bad : {"../a", "/../a", "scheme://h/../a", "http://h/a/../../b"}) {
        // A ".." that would climb above the path's root throws, and the URL is left unchanged.
        std::string url = bad;
        try {
            RebuildUrl(url);
            ADD_FAILURE() << bad << " was rebuilt as " << url;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Can't build Url");
            EXPECT_EQ(url, bad);
        }
    }
}

TEST(HeaderReads, ContentSize)
{
    const std::uint64_t fallback = 7;
    // The header name matches in any case, and the well-formed "34" is read even though "12x"
    // comes first.
    EXPECT_EQ(GetHttpContentSize({{"Content-Length", "12x"}, {"content-length", "34"}}, fallback), 34u);
    EXPECT_EQ(GetHttpContentSize({{"Accept", "1"}}, fallback), fallback);
    // The largest 64-bit value reads; one more overflows and gives no value.
    EXPECT_EQ(GetHttpContentSize({{"Content-Length", "18446744073709551615"}}, fallback),
              std::numeric_limits<std::uint64_t>::max());
    // Changed: a sign no longer reads ("-1" used to give 2^64 - 1).
    for (const std::string value : {"-1", "+5", "", " 5", "18446744073709551616", "0x10"})
        EXPECT_FALSE(GetHttpContentSizeOpt({{"Content-Length", value}}).has_value()) << value;
    // The header name can be passed in, and it still matches in any case.
    EXPECT_EQ(GetHttpContentSizeOpt({{"X-Size", "9"}}, "x-size").value_or(0), 9u);
}

TEST(HeaderReads, TypeChunkedLocation)
{
    EXPECT_EQ(GetHttpContentType({{"Content-Type2", "x"}, {"content-type", "text/html"}}), "text/html");
    // Only a value that is exactly "chunked", in any case, counts; a list that ends in chunked
    // does not.
    EXPECT_FALSE(GetChunkedEncoding({{"Transfer-Encoding", "gzip, chunked"}}));
    EXPECT_TRUE(GetChunkedEncoding({{"transfer-encoding", "Chunked"}}));
    EXPECT_EQ(redirectLocation({{"Location", "/next"}}), "/next");
    EXPECT_EQ(redirectLocation({}), "");
}

TEST(HeaderReads, ContentRange)
{
    // The range reads as first, last and total. Spaces around the value are trimmed.
    EXPECT_EQ(show(ExtractHttpContentRange("bytes 0-99/1000")), "0-99/1000");
    EXPECT_EQ(show(ExtractHttpContentRange("  bytes 100-199/200 ")), "100-199/200");
    // An unknown total "*", the unsatisfied form and a total that overflows 64 bits all give no
    // range.
    for (const std::string value : {"bytes 0-99/*", "bytes */1000", "", "bytes 0-99/99999999999999999999"})
        EXPECT_EQ(show(ExtractHttpContentRange(value)), "none") << value;
    EXPECT_EQ(show(GetHttpContentRange({{"content-range", "bytes 1-2/3"}})), "1-2/3");
    EXPECT_EQ(show(GetHttpContentRange({})), "none");
}

TEST(HeaderReads, UnsatisfiedRangeSize)
{
    EXPECT_EQ(ExtractHttpUnsatisfiedRange("bytes */1000").value_or(1), 1000u);
    EXPECT_EQ(ExtractHttpUnsatisfiedRange(" Bytes */ 0 ").value_or(1), 0u);
    EXPECT_EQ(ExtractHttpUnsatisfiedRange("bytes */18446744073709551615").value_or(1), 18446744073709551615u);
    for (const char* value : {"bytes */", "bytes */-1", "bytes */+5", "bytes */12x", "bytes 0-9/10", "*/10",
                              "bytes */18446744073709551616"})
        EXPECT_FALSE(ExtractHttpUnsatisfiedRange(value).has_value()) << value;
}

TEST(Cookies, ExtractOne)
{
    using Cookie = std::pair<std::string, std::string>;
    // The first name=value pair runs to ";" or to the end. Quotes around the value are dropped.
    // Leading spaces are trimmed, but a space before "=" or ";" stays part of the name or value.
    // Text with no "=" gives an empty pair.
    const std::pair<std::string, Cookie> cases[] = {
        {"sid=abc; Path=/", {"sid", "abc"}},
        {"sid=abc", {"sid", "abc"}},   // changed: the value runs to the end without a ";"
        {"sid=\"\";", {"sid", ""}},
        {"  sid = abc ;", {"sid ", "abc "}},
        {"no cookie here", {"", ""}},
        {"", {"", ""}},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(ExtractHttpCookie(value), expected) << value;
    // A later duplicate replaces an earlier one, and an empty value removes the cookie.
    EXPECT_EQ(ExtractHttpCookies("a=1; b=2; a=3"), (HttpCookies{{"a", "3"}, {"b", "2"}}));
    EXPECT_EQ(ExtractHttpCookies("a=1; a=; b=2"), (HttpCookies{{"b", "2"}}));
}

TEST(Cookies, ParseAppliesSetCookieInHeaderOrder)
{
    const HttpHeaders headers{
        {"Set-Cookie", "sid=long-first-value; Path=/"},
        {"Set-Cookie", "sid=short; Path=/"},   // changed: the last one wins, not the longest
        {"set-cookie", "gone=; Max-Age=0"},
        {"Set-Cookie", "mid=1"},
        {"Set-Cookie", "junk"},
        {"Cookie", "x=1"},
    };
    // The existing "gone" is removed by the empty Set-Cookie and "kept" survives. "junk" and the
    // request-side "Cookie" header add nothing.
    HttpCookies cookies{{"gone", "old"}, {"kept", "k"}};
    ParseHttpCookies(headers, cookies);
    EXPECT_EQ(cookies, (HttpCookies{{"sid", "short"}, {"mid", "1"}, {"kept", "k"}}));
    EXPECT_EQ(ParseHttpCookies(HttpHeaders{{"Set-Cookie", "a=1;"}}), (HttpCookies{{"a", "1"}}));

    EXPECT_EQ(UseHttpCookies({}), "");
    const std::string text = UseHttpCookies({{"a", "1"}, {"b", "2"}});
    // The cookie container sets no order, so either order of "; "-joined pairs passes.
    EXPECT_TRUE(text == "a=1; b=2" || text == "b=2; a=1") << text;
}

TEST(Outcome, OkRedirectAndShortRead)
{
    HttpSimpleResponse ok;
    ok.error = boost::system::errc::make_error_code(boost::system::errc::success);
    EXPECT_TRUE(IsOk(ok));
    EXPECT_TRUE(IsOk(withCode(0)));
    EXPECT_TRUE(IsOk(withCode(200)));
    // Only 0 and 200 count as ok; 206 Partial Content does not.
    EXPECT_FALSE(IsOk(withCode(206)));

    for (int status : {301, 302, 303, 307, 308})
        EXPECT_TRUE(IsRedirect(withCode(status))) << status;
    // 304 and the 300, 305 and 306 codes are not redirects, since none of them is one of the five
    // followed codes.
    for (int status : {200, 300, 304, 305, 306})
        EXPECT_FALSE(IsRedirect(withCode(status))) << status;

    EXPECT_TRUE(isSslShortRead(boost::asio::ssl::error::stream_truncated));
    EXPECT_FALSE(isSslShortRead(boost::system::error_code(1, boost::system::system_category())));

    HttpSimpleResponse response;
    response.headers = {{"A", "1"}, {"b", "x y"}};
    // Headers print as "name : value" lines in their stored order, with the case of each name
    // kept.
    EXPECT_EQ(dbgFormatHeaders(response), "A : 1\nb : x y\n");
}
