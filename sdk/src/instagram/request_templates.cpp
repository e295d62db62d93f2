/*
 * Builds HttpSimpleRequest values with fixed header sets for three kinds of call: a page GET, an
 * XMLHttpRequest GET and a form POST. Each builder fills a local HttpHeaders, adds Referer only
 * when one is given, and passes the headers with the URL, cookies and verb to the shared request
 * helper. The POST builder also copies the csrftoken cookie into an X-CSRFtoken header and sets
 * the form as the body.
 */
#include "orvane/instagram/request_templates.h"

namespace orvane::instagram {

namespace {

using orvane::http::HttpCookies;
using orvane::http::HttpHeaders;
using orvane::http::HttpSimpleRequest;

void setReferer(HttpHeaders& headers, const std::string& referer)
{
    // An empty referer adds no Referer header at all, rather than an empty one.
    if (!referer.empty())
        headers.SetHeader("Referer", referer);
}

// Headers are taken by value and moved in, while the cookies are copied into the request.
HttpSimpleRequest request(const std::string& url, const HttpCookies& cookies, HttpHeaders headers,
                          boost::beast::http::verb method)
{
    HttpSimpleRequest made;
    made.url = url;
    made.headers = std::move(headers);
    made.method = method;
    made.cookies = cookies;
    return made;
}

} // namespace

HttpSimpleRequest prepareSimpleGetPageRequest(const std::string& url, const HttpCookies& cookies,
                                              const std::string& referer)
{
    HttpHeaders headers;
    headers.SetHeader("Accept-Language", "en-US");
    headers.SetHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8");
    headers.SetHeader("Pragma", "no-cache");
    headers.SetHeader("Cache-Control", "no-cache");
    setReferer(headers, referer);
    return request(url, cookies, std::move(headers), boost::beast::http::verb::get);
}

HttpSimpleRequest prepareSimpleGetPageRequest(const std::string& url, const HttpCookies& cookies)
{
    // The overload without a referer sends no Referer header.
    return prepareSimpleGetPageRequest(url, cookies, std::string());
}

HttpSimpleRequest prepareAjaxGetRequest(const std::string& url, const HttpCookies& cookies,
                                        const std::string& referer)
{
    HttpHeaders headers;
    headers.SetHeader("Accept-Language", "en-US");
    headers.SetHeader("Pragma", "no-cache");
    headers.SetHeader("Cache-Control", "no-cache");
    setReferer(headers, referer);
    // X-Requested-With marks the GET as an XMLHttpRequest, which the page builder leaves out.
    headers.SetHeader("X-Requested-With", "XMLHttpRequest");
    return request(url, cookies, std::move(headers), boost::beast::http::verb::get);
}

HttpSimpleRequest prepareAjaxPostRequest(const std::string& url, const HttpCookies& cookies,
                                         const std::string& referer, const std::string& form)
{
    HttpHeaders headers;
    // The CSRF header is set only when the cookie's value is non-empty.
    const std::string csrf = cookies.GetValue("csrftoken");
    if (!csrf.empty())
        headers.SetHeader("X-CSRFtoken", csrf);
    headers.SetHeader("Accept-Language", "en-US");
    headers.SetHeader("X-Instagram-Ajax", "1");
    headers.SetHeader("X-Requested-With", "XMLHttpRequest");
    headers.SetHeader("Accept", "application/json, text/javascript, */*; q=0.01");
    headers.SetHeader("Content-Type", "application/x-www-form-urlencoded; charset=UTF-8");
    headers.SetHeader("Pragma", "no-cache");
    headers.SetHeader("Cache-Control", "no-cache");
    setReferer(headers, referer);
    HttpSimpleRequest made = request(url, cookies, std::move(headers), boost::beast::http::verb::post);
    // The form is put in the body unchanged; the Content-Type above declares it URL-encoded, so no
    // encoding happens here.
    made.content = form;
    return made;
}

void setIgViewProperties(HttpCookies&, int, int) {}

void setIgViewProperties(HttpCookies&) {}

} // namespace orvane::instagram
