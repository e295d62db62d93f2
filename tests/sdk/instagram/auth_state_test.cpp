// Auth, AuthToken and AuthResponseInfo: the token's cookie, the first two
// requests of a login, the csrf token and the password key read from pages,
// and the login answer record.
#include "orvane/http/http_utils.h"
#include "orvane/instagram/auth.h"
#include "support/test_service_hosts.h"

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane::http;
using namespace orvane::instagram;

namespace {

// The comma operator calls useTestServiceHosts during static initialisation and yields true. The
// first test asserts the flag, so it is referenced.
const bool kAuthStateHosts = (framory::test::useTestServiceHosts(), true);

// A response from the service root with the given body and cookies.
HttpSimpleResponse page(std::string body, HttpCookies cookies = {})
{
    HttpSimpleResponse response;
    response.content = std::move(body);
    response.cookies = std::move(cookies);
    response.url = "https://www.svc.test/";
    return response;
}

// Wraps JSON the way the pages carry it: assigned to window._sharedData inside a script tag.
std::string sharedData(const std::string& json)
{
    return "<script>window._sharedData = " + json + ";</script>";
}

// bytes × 2 copies of one hex digit, which decode to that many bytes: hexKey(32) is 64 'a's, that
// is 32 bytes of 0xaa.
std::string hexKey(int bytes, char digit = 'a')
{
    return std::string(static_cast<std::size_t>(bytes) * 2, digit);
}

// Builds config.encryption JSON. key and keyId are inserted verbatim, so callers pass quoted
// strings, null or bare numbers, and an empty version leaves the version member out.
std::string encryption(const std::string& key, const std::string& keyId, const std::string& version = R"("10")")
{
    return R"({"config":{"encryption":{"key_id":)" + keyId + R"(,"public_key":)" + key +
           (version.empty() ? "" : R"(,"version":)" + version) + "}}}";
}

} // namespace

TEST(AuthToken, CarriesOnlyTheSessionId)
{
    ASSERT_TRUE(kAuthStateHosts);
    // Only sessionid is carried. An empty id gives no cookie, csrftoken is ignored, and Set-Cookie
    // headers match regardless of case; without a sessionid the id is empty.
    EXPECT_TRUE(AuthToken().getCookies().empty());
    EXPECT_TRUE(AuthToken(std::string()).getCookies().empty());
    EXPECT_EQ(AuthToken(std::string("s1")).getCookies(), (HttpCookies{{"sessionid", "s1"}}));
    EXPECT_EQ(AuthToken(HttpCookies{{"sessionid", "s2"}, {"csrftoken", "c"}}).getSessionId(), "s2");
    EXPECT_EQ(AuthToken(HttpHeaders{{"Set-Cookie", "csrftoken=c; Path=/"}, {"set-cookie", "sessionid=s3; Path=/"}})
                  .getSessionId(),
              "s3");
    EXPECT_EQ(AuthToken(HttpHeaders{{"Set-Cookie", "csrftoken=c"}}).getSessionId(), "");
}

TEST(Auth, FirstRequestsOfALogin)
{
    Auth auth("s1");
    // The init request always goes to the root. The URL passed in becomes the value of the last
    // header, and with an empty URL no header follows Upgrade-Insecure-Requests.
    const HttpSimpleRequest init = auth.createInitRequest("https://www.svc.test/challenge/");
    EXPECT_EQ(init.url, "https://www.svc.test/");
    EXPECT_EQ(init.method, boost::beast::http::verb::get);
    EXPECT_EQ(init.cookies, (HttpCookies{{"sessionid", "s1"}}));
    ASSERT_GE(init.headers.size(), 2u);
    EXPECT_EQ(init.headers[init.headers.size() - 2].name, "Upgrade-Insecure-Requests");
    EXPECT_EQ(init.headers.back().value, "https://www.svc.test/challenge/");
    EXPECT_EQ(Auth().createInitRequest("").headers.back().name, "Upgrade-Insecure-Requests");

    const HttpSimpleResponse root = page(sharedData(R"({"config":{"csrf_token":"from-page"},"rollout_hash":"r9",)"
                                                    R"("encryption":{"key_id":"87","public_key":")" +
                                                    hexKey(32) + R"(","version":"10"}})"),
                                         {{"csrftoken", "from-cookie"}, {"mid", "m"}});
    // Reading the root page fills the csrf token, rollout hash, key id and decoded public key,
    // with the page's csrf value preferred over the csrftoken cookie. The login page request
    // reuses the page's cookies.
    const HttpSimpleRequest loginPage = auth.createLoginPageRequest(root);
    EXPECT_EQ(loginPage.url, "https://www.svc.test/accounts/login/?__a=1");
    EXPECT_EQ(loginPage.headers.GetHeader("Referer"), "https://www.svc.test/accounts/login/");
    EXPECT_EQ(loginPage.headers.GetHeader("X-Requested-With"), "XMLHttpRequest");
    EXPECT_EQ(loginPage.cookies, root.cookies);
    EXPECT_EQ(auth.csrfToken(), "from-page");
    EXPECT_EQ(auth.rolloutHash(), "r9");
    EXPECT_EQ(auth.keyId(), 87);
    EXPECT_EQ(auth.publicKey(), std::vector<unsigned char>(32, 0xaa));

    // A page without them keeps what was read.
    auth.createLoginPageRequest(page("<html></html>"));
    EXPECT_EQ(auth.csrfToken(), "from-page");
    EXPECT_EQ(auth.rolloutHash(), "r9");
    EXPECT_EQ(auth.keyId(), 87);
}

TEST(Auth, CsrfTokenFromThePageElseTheCookie)
{
    Auth auth;
    // The body is bare JSON, not shared data, and its csrf_token still wins over the cookie.
    auth.updateCsrf(page(R"({"csrf_token":"p1"})", {{"csrftoken", "c1"}}));
    EXPECT_EQ(auth.csrfToken(), "p1");
    // Without a value on the page, the cookie is used.
    auth.updateCsrf(page("{}", {{"csrftoken", "c2"}}));
    EXPECT_EQ(auth.csrfToken(), "c2");
    // An empty page value with no cookie changes nothing, so the earlier c2 stays.
    auth.updateCsrf(page(R"({"csrf_token":""})"));
    EXPECT_EQ(auth.csrfToken(), "c2");
}

TEST(Auth, PublicKeyOnlyWhenEveryPartIsUsable)
{
    struct Row {
        const char* what;
        std::string body;
        bool taken;
        boost::optional<int> keyId;
        std::size_t keyBytes;
        std::string version;
    };
    const std::string good = "\"" + hexKey(32) + "\"";
    // A key is taken only if public_key is null or a string of exactly 64 hex digits (32 bytes),
    // and key_id is a string holding an int in range, signed allowed. A numeric key_id, a wrong
    // length, a non-hex digit or missing shared data rejects the whole record. Member names match
    // regardless of case.
    const std::vector<Row> rows = {
        {"32 bytes", sharedData(encryption(good, R"("87")")), true, 87, 32, "10"},
        {"key id 300 is kept", sharedData(encryption(good, R"("300")")), true, 300, 32, "10"},
        {"signed key id", sharedData(encryption(good, R"("-4")")), true, -4, 32, "10"},
        {"no version", sharedData(encryption(good, R"("5")", "")), true, 5, 32, ""},
        {"null key", sharedData(encryption("null", R"("5")")), true, 5, 0, "10"},
        {"capitals", sharedData(R"({"ENCRYPTION":{"key_id":"6","public_key":)" + good + "}}"), true, 6, 32, ""},
        {"31 bytes", sharedData(encryption("\"" + hexKey(31) + "\"", R"("5")")), false, {}, 0, ""},
        {"33 bytes", sharedData(encryption("\"" + hexKey(33) + "\"", R"("5")")), false, {}, 0, ""},
        {"odd length", sharedData(encryption("\"" + hexKey(32) + "a\"", R"("5")")), false, {}, 0, ""},
        {"not hex", sharedData(encryption("\"" + hexKey(31) + "zz\"", R"("5")")), false, {}, 0, ""},
        {"key not a string", sharedData(encryption("12", R"("5")")), false, {}, 0, ""},
        {"empty key id", sharedData(encryption(good, R"("")")), false, {}, 0, ""},
        {"key id not a number", sharedData(encryption(good, R"("5a")")), false, {}, 0, ""},
        {"key id too large", sharedData(encryption(good, R"("2147483648")")), false, {}, 0, ""},
        {"key id a number", sharedData(encryption(good, "5")), false, {}, 0, ""},
        {"no shared data", encryption(good, R"("5")"), false, {}, 0, ""},
        {"shared data not JSON", "<script>window._sharedData = {oops};</script>", false, {}, 0, ""},
        // Walked in key order: "b" after "a", so its key stays.
        {"two members",
         sharedData(R"({"b":{"encryption":{"key_id":"2","public_key":")" + hexKey(32, 'b') +
                    R"("}},"a":{"encryption":{"key_id":"1","public_key":")" + hexKey(32, 'a') + R"("}}})"),
         true, 2, 32, ""},
    };
    for (const Row& row : rows) {
        Auth auth;
        auth.updatePublicKey(page(row.body));
        EXPECT_EQ(auth.keyId(), row.keyId) << row.what;
        EXPECT_EQ(auth.publicKey().size(), row.keyBytes) << row.what;
        // keyVersion starts at 10 and stays there when nothing is taken; a taken key without a
        // version sets it to empty.
        EXPECT_EQ(auth.keyVersion(), row.taken ? row.version : "10") << row.what;
    }
    Auth auth;
    auth.updatePublicKey(page(rows[0].body));
    auth.updatePublicKey(page(rows[6].body));   // a bad key later changes nothing
    EXPECT_EQ(auth.keyId(), 87);
    EXPECT_EQ(auth.publicKey().size(), 32u);
}

TEST(AuthResponseInfo, ReadsTheLoginAnswer)
{
    // Member names match regardless of case (Two_Factor_Required), and the fields nested in
    // two_factor_info are read. The message nested under other does not replace the top-level one.
    const AuthResponseInfo full = AuthResponseInfo::parseResponse(
        R"({"Two_Factor_Required":true,"user":false,"two_factor_info":{"username":"u",)"
        R"("obfuscated_phone_number":"+1 *** 12","two_factor_identifier":"id"},"message":"m","status":"fail",)"
        R"("checkpoint_url":"/challenge/1/","other":{"message":"inner"}})");
    EXPECT_TRUE(full.twoFactorRequired);
    EXPECT_EQ(full.user, false);
    EXPECT_EQ(full.twoFactorUsername, "u");
    EXPECT_EQ(full.obfuscatedPhoneNumber, "+1 *** 12");
    EXPECT_EQ(full.twoFactorIdentifier, "id");
    EXPECT_EQ(full.message, "m");
    EXPECT_EQ(full.status, "fail");
    EXPECT_EQ(full.checkpointUrl, "/challenge/1/");

    struct Row {
        const char* text;
        bool twoFactor;
        boost::optional<bool> user;
        std::string message;
    };
    // Nulls and wrongly typed values leave the defaults, except that the strings "1" and "TRUE"
    // count as true. For a repeated member the last one wins, and a later null clears an earlier
    // value. Truncated JSON, non-JSON and an empty text give every default, even when a member was
    // read before the cut.
    const std::vector<Row> rows = {
        {R"({"two_factor_required":null,"user":null,"message":null})", false, boost::none, ""},
        {R"({"user":"yes","message":"a","message":"b"})", false, boost::none, "b"},
        {R"({"user":"1","two_factor_required":"TRUE"})", true, true, ""},
        {R"({"message":"a","user":false,"message":null})", false, false, ""},
        {R"({"user":true,"message":"cut)", false, boost::none, ""},
        {R"({"user":true,"message":"cut"})", false, true, "cut"},
        {"<html>not json</html>", false, boost::none, ""},
        {"", false, boost::none, ""},
    };
    for (const Row& row : rows) {
        const AuthResponseInfo info = AuthResponseInfo::parseResponse(row.text);
        EXPECT_EQ(info.twoFactorRequired, row.twoFactor) << row.text;
        EXPECT_EQ(info.user, row.user) << row.text;
        EXPECT_EQ(info.message, row.message) << row.text;
    }
}
