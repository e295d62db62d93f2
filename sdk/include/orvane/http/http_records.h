#pragma once
// The values in which callers of the HTTP layer describe a request and get
// its answer: HttpSimpleRequest, HttpSimpleResponse, the header list
// HttpHeaders of HttpHeader entries and the cookie map HttpCookies.
//
// Header names match ignoring case. A list may hold several headers of one
// name (a parsed response); look-ups see the first. Setting a header changes
// the first one of that name in place (its name keeps its case) or appends
// one:
//
//   HttpHeaders h{{"Accept", "a"}, {"accept", "b"}};
//   h.SetHeader("ACCEPT", "c");   // {"Accept", "c"}, {"accept", "b"}
//
// A cookie map never holds an empty value: setting one deletes the cookie.

#include <boost/beast/http/verb.hpp>
#include <boost/function.hpp>
#include <boost/optional.hpp>
#include <boost/system/error_code.hpp>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvane::http {

struct HttpHeader {
    std::string name;
    std::string value;

    HttpHeader() = default;
    template <typename Name, typename Value>
    HttpHeader(Name&& name_, Value&& value_) : name(std::forward<Name>(name_)), value(std::forward<Value>(value_))
    {
    }
};

class HttpCookies;

class HttpHeaders : public std::vector<HttpHeader> {
public:
    using std::vector<HttpHeader>::vector;
    using std::vector<HttpHeader>::operator[];

    // The first header of that name, or end().
    iterator Find(const std::string& name);
    const_iterator Find(const std::string& name) const;
    // The first header of that name; appended with an empty value when none.
    HttpHeader& FindOrAdd(const std::string& name);
    // The value of FindOrAdd(name).
    std::string& operator[](const std::string& name);
    std::string& operator[](const char* name) { return (*this)[std::string(name)]; }

    // Sets every header of `other`, in its order, as SetHeader does.
    HttpHeaders& operator+=(const HttpHeaders& other);
    HttpHeaders operator+(const HttpHeaders& other) const;

    // The first value of that name, or "".
    std::string GetHeader(const std::string& name) const;
    // The whole value of the first header of that name in which `pattern`
    // (ECMAScript) finds a match whose group 1 is not empty; "" otherwise.
    std::string GetHeaderRegex(const std::string& name, const std::string& pattern) const;

    // A copy with the cookies joined into the Cookie header, after what it
    // already holds: "a=1" + {b: 2} gives "a=1; b=2". An empty map changes
    // nothing.
    HttpHeaders ApplyCookies(const HttpCookies& cookies) const;

    template <std::size_t N>
    HttpHeaders& SetHeader(const char (&name)[N], const std::string& value)
    {
        FindOrAdd(name).value = value;
        return *this;
    }

    template <std::size_t N>
    HttpHeaders& SetHeader(const char (&name)[N], std::string&& value)
    {
        FindOrAdd(name).value = std::move(value);
        return *this;
    }
};

class HttpCookies : public std::unordered_map<std::string, std::string> {
public:
    using Cookie = std::pair<std::string, std::string>;
    using std::unordered_map<std::string, std::string>::unordered_map;

    HttpCookies() = default;
    // Empty when the pair's value is empty.
    explicit HttpCookies(const Cookie& cookie);

    // The stored value, or "".
    std::string GetValue(const std::string& name) const;
    boost::optional<std::string> GetValueOpt(const std::string& name) const;

    // Stores or replaces the value; an empty value deletes the name.
    void SetCookie(std::string name, std::string value);
    void SetCookie(const Cookie& cookie);

    HttpCookies& operator+=(const HttpCookies& other);
    HttpCookies operator+(const HttpCookies& other) const;
};

void MergeCookies(HttpCookies& target, const HttpCookies& source);

// Decides, for each redirect of a transfer, whether it is followed: `from`
// the URL answered with the redirect, `to` its target (resolved, as it will
// be asked for). A refused redirect ends the transfer with its 3xx status
// and nothing is sent to the target. Address rules: address_rules.h.
using RedirectPolicy = boost::function<bool(const std::string& from, const std::string& to)>;

struct HttpSimpleRequest {
    std::string url;
    HttpCookies cookies;
    // Laid over the context's common headers: a request header replaces a
    // common one of the same name.
    HttpHeaders headers;
    boost::beast::http::verb method = boost::beast::http::verb::get;
    // Sent only when not empty.
    std::string content;
    // major × 10 + minor.
    int version = 11;
    // Where this request's redirects may go; empty: as its context's
    // connection settings say.
    RedirectPolicy redirectPolicy;
};

struct HttpSimpleResponse {
    // 0, a failure of the connection or transfer, or an HTTP status in the
    // "orvane.http" category.
    boost::system::error_code error;
    // Only from producers that report the opening separately: its code.
    boost::optional<boost::system::error_code> httpError;
    HttpCookies cookies;
    HttpHeaders headers;
    std::string content;
    std::string url;

    HttpSimpleResponse() = default;
    HttpSimpleResponse(boost::system::error_code error_, HttpCookies cookies_, HttpHeaders headers_,
                       std::string content_, std::string url_);
    HttpSimpleResponse(boost::system::error_code error_, boost::system::error_code httpError_,
                       HttpCookies cookies_, HttpHeaders headers_, std::string content_, std::string url_);
};

template <std::size_t N, std::size_t M>
HttpHeaders& SetHttpHeader(HttpHeaders& headers, const char (&name)[N], const char (&value)[M])
{
    headers.FindOrAdd(name).value = value;
    return headers;
}

std::string GetHttpHeaderValue(const HttpHeaders& headers, const std::string& name);
std::string GetHttpHeaderValueRegex(const HttpHeaders& headers, const std::string& name, const std::string& pattern);
// Adds `source` to `target` as HttpHeaders::operator+= does.
HttpHeaders& ApplyHeaders(HttpHeaders& target, const HttpHeaders& source);
HttpHeaders ApplyCookies(const HttpHeaders& headers, const HttpCookies& cookies);

} // namespace orvane::http
