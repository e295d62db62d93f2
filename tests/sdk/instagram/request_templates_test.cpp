/*
 * Checks that the page, ajax GET and ajax form POST builders set URL, method, HTTP/1.1, body and
 * cookies as given, and that they emit headers in a fixed order. The headers are compared as
 * ordered "Name: value" lines, so a change in order fails the test just as a change in text does.
 * A Referer header appears only when the referrer is non-empty, and the POST builder adds an
 * X-CSRFtoken header only when a csrftoken cookie is present.
 */
#include "orvane/instagram/request_templates.h"
#include "request_lines.h"

#include <gtest/gtest.h>

using namespace orvane::instagram;
using orvane::http::HttpCookies;
using framory::test::headerLines;
using orvane::http::HttpSimpleRequest;

namespace {

using Lines = std::vector<std::string>;

} // namespace

TEST(RequestTemplates, PageGet)
{
    const HttpCookies cookies{{"sessionid", "s"}, {"csrftoken", "c"}};
    // The URL is kept byte for byte, percent escape included, and the referrer becomes the last
    // header.
    const auto request = prepareSimpleGetPageRequest("https://www.svc.test/u/?a=%20", cookies, "https://www.svc.test/");
    EXPECT_EQ(request.url, "https://www.svc.test/u/?a=%20");
    EXPECT_EQ(request.method, boost::beast::http::verb::get);
    EXPECT_EQ(request.version, 11);
    EXPECT_EQ(request.content, "");
    EXPECT_EQ(request.cookies, cookies);
    EXPECT_EQ(headerLines(request),
              (Lines{"Accept-Language: en-US",
                     "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8",
                     "Pragma: no-cache", "Cache-Control: no-cache", "Referer: https://www.svc.test/"}));
    // With no referrer or an empty one, the Referer header is left out, leaving 4 headers.
    EXPECT_EQ(headerLines(prepareSimpleGetPageRequest("u", cookies)).size(), 4u);
    EXPECT_EQ(headerLines(prepareSimpleGetPageRequest("u", cookies, "")).size(), 4u);
}

TEST(RequestTemplates, AjaxGet)
{
    // Unlike the page GET, the ajax GET has no Accept header, and X-Requested-With comes after
    // Referer.
    const auto request = prepareAjaxGetRequest("u", {}, "r");
    EXPECT_EQ(request.method, boost::beast::http::verb::get);
    EXPECT_TRUE(request.cookies.empty());
    EXPECT_EQ(headerLines(request), (Lines{"Accept-Language: en-US", "Pragma: no-cache", "Cache-Control: no-cache",
                                           "Referer: r", "X-Requested-With: XMLHttpRequest"}));
    EXPECT_EQ(headerLines(prepareAjaxGetRequest("u", {}, "")),
              (Lines{"Accept-Language: en-US", "Pragma: no-cache", "Cache-Control: no-cache",
                     "X-Requested-With: XMLHttpRequest"}));
}

TEST(RequestTemplates, AjaxFormPost)
{
    const HttpCookies cookies{{"csrftoken", "tok"}, {"mid", "m"}};
    // The csrftoken cookie value, "tok", is copied into the first header, X-CSRFtoken.
    const auto request = prepareAjaxPostRequest("u", cookies, "r", "username=a%20b&x=1");
    EXPECT_EQ(request.method, boost::beast::http::verb::post);
    EXPECT_EQ(request.content, "username=a%20b&x=1");
    EXPECT_EQ(request.cookies, cookies);
    EXPECT_EQ(headerLines(request),
              (Lines{"X-CSRFtoken: tok", "Accept-Language: en-US", "X-Instagram-Ajax: 1",
                     "X-Requested-With: XMLHttpRequest", "Accept: application/json, text/javascript, */*; q=0.01",
                     "Content-Type: application/x-www-form-urlencoded; charset=UTF-8", "Pragma: no-cache",
                     "Cache-Control: no-cache", "Referer: r"}));

    // Without a csrftoken cookie and with an empty referrer, both X-CSRFtoken and Referer are
    // dropped, so 9 headers become 7.
    const auto anonymous = prepareAjaxPostRequest("u", {{"mid", "m"}}, "", "");
    const auto lines = headerLines(anonymous);
    EXPECT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines.front(), "Accept-Language: en-US");
    EXPECT_EQ(lines.back(), "Cache-Control: no-cache");

    // Calling setIgViewProperties with a size, or with its defaults, is expected to leave these
    // cookies unchanged.
    HttpCookies unchanged = cookies;
    setIgViewProperties(unchanged, 1280, 720);
    setIgViewProperties(unchanged);
    EXPECT_EQ(unchanged, cookies);
}
