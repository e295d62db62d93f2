/*
 * Checks that the log redaction functions mask secret values as *** and leave other text alone.
 * redact rewrites a whole text and must find secret-named fields in several syntaxes: header
 * lines, query and form pairs, cookie strings, JSON members, and JSON escaped inside a JSON
 * string. redact_header and is_secret_name decide for a single header name, without regard to
 * letter case. The last test builds a record of two million characters to check that a whole page
 * can pass through redact.
 */
#include "orvane/redact.h"

#include <gtest/gtest.h>

using namespace orvane;

TEST(Redact, MasksSecretsInEveryShape)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        // Header lines, as an HTTP header dump shows them.
        {"GET / HTTP/1.1\r\nHost: example.org\r\nCookie: sessionid=abc; mid=x\r\nAccept: */*\r\n",
         "GET / HTTP/1.1\r\nHost: example.org\r\nCookie: ***\r\nAccept: */*\r\n"},
        {"Set-Cookie: csrftoken=q1w2; Path=/; Secure", "Set-Cookie: ***"},
        {"authorization: Bearer eyJhbGciOi", "authorization: ***"},
        {"X-CSRFToken: 9f8e7d\nX-Requested-With: XMLHttpRequest",
         "X-CSRFToken: ***\nX-Requested-With: XMLHttpRequest"},
        // Query strings, forms, cookie strings.
        {"https://host/api?sessionid=abc%3A1&count=12", "https://host/api?sessionid=***&count=12"},
        {"username=jo&enc_password=#PWD:10:1:abc==&queryParams={}",
         "username=jo&enc_password=***&queryParams={}"},
        {"sessionid=s1; csrftoken=c2; ds_user_id=7", "sessionid=***; csrftoken=***; ds_user_id=7"},
        // JSON members, escaped quotes inside the value.
        {R"({"user":"jo","password":"p\"w","status":"ok"})", R"({"user":"jo","password":"***","status":"ok"})"},
        {R"({"csrf_token" : "abc", "authenticated": true})", R"({"csrf_token" : "***", "authenticated": true})"},
        // JSON text inside a JSON string.
        {R"({"variables":"{\"sessionid\":\"s1\",\"first\":12}"})",
         R"({"variables":"{\"sessionid\":\"***\",\"first\":12}"})"},
        // Nothing secret: unchanged.
        {"[InstagramParseProcess] 12 posts, next=QVFE", "[InstagramParseProcess] 12 posts, next=QVFE"},
        {"Error: 404 Not Found", "Error: 404 Not Found"},
        {"", ""},
    };
    // The streamed input names the failing row, since all cases share one EXPECT.
    for (const Case& c : cases)
        EXPECT_EQ(redact(c.text), c.expected) << c.text;
}

TEST(Redact, HeaderValues)
{
    EXPECT_EQ(redact_header("Cookie", "sessionid=abc"), redactedValue);
    EXPECT_EQ(redact_header("PROXY-AUTHORIZATION", "Basic dTpw"), redactedValue);
    // A header name that is not secret keeps its value exactly as given.
    EXPECT_EQ(redact_header("X-IG-App-ID", "936619743392459"), "936619743392459");
    // "author" is a prefix of "authorization" but is not secret, so only a whole name matches.
    EXPECT_FALSE(is_secret_name("author"));
    EXPECT_TRUE(is_secret_name("SessionID"));
}

TEST(Redact, LongPagesStayLinear)
{
    // A whole downloaded page in one record must not blow up the matcher.
    std::string page(2'000'000, 'a');
    page += "\"sessionid\":\"zz\"";
    const std::string masked = redact(page);
    // 17 is the length of "sessionid":"***" with its four quotes and colon (1+9+1+1+1+3+1), so the
    // end of the page must already be masked.
    EXPECT_EQ(masked.substr(masked.size() - 17), "\"sessionid\":\"***\"");
}
