#pragma once
// Text helpers around the HTTP records: percent-encoding of URL parts and
// queries, dot segments, typed reads of response headers, cookies from
// Set-Cookie headers, outcome tests and failure texts; and decoders for text
// taken from web pages (HTML/XML references, backslash escapes, raw
// non-ASCII bytes in URLs). None of them logs; regex failures are logged and
// thrown as CurrentRegexError by the SDK's regex helpers.

#include "orvane/http/http_records.h"

#include <boost/optional.hpp>
#include <boost/system/error_code.hpp>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace orvane::http {

// Letters, digits and -_.!'()* stay; every other byte becomes %XX (upper
// case): "a b~é" gives "a%20b%7E%C3%A9".
std::string UrlEncode(const std::string& text);

// name=value pairs, each part encoded, joined with "&"; "" for no entries.
template <typename Map>
std::string UrlEncodeParameters(Map& parameters)
{
    std::string query;
    for (const auto& entry : parameters) {
        if (!query.empty())
            query += '&';
        query += UrlEncode(entry.first);
        query += '=';
        query += UrlEncode(entry.second);
    }
    return query;
}

bool UrlHasParameters(const std::string& url);

// The URL with the encoded parameters after "?" (or "&" when it has a query
// already); unchanged for no parameters.
template <typename Map>
std::string UrlEncode(std::string url, Map&& parameters)
{
    if (parameters.empty())
        return url;
    url += UrlHasParameters(url) ? '&' : '?';
    url += UrlEncodeParameters(parameters);
    return url;
}

// "%XX" gives the byte, "+" a space; an escape without two hexadecimal
// digits after "%" ("%zz", "%2" at the end) stays as it is.
std::string UrlDecode(const std::string& text);
// The name=value pairs of a query in order, separated by "&" or ";", each
// part decoded; pieces without exactly one "=" run are left out.
std::vector<std::pair<std::string, std::string>> DecodeParameters(const std::string& query);
// Removes "." and ".." path segments in place: "s://h/a/../b/./c" gives
// "s://h/b/c". Throws std::invalid_argument "Can't build Url", leaving the URL
// as it was, for a ".." that would climb above the start or remove the host.
void RebuildUrl(std::string& url);

using HttpContentRange = boost::optional<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>>;

std::string GetHttpContentType(const HttpHeaders& headers);
// The first value of a header of that name that is plain decimal digits
// fitting 64 bits; none otherwise ("-1", "+5" and "12x" do not read).
boost::optional<std::uint64_t> GetHttpContentSizeOpt(const HttpHeaders& headers, const std::string& name);
boost::optional<std::uint64_t> GetHttpContentSizeOpt(const HttpHeaders& headers);
std::uint64_t GetHttpContentSize(const HttpHeaders& headers, std::uint64_t defaultSize);
// A Transfer-Encoding whose whole value is "chunked", any case.
bool GetChunkedEncoding(const HttpHeaders& headers);
// (first, last, total) of the first Content-Range header.
HttpContentRange GetHttpContentRange(const HttpHeaders& headers);
// "bytes 0-99/1000" gives (0, 99, 1000); "bytes */1000" and "bytes 0-99/*"
// give none.
HttpContentRange ExtractHttpContentRange(const std::string& value);
// The size a 416 answer names: "bytes */1000" gives 1000; anything else none.
boost::optional<std::uint64_t> ExtractHttpUnsatisfiedRange(const std::string& value);
std::string redirectLocation(const HttpHeaders& headers);

// The first name=value of a Set-Cookie value, the value running to ";" or
// the end; ("", "") when there is none. A value of two double quotes is "".
std::pair<std::string, std::string> ExtractHttpCookie(const std::string& setCookie);
// Every name=value of the text, later ones replacing earlier ones.
HttpCookies ExtractHttpCookies(const std::string& text);
// The cookies of every Set-Cookie header applied in header order, so the
// last one of a name wins and an empty value deletes the name.
void ParseHttpCookies(const HttpHeaders& headers, HttpCookies& cookies);
HttpCookies ParseHttpCookies(const HttpHeaders& headers);
// The Cookie header text: "a=1; b=2".
std::string UseHttpCookies(const HttpCookies& cookies);

// The TLS peer closed without a close notification: the normal end of a body.
bool isSslShortRead(const boost::system::error_code& ec);
// The error's value is 0 or 200, whatever its category.
bool IsOk(const HttpSimpleResponse& response);
// The error's value is 301, 302, 303, 307 or 308.
bool IsRedirect(const HttpSimpleResponse& response);
// "Request to 'URL' failed with error: orvane.http:404 (Not Found)." and,
// when the response has one, " http error: CATEGORY:VALUE (MESSAGE)".
std::string ErrorMessage(const HttpSimpleResponse& response);
// "name : value\n" per header.
std::string dbgFormatHeaders(const HttpSimpleResponse& response);

// "&quot;" "&amp;" "&lt;" "&gt;" and 51 further HTML 4 names (Latin-1 signs
// and a few letters), in one left-to-right pass: "&amp;lt;" gives "&lt;".
std::string ReplaceXmlEsc(const std::string& text);
// "&#65;" gives "A" (low 32 bits of the number; no code point gives nothing).
std::string ReplaceHtmlCodes(const std::string& text);
// "&#x41;" gives "A" (lower-case x only).
std::string ReplaceHexHtmlCodes(const std::string& text);
// Hexadecimal, then decimal references, then the named ones.
std::string HtmlStringDecode(const std::string& text);
// Decimal, hexadecimal ("&#x41;", "&#0x41;") and the names quot, amp, lt,
// gt, euro in one pass; any other name gives "X".
std::string ReplaceHtmlSpecialChars(const std::string& text);
void ReplaceHtmlSpecialCharsInPlace(std::string& text);
// "\xe9" gives "é" (the value as a code point, in UTF-8).
std::string ReplaceSlashSpecialChars(const std::string& text);
// "\\" "\/" "\"" and "\n" decoded; other backslash pairs stay.
std::string ReplaceSlashEscaping(const std::string& text);
// "\u00e9" gives "é".
std::string ReplaceUCodes4(const std::string& text);
// Every byte from 0x80 up percent-encoded; ASCII, spaces included, stays.
std::string FixUnicodeInUrl(const std::string& url);

} // namespace orvane::http
