// HttpHeaders, HttpCookies and the response constructors.

#include "orvane/http/http_records.h"

#include "orvane/http/http_utils.h"
#include "ORVRegexImpl.h"

#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>

namespace orvane::http {

namespace {

// Names match without regard to case, so "content-type" finds "Content-Type". Every lookup below
// goes through this.
bool sameName(const HttpHeader& header, const std::string& name)
{
    return boost::algorithm::iequals(header.name, name);
}

} // namespace

// A linear scan that returns the first match. Later headers with the same name are never reached
// by Find, GetHeader or FindOrAdd.
HttpHeaders::iterator HttpHeaders::Find(const std::string& name)
{
    return std::find_if(begin(), end(), [&](const HttpHeader& h) { return sameName(h, name); });
}

HttpHeaders::const_iterator HttpHeaders::Find(const std::string& name) const
{
    return std::find_if(begin(), end(), [&](const HttpHeader& h) { return sameName(h, name); });
}

// When the name is absent, a header with this spelling and an empty value is appended. The
// returned reference becomes invalid once a later append grows the vector.
HttpHeader& HttpHeaders::FindOrAdd(const std::string& name)
{
    const auto found = Find(name);
    if (found != end())
        return *found;
    return emplace_back(name, std::string());
}

std::string& HttpHeaders::operator[](const std::string& name)
{
    return FindOrAdd(name).value;
}

// Adding the headers to themselves returns them unchanged.
HttpHeaders& HttpHeaders::operator+=(const HttpHeaders& other)
{
    if (&other == this)
        return *this;
    // Values replace existing ones, and the existing spelling of the name is kept. When other
    // holds one name twice, its last value wins.
    for (const auto& header : other)
        FindOrAdd(header.name).value = header.value;
    return *this;
}

HttpHeaders HttpHeaders::operator+(const HttpHeaders& other) const
{
    HttpHeaders sum(*this);
    sum += other;
    return sum;
}

std::string HttpHeaders::GetHeader(const std::string& name) const
{
    const auto found = Find(name);
    return found == end() ? std::string() : found->value;
}

// Returns the whole value, not the captured group. The result is the first header of that name for
// which SearchRegexOpt yields a non-empty group 1, and an empty string when there is none.
std::string HttpHeaders::GetHeaderRegex(const std::string& name, const std::string& pattern) const
{
    for (const auto& header : *this) {
        if (!sameName(header, name))
            continue;
        const auto group = SearchRegexOpt(header.value, pattern, 1);
        if (group && !group->empty())
            return header.value;
    }
    return std::string();
}

HttpHeaders HttpHeaders::ApplyCookies(const HttpCookies& cookies) const
{
    HttpHeaders applied(*this);
    if (cookies.empty())
        return applied;
    // The lookup ignores case, so an existing "cookie" header is the one extended below, and
    // "Cookie" is used only when none exists.
    const std::string existing = GetHeader("cookie");
    const std::string added = UseHttpCookies(cookies);
    std::string joined = existing;
    // "; " separates the parts only when both are non-empty: the existing cookies come first and
    // the added ones follow.
    if (!joined.empty() && !added.empty())
        joined += "; ";
    joined += added;
    applied.FindOrAdd("Cookie").value = std::move(joined);
    return applied;
}

HttpCookies::HttpCookies(const Cookie& cookie)
{
    SetCookie(cookie);
}

std::string HttpCookies::GetValue(const std::string& name) const
{
    const auto found = find(name);
    return found == end() ? std::string() : found->second;
}

boost::optional<std::string> HttpCookies::GetValueOpt(const std::string& name) const
{
    const auto found = find(name);
    if (found == end())
        return boost::none;
    return found->second;
}

// An empty value removes the cookie instead of storing it, and a non-empty one overwrites any
// earlier value. Merging a cookie with an empty value therefore deletes it from the target.
void HttpCookies::SetCookie(std::string name, std::string value)
{
    if (value.empty())
        erase(name);
    else
        insert_or_assign(std::move(name), std::move(value));
}

void HttpCookies::SetCookie(const Cookie& cookie)
{
    SetCookie(cookie.first, cookie.second);
}

HttpCookies& HttpCookies::operator+=(const HttpCookies& other)
{
    if (&other == this)
        return *this;
    for (const auto& cookie : other)
        SetCookie(cookie);
    return *this;
}

HttpCookies HttpCookies::operator+(const HttpCookies& other) const
{
    HttpCookies sum(*this);
    sum += other;
    return sum;
}

void MergeCookies(HttpCookies& target, const HttpCookies& source)
{
    target += source;
}

HttpSimpleResponse::HttpSimpleResponse(boost::system::error_code error_, HttpCookies cookies_, HttpHeaders headers_,
                                       std::string content_, std::string url_)
    : error(error_), cookies(std::move(cookies_)), headers(std::move(headers_)), content(std::move(content_)),
      url(std::move(url_))
{
}

HttpSimpleResponse::HttpSimpleResponse(boost::system::error_code error_, boost::system::error_code httpError_,
                                       HttpCookies cookies_, HttpHeaders headers_, std::string content_,
                                       std::string url_)
    : error(error_), httpError(httpError_), cookies(std::move(cookies_)), headers(std::move(headers_)),
      content(std::move(content_)), url(std::move(url_))
{
}

std::string GetHttpHeaderValue(const HttpHeaders& headers, const std::string& name)
{
    return headers.GetHeader(name);
}

std::string GetHttpHeaderValueRegex(const HttpHeaders& headers, const std::string& name, const std::string& pattern)
{
    return headers.GetHeaderRegex(name, pattern);
}

HttpHeaders& ApplyHeaders(HttpHeaders& target, const HttpHeaders& source)
{
    return target += source;
}

HttpHeaders ApplyCookies(const HttpHeaders& headers, const HttpCookies& cookies)
{
    return headers.ApplyCookies(cookies);
}

} // namespace orvane::http
