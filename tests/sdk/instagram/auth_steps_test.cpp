// The login state's posts and answer readings: the login post (envelope or,
// only when allowed, the plain password), the login answer's four outcomes
// and the checkpoint address, and the checkpoint, two-factor and logout
// requests. Every form value is percent-encoded.
#include "envelope_keys.h"
#include "orvane/http/http_error.h"
#include "orvane/instagram/auth.h"
#include "request_lines.h"
#include "support/test_service_hosts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane::http;
using namespace orvane::instagram;
using framory::test::headerLines;

namespace {

// The comma expression calls useTestServiceHosts() while this file's statics are initialised,
// before any test body runs, and leaves true. LoginPost asserts it, so the variable is read.
const bool kTestHosts = (framory::test::useTestServiceHosts(), true);

// Builds a fake response. A status other than 200 is kept only as an error code of that number in
// the HTTP error category, so answer(body, 400) has error 400 and a 200 answer has no error. The
// URL is always the site root.
HttpSimpleResponse answer(std::string body, int status = 200, HttpCookies cookies = {}, HttpHeaders headers = {})
{
    HttpSimpleResponse response;
    response.content = std::move(body);
    response.cookies = std::move(cookies);
    response.headers = std::move(headers);
    if (status != 200)
        response.error = boost::system::error_code(status, get_http_error_category());
    response.url = "https://www.svc.test/";
    return response;
}

// Each call builds a new EnvelopeKeyPair, so the key is fresh and random and its secret half is
// thrown away. Tests can therefore check only the prefix of an encrypted password, not its
// plaintext.
std::string keyHex()
{
    return framory::test::lowerHex(framory::test::EnvelopeKeyPair().publicKey);
}

// A root page carrying the password key, a csrf token and a rollout hash.
HttpSimpleResponse rootPage(const std::string& keyId)
{
    // The key id goes in as a JSON string, so rows like "300" or "-1" reach the reader as text.
    // The version "10" shows up again in the expected envelope prefix as ":10:", and "c1" and "r9"
    // are the csrf token and rollout hash the login post may use.
    return answer(R"(<script>window._sharedData = {"config":{"csrf_token":"c1"},"rollout_hash":"r9",)"
                  R"("encryption":{"key_id":")" +
                  keyId + R"(","public_key":")" + keyHex() + R"(","version":"10"}};</script>)");
}

// The body's fields in order, split at "&".
std::vector<std::string> formFields(const std::string& body)
{
    // Because splitAt always pushes the tail, "a=1&b=2" gives {"a=1", "b=2"} and an empty body
    // gives one empty field, never an empty list.
    return framory::test::splitAt(body, '&');
}

// These are the fixed middle lines of every form post's header list. headerLines is compared as a
// vector, so their order counts.
const std::vector<std::string> kFormHeaders = {
    "Origin: https://www.svc.test",   "Content-Type: application/x-www-form-urlencoded",
    "Accept-Language: en-US",         "Pragma: no-cache",
    "Cache-Control: no-cache",
};

// The expected order is: Referer, the five fixed lines, X-CSRFtoken only when csrf is not empty,
// X-Requested-With, then X-Instagram-Ajax. So formHeaders(url, "", "1") gives eight lines and a
// non-empty csrf gives nine.
std::vector<std::string> formHeaders(const std::string& referer, const std::string& csrf, const std::string& ajax)
{
    std::vector<std::string> lines{"Referer: " + referer};
    lines.insert(lines.end(), kFormHeaders.begin(), kFormHeaders.end());
    if (!csrf.empty())
        lines.push_back("X-CSRFtoken: " + csrf);
    lines.push_back("X-Requested-With: XMLHttpRequest");
    lines.push_back("X-Instagram-Ajax: " + ajax);
    return lines;
}

} // namespace

// The root page gives key 87, csrf token c1 and rollout hash r9. The login page answer passed here
// carries the cookie csrftoken=c2, and the post uses c2 in both its header and its cookie, so the
// later token replaces the page's c1. The rollout hash fills X-Instagram-Ajax.
TEST(LoginPost, HeadersAndEncodedBody)
{
    ASSERT_TRUE(kTestHosts);
    Auth auth;
    auth.createLoginPageRequest(rootPage("87"));
    // The user name and password hold "&", space and "+", which must come out as %26, %20 and %2B:
    // a space is never written as "+".
    const HttpSimpleRequest post =
        auth.createAuthRequest(answer("{}", 200, {{"csrftoken", "c2"}}), "a&b c+d", "p&w+d");
    EXPECT_EQ(post.method, boost::beast::http::verb::post);
    EXPECT_EQ(post.url, "https://www.svc.test/accounts/login/ajax/");
    EXPECT_EQ(post.version, 11);
    EXPECT_EQ(headerLines(post), formHeaders("https://www.svc.test/accounts/login/", "c2", "r9"));
    EXPECT_EQ(post.cookies.GetValue("csrftoken"), "c2");
    const auto fields = formFields(post.content);
    ASSERT_EQ(fields.size(), 4u) << post.content;
    EXPECT_EQ(fields[0], "username=a%26b%20c%2Bd");
    // Only the encoded prefix with the page's version 10 is fixed. The rest of the envelope
    // depends on the random key, so it is not compared.
    EXPECT_EQ(fields[1].rfind("enc_password=%23PWD_INSTAGRAM_BROWSER%3A10%3A", 0), 0u) << fields[1];
    EXPECT_EQ(fields[2], "queryParams=%7B%22source%22%3A%22auth_switcher%22%7D");
    EXPECT_EQ(fields[3], "optIntoOneTap=false");
    // The encoded plain password must appear nowhere in the body, so the password was sent only
    // inside the envelope.
    EXPECT_EQ(post.content.find("p%26w"), std::string::npos);
}

// There are three ways to have no usable key: no root page at all, a key id above 255, and a
// negative key id. Without the fourth argument, createAuthRequest throws. With a pointer to a
// string, it posts the plain password and writes the reason into that string.
TEST(LoginPost, NoUsableKeyPostsNothingUnlessPlainIsAllowed)
{
    struct Row {
        const char* what;
        std::string keyId;   // "" for no root page
        const char* why;
    };
    const std::vector<Row> rows = {
        {"no key", "", "no key"},
        {"key id 300", "300", "key id outside 0-255"},
        {"key id -1", "-1", "key id outside 0-255"},
    };
    for (const Row& row : rows) {
        Auth auth;
        // The row with an empty key id skips the root page, so Auth has no key, no csrf token and
        // no rollout hash.
        if (!row.keyId.empty())
            auth.createLoginPageRequest(rootPage(row.keyId));
        try {
            // No reason pointer means plain passwords are not allowed. Reaching ADD_FAILURE would
            // mean a post was built anyway.
            auth.createAuthRequest(answer("{}"), "u", "p&w");
            ADD_FAILURE() << row.what << ": posted";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "no password-encryption key") << row.what;
        }
        std::string why;
        // Passing &why is what allows the plain password. why receives the reason that matches the
        // row, for example "key id outside 0-255".
        const HttpSimpleRequest plain = auth.createAuthRequest(answer("{}"), "u", "p&w", &why);
        EXPECT_EQ(why, row.why) << row.what;
        // Field 1 is now "password" in place of "enc_password", and its "&" is still encoded.
        EXPECT_EQ(formFields(plain.content)[1], "password=p%26w") << row.what;
        // Without csrf token or rollout hash: no X-CSRFtoken, X-Instagram-Ajax "1".
        if (row.keyId.empty())
            EXPECT_EQ(headerLines(plain), formHeaders("https://www.svc.test/accounts/login/", "", "1"));
    }
}

TEST(LoginAnswer, Classification)
{
    struct Row {
        const char* what;
        int status;
        std::string body;
        HttpHeaders headers;
        AuthResult result;
        std::string checkpointUrl;   // after, from "https://www.svc.test/earlier/"
        // This is set only by "user":false. Both true and the string "yes" leave it unset.
        bool invalidUser;
        // True only when a checkpoint address was given and rejected. An empty address is an error
        // but not a refusal.
        bool refused;
    };
    // Each row appends its address and the closing quote and brace to this prefix, or adds more
    // keys as in the two-factor row.
    const std::string cp = R"({"message":"CHECKPOINT_REQUIRED","checkpoint_url":")";
    const std::string earlier = "https://www.svc.test/earlier/";
    const std::vector<Row> rows = {
        {"path", 400, cp + R"(/challenge/1/"})", {}, AuthResultCheckpoint, "https://www.svc.test/challenge/1/", false,
         false},
        {"relative path", 400, cp + R"(challenge/2/"})", {}, AuthResultCheckpoint,
         "https://www.svc.test/challenge/2/", false, false},
        {"web host", 400, cp + R"(www.svc.test/c/"})", {}, AuthResultCheckpoint, "https://www.svc.test/c/", false,
         false},
        {"bare domain", 400, cp + R"(svc.test/c/"})", {}, AuthResultCheckpoint, "https://svc.test/c/", false, false},
        {"https in the domain", 400, cp + R"(https://i.svc.test/c/"})", {}, AuthResultCheckpoint,
         "https://i.svc.test/c/", false, false},
        {"http refused", 400, cp + R"(http://www.svc.test/c/"})", {}, AuthResultError, earlier, false, true},
        {"foreign host refused", 400, cp + R"(https://foreign.test/c/"})", {}, AuthResultError, earlier, false, true},
        {"look-alike host refused", 400, cp + R"(https://evilsvc.test/c/"})", {}, AuthResultError, earlier, false,
         true},
        {"user info refused", 400, cp + R"(https://www.svc.test@foreign.test/"})", {}, AuthResultError, earlier,
         false, true},
        {"empty checkpoint url", 400, cp + R"("})", {}, AuthResultError, earlier, false, false},
        {"empty url, two-factor", 400, cp + R"(","two_factor_required":true})", {}, AuthResultTwoFactor, "", false,
         false},
        {"accepted", 200, R"({"authenticated":false})", {{"Set-Cookie", "sessionid=s9; Path=/"}},
         AuthResultAccepted, "", false, false},
        {"accepted, no JSON", 200, "<html>", {}, AuthResultAccepted, "", false, false},
        {"user false", 400, R"({"user":false})", {}, AuthResultError, earlier, true, false},
        {"user true", 400, R"({"user":true})", {}, AuthResultError, earlier, false, false},
        {"user yes", 400, R"({"user":"yes"})", {}, AuthResultError, earlier, false, false},
        {"transport failure", 0, "", {}, AuthResultError, earlier, false, false},
    };
    for (const Row& row : rows) {
        Auth auth;
        // An earlier checkpoint, kept by an error.
        auth.processAuthResponse(answer(cp + earlier + "\"}", 400));
        // This asserts the starting state so that each row's expected URL is measured against the
        // same stored address.
        ASSERT_EQ(auth.checkpointUrl(), earlier);
        // A status of 0 marks the transport-failure row. It is built as a 200 answer, so it has no
        // HTTP error, and a system connection_reset error is then put in its place.
        HttpSimpleResponse response = answer(row.body, row.status == 0 ? 200 : row.status, {}, row.headers);
        if (row.status == 0)
            response.error = boost::system::errc::make_error_code(boost::system::errc::connection_reset);
        EXPECT_EQ(auth.processAuthResponse(response), row.result) << row.what;
        EXPECT_EQ(auth.checkpointUrl(), row.checkpointUrl) << row.what;
        EXPECT_EQ(auth.invalidUser(), row.invalidUser) << row.what;
        EXPECT_EQ(auth.checkpointRefused(), row.refused) << row.what;
        // For accepted rows, the session id comes from the Set-Cookie header "sessionid=s9", not
        // from the cookie list. It is empty when no such header was sent. In both accepted rows
        // authorized() stays false.
        if (row.result == AuthResultAccepted) {
            EXPECT_EQ(auth.token().getSessionId(), row.headers.empty() ? "" : "s9") << row.what;
            EXPECT_FALSE(auth.authorized());
        }
    }
}

// A 200 answer with two_factor_required is read as a two-factor demand. Phone, user name and
// identifier come from two_factor_info, and the message from the top level. The answer's cookies
// are kept with the two-factor state, and the later code post sends them.
TEST(LoginAnswer, TwoFactorDemandIsStored)
{
    Auth auth;
    const auto result = auth.processAuthResponse(
        answer(R"({"two_factor_required":true,"message":"code sent","two_factor_info":{"username":"alice",)"
               R"("obfuscated_phone_number":"**12","two_factor_identifier":"tfi-1"}})",
               200, {{"csrftoken", "c3"}, {"mid", "m1"}}));
    EXPECT_EQ(result, AuthResultTwoFactor);
    EXPECT_TRUE(auth.isAuthTwoFactor());
    EXPECT_EQ(auth.authTwoFactorPhone(), "**12");
    EXPECT_EQ(auth.authTwoFactorMessage(), "code sent");
    EXPECT_EQ(auth.twoFactor().username, "alice");
    EXPECT_EQ(auth.twoFactor().identifier, "tfi-1");
    EXPECT_EQ(auth.twoFactor().cookies.GetValue("mid"), "m1");
}

// Both checkpoint requests throw before any checkpoint is known. The lower-case
// "checkpoint_required" still sets the checkpoint, as the select URL below shows. After that, the
// choices come from the checkpoint page.
TEST(CheckpointRequests, SelectAndConfirm)
{
    Auth auth;
    EXPECT_THROW(
        {
            try {
                // Index 0 would be valid later. Here the state check fails first, which gives the
                // "Invalid state" message rather than "invalid index".
                auth.createChallengeSelectRequest(0);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "createChallengeSelectRequest: Invalid state");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_THROW(auth.createChallengeCodeRequest("1"), std::runtime_error);
    auth.processAuthResponse(answer(R"({"message":"checkpoint_required","checkpoint_url":"/challenge/7/"})", 400));
    auth.processChallengeResponse(answer(
        R"(<script>window._sharedData = {"entry_data":{"Challenge":[{"extraData":{"content":[{"fields":)"
        R"([{"values":[{"label":"Phone","value":"0"},{"label":"Mail","value":"a&b c"}]}]}]}}]}};</script>)"));
    ASSERT_EQ(auth.challengeChoices().size(), 2u);
    const std::string url = "https://www.svc.test/challenge/7/";
    // With two choices, only 0 and 1 are valid, so both -1 and 2 throw.
    for (int index : {-1, 2}) {
        try {
            auth.createChallengeSelectRequest(index);
            ADD_FAILURE() << index;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "invalid index");
        }
    }
    // The post sends the choice's value, not its label: choice 1 has the value "a&b c", which
    // becomes choice=a%26b%20c. The Referer is the checkpoint address itself, there is no
    // X-CSRFtoken because no token is known yet, and no cookies are attached.
    const HttpSimpleRequest select = auth.createChallengeSelectRequest(1);
    EXPECT_EQ(select.url, url);
    EXPECT_EQ(select.content, "choice=a%26b%20c");
    EXPECT_EQ(headerLines(select), formHeaders(url, "", "1"));
    EXPECT_TRUE(select.cookies.empty());
    EXPECT_EQ(auth.createChallengeSelectRequest(0).content, "choice=0");
    // "12 3&4" is encoded as security_code=12%203%264, and an empty code is still posted as an
    // empty field.
    EXPECT_EQ(auth.createChallengeCodeRequest("12 3&4").content, "security_code=12%203%264");
    EXPECT_EQ(auth.createChallengeCodeRequest("").content, "security_code=");

    // The select answer: "ok" in any case; no JSON is not ok; the csrf token is read.
    EXPECT_TRUE(auth.processChallengeSelectResponse(answer(R"({"status":"OK"})", 200, {{"csrftoken", "c4"}})));
    // The token read from the select answer's cookie is used as X-CSRFtoken on the next code
    // request, as the last check of this test shows.
    EXPECT_EQ(auth.csrfToken(), "c4");
    EXPECT_FALSE(auth.processChallengeSelectResponse(answer(R"({"status":"fail"})")));
    EXPECT_FALSE(auth.processChallengeSelectResponse(answer("<html>not json</html>")));
    // A status of 0 makes an error code with value 0, which counts as no error. So this is an
    // empty body, rejected only because it is not JSON.
    EXPECT_FALSE(auth.processChallengeSelectResponse(answer("", 0)));
    EXPECT_EQ(headerLines(auth.createChallengeCodeRequest("1")), formHeaders(url, "c4", "1"));
}

// Resend throws without a two-factor state, but the code request is still built, with an empty
// user name and identifier. After a two-factor answer, both values are encoded ("a b" becomes
// a%20b, "x+y" becomes x%2By). The code post carries the answer's mid cookie, uses the site root
// as its Referer and has no csrf header.
TEST(TwoFactorRequests, CodeAndResend)
{
    Auth auth;
    EXPECT_THROW(auth.createTwoFactorResendRequest(), std::runtime_error);
    EXPECT_EQ(auth.createTwoFactorRequest("1").content,
              "username=&verificationCode=1&identifier=&queryParams=%7B%7D");
    auth.processAuthResponse(answer(R"({"two_factor_required":true,"two_factor_info":{"username":"a b",)"
                                    R"("two_factor_identifier":"x+y"}})",
                                    200, {{"mid", "m2"}}));
    const HttpSimpleRequest code = auth.createTwoFactorRequest("12&3");
    EXPECT_EQ(code.url, "https://www.svc.test/accounts/login/ajax/two_factor/");
    EXPECT_EQ(code.content, "username=a%20b&verificationCode=12%263&identifier=x%2By&queryParams=%7B%7D");
    EXPECT_EQ(headerLines(code), formHeaders("https://www.svc.test/", "", "1"));
    EXPECT_EQ(code.cookies.GetValue("mid"), "m2");
    const HttpSimpleRequest resend = auth.createTwoFactorResendRequest();
    EXPECT_EQ(resend.url, "https://www.svc.test/accounts/send_two_factor_login_sms/");
    EXPECT_EQ(resend.content, "username=a%20b&identifier=x%2By");

    struct Row {
        const char* status;
        const char* message;
    };
    // A 400 answer is always an error and leaves the two-factor state in place, so a new code can
    // be tried. The message "wrong code" is stored only in the row whose status is FAIL. With the
    // status "failed", or with no status at all, the stored message is emptied.
    for (const Row& row : {Row{"FAIL", "wrong code"}, Row{"failed", ""}, Row{"", ""}}) {
        // The status key is added only when it is not empty, so the first row's body is
        // {"message":"wrong code","status":"FAIL"} and the last is {"message":"wrong code"}.
        const std::string body = std::string(R"({"message":"wrong code")") +
                                 (*row.status ? std::string(R"(,"status":")") + row.status + "\"" : "") + "}";
        EXPECT_EQ(auth.processTwoFactorResponse(answer(body, 400)), AuthResultError) << row.status;
        EXPECT_EQ(auth.authTwoFactorMessage(), row.message) << row.status;
        EXPECT_TRUE(auth.isAuthTwoFactor());
    }
    // Accepted without a session cookie: the held session id is emptied.
    Auth withSession("s-old");
    // A two-factor answer with no two_factor_info still enters the two-factor state, which the
    // processTwoFactorResponse call below then ends.
    withSession.processAuthResponse(answer(R"({"two_factor_required":true})"));
    EXPECT_EQ(withSession.processTwoFactorResponse(answer("{}")), AuthResultAccepted);
    EXPECT_FALSE(withSession.isAuthTwoFactor());
    EXPECT_EQ(withSession.token().getSessionId(), "");
}

// Step 1 reads the root answer and returns a request for the user's page with the session cookie.
// Step 2 reads that page's answer and builds the logout post. A mid from the root answer wins over
// one from the page. The root's csrftoken fills the csrfmiddlewaretoken field, which is left empty
// when the root sent none.
TEST(LogoutRequests, CookieOrderAndTheUserPage)
{
    struct Row {
        const char* what;
        HttpCookies rootCookies;
        HttpCookies pageCookies;
        const char* mid;   // on the logout post
    };
    const std::vector<Row> rows = {
        {"init mid wins", {{"mid", "m-init"}, {"csrftoken", "c5"}}, {{"mid", "m-page"}}, "m-init"},
        {"no init mid", {}, {{"mid", "m-page"}}, "m-page"},
        {"no mid at all", {}, {}, ""},
    };
    for (const Row& row : rows) {
        Auth auth("s1");
        // The user name is encoded as a single path segment, with "/" as %2F and a space as %20.
        const HttpSimpleRequest userPage = auth.processLogoutRequestStep1(answer("", 200, row.rootCookies), "a/b c");
        EXPECT_EQ(userPage.url, "https://www.svc.test/a%2Fb%20c/") << row.what;
        EXPECT_EQ(userPage.cookies.GetValue("sessionid"), "s1");
        const HttpSimpleRequest post = auth.processLogoutRequestStep2(answer("", 200, row.pageCookies), "a/b c");
        EXPECT_EQ(post.url, "https://www.svc.test/accounts/logout/");
        EXPECT_EQ(post.method, boost::beast::http::verb::post);
        EXPECT_EQ(post.cookies.GetValue("mid"), row.mid) << row.what;
        EXPECT_EQ(post.cookies.GetValue("sessionid"), "s1");
        // The logout post uses its own header order, which differs from formHeaders: Accept is
        // present, there is no X-Requested-With, no Ajax and no csrf header, and the Referer comes
        // last as the user page address.
        EXPECT_EQ(headerLines(post),
                  (std::vector<std::string>{
                      "Accept-Language: en-US",
                      "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8",
                      "Content-Type: application/x-www-form-urlencoded", "Pragma: no-cache",
                      "Cache-Control: no-cache", "Referer: https://www.svc.test/a%2Fb%20c/"}));
        EXPECT_EQ(post.content, std::string("csrfmiddlewaretoken=") + (row.rootCookies.empty() ? "" : "c5"));
    }
    // Without a session id, no sessionid cookie is sent. An empty user name still yields a page
    // address ending in "//", and letters, digits, "_" and "." pass through unencoded.
    Auth noSession;
    EXPECT_EQ(noSession.processLogoutRequestStep1(answer(""), "").url, "https://www.svc.test//");
    EXPECT_TRUE(noSession.processLogoutRequestStep1(answer(""), "alice_1.x").cookies.GetValue("sessionid").empty());
    EXPECT_EQ(noSession.processLogoutRequestStep1(answer(""), "alice_1.x").url, "https://www.svc.test/alice_1.x/");
}
