// The text forms of the tree readers: parse, read, replace the record.
#include "orvane/instagram/answer_parsers.h"
#include "orvane/instagram/post_user_parsers.h"
#include "record_text.h"
#include "support/test_service_hosts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace orvane::instagram;
using framory::test::recordText;

TEST(TreeParsers, ReadPostsAndUsersFromText)
{
    // This test has no fixture, so it switches to the test hosts itself before any permalink is
    // built.
    framory::test::useTestServiceHosts();
    InstagramElementDescription post;
    post.caption = "old";
    // parseElementJson replaces the whole record: the old caption is gone, leaving only the
    // shortcode and its permalink.
    EXPECT_TRUE(parseElementJson(R"({"shortcode":"abc"})", post));
    InstagramElementDescription expected;
    expected.shortcode = "abc", expected.permalink = "https://www.svc.test/p/abc/";
    EXPECT_EQ(recordText(post), recordText(expected));

    post.caption = "kept";
    // With both flags true the caption is kept and the thumbnail copies display_url.
    // parseElementJson with false, true clears the caption but still copies the thumbnail.
    EXPECT_TRUE(parseElementJsonV2(R"({"display_url":"d"})", post, true, true));
    EXPECT_EQ(post.caption, "kept");
    EXPECT_EQ(post.thumbnailUrl, "d");
    EXPECT_TRUE(parseElementJson(R"({"display_url":"e"})", post, false, true));
    EXPECT_EQ(post.caption, "");
    EXPECT_EQ(post.thumbnailUrl, "e");

    UserDescription user;
    user.biography = "old";
    user.mediaCount = 4;
    // parseUserJson replaces the record, dropping the earlier biography and mediaCount.
    EXPECT_TRUE(parseUserJson(R"({"username":"u","is_private":true})", user));
    UserDescription expectedUser;
    expectedUser.username = "u", expectedUser.isPrivate = true;
    EXPECT_EQ(recordText(user), recordText(expectedUser));
    // V2 replaces too: a null full name leaves an all-default record, dropping the username and
    // the private flag.
    EXPECT_TRUE(parseUserJsonV2(R"({"full_name":null})", user));
    EXPECT_EQ(recordText(user), recordText(UserDescription()));
}

TEST(TreeParsers, ReadPagingAndStatusFromText)
{
    PageInfoDescription paging;
    paging.count = 3;
    // The preset count 3 does not survive the read.
    EXPECT_TRUE(parsePageInfo(R"({"has_next_page":true,"end_cursor":"c1"})", paging));
    PageInfoDescription expected;
    expected.hasNextPage = true, expected.endCursor = std::string("c1");
    EXPECT_EQ(recordText(paging), recordText(expected));
    // A whole answer instead of its page_info object holds no paging keys.
    EXPECT_TRUE(parsePageInfoV2(R"({"data":{"page_info":{"has_next_page":true}}})", paging));
    EXPECT_EQ(recordText(paging), recordText(PageInfoDescription()));

    StatusDescription status;
    // A false spam member sets isSpam to false, not absent.
    EXPECT_TRUE(parseStatusJson(R"({"status":"OK","message":"login_required","spam":false})", status));
    EXPECT_EQ(status.isOk, true);
    EXPECT_EQ(status.isLoggedOut, true);
    EXPECT_EQ(status.isSpam, false);
    // V2 replaces the record, so the earlier isLoggedOut becomes absent.
    EXPECT_TRUE(parseStatusJsonV2(R"({"status":"fail"})", status));
    EXPECT_EQ(status.isOk, false);
    EXPECT_FALSE(status.isLoggedOut);
}

TEST(TreeParsers, TextThatIsNotJsonThrowsAndKeepsTheRecord)
{
    // 600 nested brackets exceed the parser's limit of 512 levels.
    const std::string deep = "{\"a\":" + std::string(600, '[') + std::string(600, ']') + "}";
    // Empty text, an unclosed object, trailing text after the value and too-deep nesting all throw
    // parse_error before the record is touched.
    for (const std::string& text : {std::string(), std::string("{"), std::string("{\"id\":\"1\"} x"), deep}) {
        InstagramElementDescription post;
        post.id = "kept";
        EXPECT_THROW(parseElementJson(text, post), nlohmann::json::parse_error) << text.substr(0, 20);
        EXPECT_EQ(post.id, "kept");

        UserDescription user;
        user.id = "kept";
        EXPECT_THROW(parseUserJson(text, user), nlohmann::json::parse_error);
        EXPECT_EQ(user.id, "kept");

        StatusDescription status;
        status.message = "kept";
        EXPECT_THROW(parseStatusJson(text, status), nlohmann::json::parse_error);
        EXPECT_EQ(status.message, "kept");

        PageInfoDescription paging;
        paging.count = 1;
        EXPECT_THROW(parsePageInfo(text, paging), nlohmann::json::parse_error);
        EXPECT_EQ(paging.count, 1);
    }

    InstagramElementDescription post;
    // An empty array is valid JSON, yet a post reader still throws parse_error for it.
    EXPECT_THROW(parseElementJson("[]", post), nlohmann::json::parse_error);
    // The message is checked only if the throw happens; there is no failure when nothing is
    // thrown.
    try {
        parseElementJson(deep, post);
    } catch (const nlohmann::json::parse_error& error) {
        EXPECT_STREQ(error.what(), "[json.exception.parse_error.101] parse error: nesting deeper than 512 levels");
    }
}
