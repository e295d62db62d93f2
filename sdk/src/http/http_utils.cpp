// URL encoding, dot segments, typed header reads, Set-Cookie extraction and
// the outcome and failure texts of the HTTP records.

#include "orvane/http/http_utils.h"

#include "orvane/logger.h"
#include "orvane/text_utils.h"
#include "ORVRegexImpl.h"
#include "text/utf8_append.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/asio/ssl/error.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace orvane::http {

namespace {

// Anything else, such as space, '/' or '~', is percent-escaped by UrlEncode.
bool unreserved(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-': case '_': case '.': case '!': case '\'': case '(': case ')': case '*':
        return true;
    default:
        return false;
    }
}

// The whole text as a 64-bit number of plain decimal digits.
boost::optional<std::uint64_t> readDecimal(const std::string& text)
{
    // Empty text, or text whose first character is not a digit, gives none. from_chars must then
    // consume every character without overflow, so "12a" and "99999999999999999999" (above 2^64−1)
    // both give none.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return boost::none;
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return boost::none;
    return number;
}

std::string codeText(const boost::system::error_code& ec)
{
    // Category name and numeric value, with the message left out, so codes from different
    // categories stay distinct.
    return std::string(ec.category().name()) + ":" + std::to_string(ec.value());
}

} // namespace

std::string UrlEncode(const std::string& text)
{
    std::string encoded;
    encoded.reserve(text.size());
    // Works byte by byte, so a multibyte UTF-8 character becomes several escapes: "é" (0xC3 0xA9)
    // becomes "%C3%A9", and "a b/" becomes "a%20b%2F".
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (unreserved(byte)) {
            encoded += c;
        } else {
            char escape[4];
            // snprintf writes three characters plus the terminator into the four-byte buffer; only
            // the three characters are appended.
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            encoded.append(escape, 3);
        }
    }
    return encoded;
}

bool UrlHasParameters(const std::string& url)
{
    return url.find('?') != std::string::npos;
}

std::string UrlDecode(const std::string& text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Two characters must follow the '%'. A trailing "%4", or a '%' followed by non-hex
        // characters as in "%zz", is copied as-is; "a%41+b" decodes to "aA b".
        if (c == '%' && i + 2 < text.size()) {
            const int high = text::hexDigitValue(text[i + 1]);
            const int low = text::hexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
            decoded += c;
        } else if (c == '+') {
            decoded += ' ';
        } else {
            decoded += c;
        }
    }
    return decoded;
}

std::vector<std::pair<std::string, std::string>> DecodeParameters(const std::string& query)
{
    std::vector<std::pair<std::string, std::string>> parameters;
    // Separators '&' and ';' both split the query, and runs of them give no empty pieces.
    for (const auto& piece : Split(query, boost::algorithm::is_any_of("&;"), boost::algorithm::token_compress_on)) {
        auto parts = Split(piece, '=', boost::algorithm::token_compress_on);
        // A piece is kept only when splitting it on '=' gives exactly two parts; anything else is
        // dropped silently.
        if (parts.size() != 2)
            continue;
        for (auto& part : parts) {
            // '+' becomes a space before decoding, so an escaped "%2B" still comes out as '+'.
            std::replace(part.begin(), part.end(), '+', ' ');
            part = UrlDecode(part);
        }
        parameters.emplace_back(std::move(parts[0]), std::move(parts[1]));
    }
    return parameters;
}

void RebuildUrl(std::string& url)
{
    const auto schemeEnd = url.find("://");
    const bool hasHost = schemeEnd != std::string::npos;
    const size_t restStart = hasHost ? schemeEnd + 3 : 0;

    std::vector<std::string> segments;
    if (restStart < url.size())
        boost::algorithm::split(segments, url.substr(restStart), [](char c) { return c == '/'; });

    for (size_t i = 0; i < segments.size();) {
        if (segments[i] == ".") {
            segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (segments[i] == "..") {
            // The host is the first segment after "://": a ".." right after
            // it would turn a path segment into the host.
            const bool climbsOut = i == 0 || (i == 1 && (segments[0].empty() || hasHost));
            if (climbsOut)
                throw std::invalid_argument("Can't build Url");
            segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(i - 1),
                           segments.begin() + static_cast<std::ptrdiff_t>(i + 1));
            // After erasing the pair, the next segment sits at i−1; i is at least 1 here, so this
            // never underflows.
            --i;
        } else {
            ++i;
        }
    }
    url = url.substr(0, restStart) + boost::algorithm::join(segments, "/");
}

std::string GetHttpContentType(const HttpHeaders& headers)
{
    return headers.GetHeader("Content-Type");
}

boost::optional<std::uint64_t> GetHttpContentSizeOpt(const HttpHeaders& headers, const std::string& name)
{
    for (const auto& header : headers) {
        if (!boost::algorithm::iequals(header.name, name))
            continue;
        // A value that is not a clean decimal is skipped, and the search goes on, so
        // "Content-Length: abc" followed by "Content-Length: 10" gives 10.
        if (auto size = readDecimal(header.value))
            return size;
    }
    return boost::none;
}

boost::optional<std::uint64_t> GetHttpContentSizeOpt(const HttpHeaders& headers)
{
    return GetHttpContentSizeOpt(headers, "Content-Length");
}

std::uint64_t GetHttpContentSize(const HttpHeaders& headers, std::uint64_t defaultSize)
{
    return GetHttpContentSizeOpt(headers).value_or(defaultSize);
}

bool GetChunkedEncoding(const HttpHeaders& headers)
{
    // The whole value must equal "chunked", ignoring case, so "gzip, chunked" gives false.
    for (const auto& header : headers)
        if (boost::algorithm::iequals(header.name, "Transfer-Encoding") &&
            boost::algorithm::iequals(header.value, "chunked"))
            return true;
    return false;
}

HttpContentRange GetHttpContentRange(const HttpHeaders& headers)
{
    const auto found = headers.Find("Content-Range");
    if (found == headers.end())
        return boost::none;
    return ExtractHttpContentRange(found->value);
}

HttpContentRange ExtractHttpContentRange(const std::string& value)
{
    static const char pattern[] = "\\s*bytes\\s*([\\d]+)-([\\d]+)/([\\d]+)";
    static const boost::regex regex(pattern, regex_detail::ecmaSyntax(ECMAScript));
    const auto match = RegexFunctionCall(pattern, [&] {
        RegexResults<char> results;
        boost::regex_search(value.begin(), value.end(), results, regex, regex_detail::ecmaMatch(match_default));
        return results;
    });
    if (match.empty())
        return boost::none;
    const auto first = readDecimal(match[1].str());
    const auto last = readDecimal(match[2].str());
    const auto total = readDecimal(match[3].str());
    // The groups hold digits only, so a readDecimal failure here means a number above 2^64−1.
    if (!first || !last || !total)
        return boost::none;
    return std::make_tuple(*first, *last, *total);
}

boost::optional<std::uint64_t> ExtractHttpUnsatisfiedRange(const std::string& value)
{
    const std::string text = boost::algorithm::trim_copy(value);
    if (!boost::algorithm::istarts_with(text, "bytes"))
        return boost::none;
    const std::string rest = boost::algorithm::trim_left_copy(text.substr(5));
    if (rest.compare(0, 2, "*/") != 0)
        return boost::none;
    return readDecimal(boost::algorithm::trim_copy(rest.substr(2)));
}

std::string redirectLocation(const HttpHeaders& headers)
{
    return headers.GetHeader("location");
}

namespace {

// name=value up to ";" or the end of the text.
const char cookiePattern[] = "\\s*([^=]+)\\s*=\\s*([^;]*)(?:;|$)";

const boost::regex& cookieRegex()
{
    // Built once and shared by ExtractHttpCookie and ExtractHttpCookies.
    static const boost::regex regex(cookiePattern, regex_detail::ecmaSyntax(ECMAScript));
    return regex;
}

std::pair<std::string, std::string> cookieOf(const RegexResults<char>& match)
{
    std::string value = match[2].str();
    // Only a value that is exactly two double quotes becomes empty; other quoted values keep their
    // quotes.
    if (value == "\"\"")
        value.clear();
    return {match[1].str(), std::move(value)};
}

} // namespace

std::pair<std::string, std::string> ExtractHttpCookie(const std::string& setCookie)
{
    return RegexFunctionCall(cookiePattern, [&]() -> std::pair<std::string, std::string> {
        RegexResults<char> match;
        if (!boost::regex_search(setCookie.begin(), setCookie.end(), match, cookieRegex(),
                                 regex_detail::ecmaMatch(match_default)))
            return {};
        // Only the first pair counts: "id=7; Path=/; HttpOnly" gives ("id", "7").
        return cookieOf(match);
    });
}

HttpCookies ExtractHttpCookies(const std::string& text)
{
    return RegexFunctionCall(cookiePattern, [&] {
        HttpCookies cookies;
        using Iterator = boost::regex_iterator<std::string::const_iterator>;
        // Every name=value in the text becomes a cookie, attributes included, so "id=7; Path=/"
        // yields both id and Path.
        for (Iterator it(text.begin(), text.end(), cookieRegex(), regex_detail::ecmaMatch(match_default)), end;
             it != end; ++it)
            cookies.SetCookie(cookieOf(*it));
        return cookies;
    });
}

void ParseHttpCookies(const HttpHeaders& headers, HttpCookies& cookies)
{
    for (const auto& header : headers) {
        if (!boost::algorithm::iequals(header.name, "Set-Cookie"))
            continue;
        auto cookie = ExtractHttpCookie(header.value);
        // An empty name means the header held no name=value pair.
        if (!cookie.first.empty())
            cookies.SetCookie(std::move(cookie.first), std::move(cookie.second));
    }
}

HttpCookies ParseHttpCookies(const HttpHeaders& headers)
{
    HttpCookies cookies;
    ParseHttpCookies(headers, cookies);
    return cookies;
}

std::string UseHttpCookies(const HttpCookies& cookies)
{
    std::string text;
    // Pairs are joined with "; " in the order the HttpCookies container iterates them.
    for (const auto& cookie : cookies) {
        if (!text.empty())
            text += "; ";
        text += cookie.first;
        text += '=';
        text += cookie.second;
    }
    return text;
}

bool isSslShortRead(const boost::system::error_code& ec)
{
    return ec == boost::asio::ssl::error::stream_truncated;
}

bool IsOk(const HttpSimpleResponse& response)
{
    // Only the numeric value is compared, whatever the error's category, so 0 and 200 both count
    // as success.
    return response.error.value() == 0 || response.error.value() == 200;
}

bool IsRedirect(const HttpSimpleResponse& response)
{
    // The value is compared without its category, as in IsOk.
    switch (response.error.value()) {
    case 301: case 302: case 303: case 307: case 308:
        return true;
    default:
        return false;
    }
}

std::string ErrorMessage(const HttpSimpleResponse& response)
{
    std::string text = orvane::aux::format("Request to '%1%' failed with error: %2% (%3%).", response.url,
                                           codeText(response.error), response.error.message());
    // The HTTP-level error is appended only when it is set.
    if (response.httpError)
        text += orvane::aux::format(" http error: %1% (%2%)", codeText(*response.httpError),
                                    response.httpError->message());
    return text;
}

std::string dbgFormatHeaders(const HttpSimpleResponse& response)
{
    std::string text;
    for (const auto& header : response.headers)
        text += header.name + " : " + header.value + "\n";
    return text;
}

} // namespace orvane::http
