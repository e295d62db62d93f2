/*
 * Checks the header list and cookie map record types, and the request and response records. Header
 * lookups match names without regard to case and act on the first field of a name. Adding lists
 * sets each name once. For cookies, an empty value means deletion. The records keep their
 * defaults, and their moved-from string and container fields end up empty. The pairs helper
 * flattens a header list so whole lists compare in order.
 */
#include "orvane/http/http_records.h"

#include <gtest/gtest.h>

using namespace orvane::http;

namespace {

// Copies every field in list order, duplicates included, so tests see exactly what the list holds.
std::vector<std::pair<std::string, std::string>> pairs(const HttpHeaders& headers)
{
    std::vector<std::pair<std::string, std::string>> list;
    for (const auto& h : headers)
        list.emplace_back(h.name, h.value);
    return list;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

} // namespace

TEST(HttpHeaders, EmptyListLookups)
{
    HttpHeaders headers;
    EXPECT_EQ(headers.Find("Accept"), headers.end());
    EXPECT_EQ(headers.GetHeader("Accept"), "");
    // On a missing name, FindOrAdd appends a field with an empty value and returns a reference to
    // it.
    HttpHeader& added = headers.FindOrAdd("Accept");
    EXPECT_EQ(added.name, "Accept");
    EXPECT_EQ(added.value, "");
    EXPECT_EQ(headers.size(), 1u);
}

TEST(HttpHeaders, FirstOfANameIsReadAndSetInPlace)
{
    HttpHeaders headers{{"Accept", "a"}, {"accept", "b"}};
    // The lookup ignores case and stops at the first match, so "a" wins over the later "accept".
    EXPECT_EQ(headers.GetHeader("ACCEPT"), "a");

    // Only the first match changes; the second field keeps "b".
    headers.SetHeader("accept", std::string("c"));
    EXPECT_EQ(pairs(headers), (Pairs{{"Accept", "c"}, {"accept", "b"}}));

    headers["x-csrftoken"] = "t1";
    // Indexing by name appended "x-csrftoken". SetHttpHeader then finds it despite the different
    // case and keeps the stored spelling.
    SetHttpHeader(headers, "X-CSRFtoken", "t2");
    EXPECT_EQ(pairs(headers), (Pairs{{"Accept", "c"}, {"accept", "b"}, {"x-csrftoken", "t2"}}));
    // The vector's own index still works beside the name index.
    EXPECT_EQ(headers[1].value, "b");
}

TEST(HttpHeaders, NameMustMatchInFull)
{
    const HttpHeaders headers{{"Content-Type2", "x"}};
    // A name that merely begins with the wanted one does not match, so the result is empty.
    EXPECT_EQ(GetHttpHeaderValue(headers, "Content-Type"), "");
}

TEST(HttpHeaders, AddingListsSetsEachNameOnce)
{
    HttpHeaders target;
    // Fields are applied one by one as sets, so "a" overwrites the "A" just added. The result is
    // one field with value 2 and the first spelling.
    target += HttpHeaders{{"A", "1"}, {"a", "2"}};
    EXPECT_EQ(pairs(target), (Pairs{{"A", "2"}}));

    HttpHeaders common{{"User-Agent", "ua"}, {"Accept", "*/*"}};
    // The sum keeps the left side's order and spelling: "accept" replaces Accept's value in place,
    // and Range is appended.
    const HttpHeaders sum = common + HttpHeaders{{"accept", "text/html"}, {"Range", "bytes=0-"}};
    EXPECT_EQ(pairs(sum), (Pairs{{"User-Agent", "ua"}, {"Accept", "text/html"}, {"Range", "bytes=0-"}}));
    // ApplyHeaders changes its first argument and returns that same object.
    EXPECT_EQ(&ApplyHeaders(common, HttpHeaders{{"X", "1"}}), &common);
    EXPECT_EQ(common.GetHeader("x"), "1");
}

TEST(HttpHeaders, RegexLookupGivesWholeValueOfHeaderWithNonEmptyGroup)
{
    const HttpHeaders headers{{"Link", "none"}, {"link", "<a>; rel=next"}, {"Other", "rel=prev"}};
    // Only fields with the name are searched, in order. "none" has no match, so the second Link's
    // whole value is returned, not the group. "Other" matches the pattern but has the wrong name.
    EXPECT_EQ(headers.GetHeaderRegex("LINK", "rel=(\\w+)"), "<a>; rel=next");
    // A group that matches empty counts as no match, so the result is empty.
    EXPECT_EQ(GetHttpHeaderValueRegex(headers, "Link", "rel=(x*)"), "");
    EXPECT_EQ(headers.GetHeaderRegex("Missing", "(.)"), "");
}

TEST(HttpHeaders, ApplyCookies)
{
    const HttpCookies none;
    const HttpHeaders withCookie{{"cookie", "a=1"}};
    EXPECT_EQ(pairs(withCookie.ApplyCookies(none)), pairs(withCookie));
    EXPECT_EQ(pairs(HttpHeaders().ApplyCookies(none)), Pairs{});

    const HttpCookies b{{"b", "2"}};
    // Cookies are appended to an existing Cookie field after "; ".
    EXPECT_EQ(pairs(withCookie.ApplyCookies(b)), (Pairs{{"cookie", "a=1; b=2"}}));
    // An empty Cookie field is filled without a separator.
    EXPECT_EQ(pairs(ApplyCookies(HttpHeaders{{"Cookie", ""}}, b)), (Pairs{{"Cookie", "b=2"}}));
    // With no Cookie field, one named "Cookie" is appended at the end.
    EXPECT_EQ(pairs(HttpHeaders{{"Accept", "x"}}.ApplyCookies(b)), (Pairs{{"Accept", "x"}, {"Cookie", "b=2"}}));
}

TEST(HttpCookies, EmptyValueDeletes)
{
    HttpCookies cookies{{"sid", "1"}, {"mid", "2"}};
    // An empty value removes the name. For a name that is not present, nothing changes.
    cookies.SetCookie("sid", "");
    cookies.SetCookie("absent", "");
    EXPECT_EQ(cookies, (HttpCookies{{"mid", "2"}}));
    EXPECT_EQ(cookies.GetValue("sid"), "");
    // GetValue gives empty for a missing name; GetValueOpt tells missing apart from present.
    EXPECT_FALSE(cookies.GetValueOpt("sid"));
    EXPECT_EQ(cookies.GetValueOpt("mid").value_or(""), "2");

    // Building from one pair with an empty value stores nothing.
    EXPECT_TRUE(HttpCookies(HttpCookies::Cookie("sid", "")).empty());
    EXPECT_EQ(HttpCookies(HttpCookies::Cookie("sid", "x")).GetValue("sid"), "x");
}

TEST(HttpCookies, MergeAddsReplacesAndDeletes)
{
    HttpCookies target{{"keep", "1"}, {"replace", "old"}, {"drop", "x"}};
    HttpCookies source{{"replace", "new"}, {"add", "2"}};
    source["drop"] = "";   // only the map's own operations can store an empty value
    // Each source pair goes through the deleting rule: "replace" is overwritten, "add" is
    // inserted, and the empty "drop" removes the target's "drop".
    MergeCookies(target, source);
    EXPECT_EQ(target, (HttpCookies{{"keep", "1"}, {"replace", "new"}, {"add", "2"}}));
    EXPECT_EQ((HttpCookies{{"a", "1"}} + HttpCookies{{"b", "2"}}), (HttpCookies{{"a", "1"}, {"b", "2"}}));
}

TEST(HttpRecords, DefaultsAndMovedFrom)
{
    HttpSimpleRequest request;
    EXPECT_EQ(request.method, boost::beast::http::verb::get);
    EXPECT_EQ(request.version, 11);

    request = {"http://h/", {{"a", "1"}}, {{"X", "y"}}, boost::beast::http::verb::post, "body", 10, {}};
    HttpSimpleRequest taken(std::move(request));
    EXPECT_EQ(taken.url, "http://h/");
    // The move empties the string and container fields. method and version keep their values in
    // the source.
    EXPECT_TRUE(request.url.empty() && request.content.empty() && request.cookies.empty() && request.headers.empty());
    EXPECT_EQ(request.method, boost::beast::http::verb::post);
    EXPECT_EQ(request.version, 10);

    const auto status = boost::system::errc::make_error_code(boost::system::errc::timed_out);
    // The first code is the transport error. The second is stored in the optional httpError.
    HttpSimpleResponse response(status, status, {{"c", "1"}}, {{"H", "v"}}, "body", "http://h/");
    HttpSimpleResponse moved;
    moved = std::move(response);
    EXPECT_EQ(moved.content, "body");
    EXPECT_TRUE(response.url.empty() && response.content.empty() && response.cookies.empty() &&
                response.headers.empty());
    // Move assignment also leaves both codes in the source while emptying url, content, cookies
    // and headers.
    EXPECT_EQ(response.error, status);
    ASSERT_TRUE(response.httpError);
    EXPECT_EQ(*response.httpError, status);

    // With a single code, the constructor leaves httpError empty.
    EXPECT_FALSE(HttpSimpleResponse(status, {}, {}, "", "u").httpError);
}
