// AuthPerform's login flows against the fake service: the password login
// (the fake opens the envelope), the attempt limit, the checkpoint, the
// two-factor code, the logout, a context disposed mid-login, and no secret
// in the log or on standard output.
#include "orvane/AsyncContext.h"
#include "orvane/http/cookie_store.h"
#include "orvane/instagram/auth_perform.h"
#include "orvane/instagram/instagram_session.h"
#include "support/fake_photo_service.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace orvane;
using namespace orvane::http;
using namespace orvane::instagram;
using framory::test::FakeAnswer;
using framory::test::FakePhotoService;
using framory::test::FakeRequest;
using framory::test::FakeRoute;

namespace {

// Upper bound on the wait for one operation's callback, so a flow that never calls back fails the
// test instead of hanging it.
constexpr auto kDeadline = std::chrono::seconds(30);
// These fixture secrets must reach the fake on the wire where a flow needs them, and must never
// appear in the log or the captured output, as the last test checks.
const char* const kPassword = "fixture-pass-3c9e";
const char* const kSession = "fixture-session-9a77";
const char* const kCsrf = "fixture-csrf-41d0";
const char* const kIdentifier = "fixture-tfi-5e21";
const char* const kSecurityCode = "fixture-code-8813";
// Recorded request URLs begin with this origin, so expected sequences are built from it.
const std::string kOrigin = "https://www.svc.test";
// Fixture HTML pages such as root_page.html and checkpoint_page.html are read from this directory
// under the test sources.
const std::string kPages = std::string(FRAMORY_TEST_SOURCE_DIR) + "/pages/";

// An HTML answer whose body the fake reads from a fixture file rather than from a string.
FakeAnswer fileAnswer(const std::string& name)
{
    FakeAnswer answer;
    answer.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    answer.bodyFile = kPages + name;
    return answer;
}

// Adds a Set-Cookie carrying the fixture session id, the way an accepted login hands out its
// session.
FakeAnswer withSession(FakeAnswer answer)
{
    answer.setCookies.push_back(std::string("sessionid=") + kSession + "; Path=/; Secure");
    return answer;
}

// Only the login page is requested with a query (/accounts/login/?__a=1), so only that path gets
// one; every other route is built with the query unset.
FakeRoute route(const std::string& method, const std::string& path, std::vector<FakeAnswer> answers)
{
    FakeRoute route{method, "www.svc.test", path, std::nullopt, {}, std::move(answers)};
    if (path == "/accounts/login/") {
        route.query = "__a=1";
    }
    return route;
}

// The root page (key, csrf token, viewer), the login page data, and the
// login post that the fake opens.
std::vector<FakeRoute> loginRoutes(std::vector<FakeAnswer> loginAnswers, std::vector<FakeAnswer> rootAnswers = {})
{
    // Callers pass rootAnswers only to replace the root page, as the no-key test does with a
    // closed connection.
    if (rootAnswers.empty())
        rootAnswers = {fileAnswer("root_page.html")};
    FakeAnswer loginPage = FakeAnswer::ok(R"({"status":"ok"})");
    // The csrf cookie set here is the token the login post must echo in its X-CSRFtoken header.
    loginPage.setCookies = {std::string("csrftoken=") + kCsrf + "; Path=/; Secure"};
    FakeRoute post = route("POST", "/accounts/login/ajax/", std::move(loginAnswers));
    // The post route is given the password so the fake can open the envelope; tests read the
    // outcome from FakeRequest::envelope, where "ok" means it opened.
    post.password = kPassword;
    // Routes come in order: root, login page, login post. Tests push extra routes after these.
    return {route("GET", "/", std::move(rootAnswers)), route("GET", "/accounts/login/", {loginPage}), post};
}

// A refused login (status 400) that points to a checkpoint. The URL is spliced in as given, so
// callers can pass a relative path or a full address on another host.
FakeAnswer checkpointAnswer(const std::string& url)
{
    return FakeAnswer::withStatus(400, R"({"message":"checkpoint_required","checkpoint_url":")" + url +
                                           R"(","status":"fail"})");
}

// A login answer that demands a second factor. The masked phone later comes back from
// authTwoFactorPhone, and the identifier appears in the resend and code bodies.
FakeAnswer twoFactorAnswer()
{
    return FakeAnswer::ok(std::string(R"({"two_factor_required":true,"message":"code sent","two_factor_info":)") +
                          R"({"username":"alice","obfuscated_phone_number":"**12","two_factor_identifier":")" +
                          kIdentifier + R"("},"status":"fail"})");
}

// Method plus full URL for each request, so a test can compare the whole sequence sent in one
// expectation.
std::vector<std::string> urls(const std::vector<FakeRequest>& requests)
{
    std::vector<std::string> list;
    for (const FakeRequest& request : requests)
        list.push_back(request.method + " " + request.url);
    return list;
}

// The positions of these headers in the request, in order; -1 when absent.
std::vector<int> positions(const FakeRequest& request, const std::vector<std::string>& names)
{
    // Header names match without regard to case, and only the first header with a name counts.
    std::vector<int> found;
    for (const std::string& name : names) {
        int at = -1;
        for (std::size_t i = 0; i < request.headers.size(); ++i) {
            if (boost::algorithm::iequals(request.headers[i].first, name)) {
                at = static_cast<int>(i);
                break;
            }
        }
        found.push_back(at);
    }
    return found;
}

// True only when every header was found and each came strictly after the one before; an empty list
// counts as increasing.
bool increasing(const std::vector<int>& list)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] < 0 || (i > 0 && list[i] <= list[i - 1]))
            return false;
    }
    return true;
}

// Each test gets its own temp log file, async context, cookie store, session and performer, all
// talking to the one shared fake service.
class LoginOnTheWire : public testing::Test {
protected:
    // A 5 ms retry delay and two retries keep the failure paths fast. A reloginWait of one second
    // is what the checkpoint test measures with its 900 ms check.
    LoginOnTheWire()
    {
        // Every request from this context goes through the fake's proxy, which is how the fake
        // sees and answers them.
        context->getHttpContext().connectionSettings()->proxy = fake.proxy();
        AuthPerform::Timings timings;
        timings.retryDelay = std::chrono::milliseconds(5);
        timings.retryCount = 2;
        timings.reloginWait = std::chrono::milliseconds(1000);
        session = InstagramSession::create(store, {}, {}, {}, {});
        performer = AuthPerform::create(context, session, log, timings);
    }

    // The destructor disposes the context again even after a test already disposed it, as the
    // held-answer test does, so a second dispose has to be harmless.
    ~LoginOnTheWire() override { context->dispose(); }

    // Starts an operation and waits for its one callback.
    template <typename Start>
    void run(Start start)
    {
        // The counter and promise are shared pointers captured by value, so a callback firing
        // after run returns still has live state. A second call only bumps the count, so the
        // promise is never set twice.
        auto calls = std::make_shared<std::atomic<int>>(0);
        auto done = std::make_shared<std::promise<void>>();
        start([calls, done](boost::shared_ptr<AuthPerform>) {
            if (++*calls == 1)
                done->set_value();
        });
        // On timeout the ASSERT only leaves run. The test body goes on, and lastCalls keeps
        // whatever it held before.
        ASSERT_EQ(done->get_future().wait_for(kDeadline), std::future_status::ready);
        // Kept so tests can check afterwards that the callback ran exactly once.
        lastCalls = calls;
    }

    // reset defaults to true. The attempt-limit test passes false so refused logins add up toward
    // the limit.
    void login(const std::string& password = kPassword, bool reset = true)
    {
        run([&](const AuthPerform::Callback& callback) { performer->auth("alice", password, reset, callback); });
    }

    // Reads the whole log file on each call, so lines written since the last read are included.
    std::string logText() const { return framory::test::readFile(logFile); }
    bool logged(const std::string& line) const { return logText().find(line) != std::string::npos; }

    // One process-wide fake: tests replace its routes and clear its recorded requests rather than
    // making their own.
    FakePhotoService& fake = FakePhotoService::instance();
    framory::test::TempDir dir;
    std::string logFile = dir.file("sdk.log");
    // The narrow log path is widened one char at a time into the wide string that Log takes.
    boost::shared_ptr<Log> log = boost::make_shared<Log>(std::wstring(logFile.begin(), logFile.end()));
    boost::shared_ptr<AsyncContext> context = boost::make_shared<AsyncContext>(AsyncContext::ErrorHandler());
    std::shared_ptr<cookie_store> store = std::make_shared<cookie_store>();
    boost::shared_ptr<HttpSessionEmulator> session;
    boost::shared_ptr<AuthPerform> performer;
    std::shared_ptr<std::atomic<int>> lastCalls;
};

} // namespace

// A full password login is four requests: the root page, the login page data, the enveloped post,
// and a root page carrying the new session cookie to check it.
TEST_F(LoginOnTheWire, FourRequestsAndTheFakeOpensTheEnvelope)
{
    fake.setRoutes(loginRoutes({withSession(FakeAnswer::ok(R"({"authenticated":true,"status":"ok"})"))}));
    login();
    const auto requests = fake.requests();
    EXPECT_EQ(urls(requests), (std::vector<std::string>{"GET " + kOrigin + "/", "GET " + kOrigin + "/accounts/login/?__a=1",
                                                        "POST " + kOrigin + "/accounts/login/ajax/",
                                                        "GET " + kOrigin + "/"}));
    ASSERT_EQ(requests.size(), 4u);
    const FakeRequest& post = requests[2];
    EXPECT_EQ(post.envelope, "ok");
    // The body must start with the user name and the URL-encoded envelope prefix; %23 and %3A are
    // '#' and ':'.
    EXPECT_EQ(post.body.rfind("username=alice&enc_password=%23PWD_INSTAGRAM_BROWSER%3A10%3A", 0), 0u) << post.body;
    EXPECT_EQ(post.header("X-CSRFtoken"), kCsrf);
    EXPECT_EQ(post.header("X-Instagram-Ajax"), "rh-2024");
    // Header order on the login post is part of the expectation, not just the headers being there.
    EXPECT_TRUE(increasing(positions(post, {"Referer", "Origin", "Content-Type", "X-CSRFtoken", "X-Requested-With",
                                            "X-Instagram-Ajax"})));
    // The first root request goes out with no Referer at all.
    EXPECT_FALSE(requests[0].header("Referer"));
    EXPECT_EQ(requests[3].cookie("sessionid"), kSession);
    EXPECT_TRUE(performer->authorized());
    EXPECT_EQ(performer->userName(), "alice");
    EXPECT_EQ(performer->sessionId(), kSession);
    // Expected log lines put a bracketed level number, then the component name, before the
    // message.
    EXPECT_TRUE(logged("[6]  [AuthPerform] AuthPerform::auth: normal"));
    EXPECT_EQ(*lastCalls, 1);
}

// Logging in with a session id skips the password steps. Only the root page is fetched, with the
// given id as its cookie, and the user name is read from that page.
TEST_F(LoginOnTheWire, SessionIdLoginChecksThatSession)
{
    fake.setRoutes({route("GET", "/", {fileAnswer("root_page.html")})});
    run([&](const AuthPerform::Callback& callback) { performer->auth(kSession, callback); });
    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].cookie("sessionid"), kSession);
    EXPECT_TRUE(performer->authorized());
    EXPECT_EQ(performer->userName(), "alice");
    EXPECT_TRUE(logged("[6]  [AuthPerform] perform auth with session"));
}

// Traced by row: the login with reset sends root, login page and post. The empty password is
// refused with no request but still counts as an attempt. The second try without reset is sent.
// The third reaches the limit and sends nothing. A reset starts the count again, so the last login
// sends all three.
TEST_F(LoginOnTheWire, AttemptLimitAndEmptyPassword)
{
    // Every login is refused: each ends in the session check, which sends
    // nothing without a session id.
    fake.setRoutes(loginRoutes({FakeAnswer::withStatus(400, R"({"message":"bad password","user":false})")}));
    struct Row {
        const char* what;
        std::string password;
        bool reset;
        std::size_t requests;   // sent by this login
        const char* line;       // level-2 line, or ""
    };
    const std::vector<Row> rows = {
        {"with reset", kPassword, true, 3, ""},
        {"empty password counts", "", false, 0, "[2]  [AuthPerform] AuthPerform::auth: empty password"},
        {"second without reset", kPassword, false, 3, ""},
        {"third without reset", kPassword, false, 0, "[2]  [AuthPerform] AuthPerform::auth: max login retry count reached"},
        {"with reset again", kPassword, true, 3, ""},
    };
    for (const Row& row : rows) {
        fake.clear();
        login(row.password, row.reset);
        EXPECT_EQ(fake.requests().size(), row.requests) << row.what;
        // An empty line in a row means there is no level-2 line to look for.
        if (*row.line)
            EXPECT_TRUE(logged(row.line)) << row.what;
    }
    EXPECT_TRUE(performer->invalidUserName());
    const std::string text = logText();
    // An error line is logged before the last normal line, so refusals are logged as errors and a
    // later login still starts as normal.
    EXPECT_LT(text.find("AuthPerform::auth: error"), text.rfind("AuthPerform::auth: normal"));
    // The service's last answer body is kept word for word as responseData.
    EXPECT_EQ(performer->responseData(), R"({"message":"bad password","user":false})");
}

// With the root connection closed there is no encryption key. The login gives up before posting,
// and its reason is readable from additionalErrorMessage.
TEST_F(LoginOnTheWire, WithoutAKeyNothingIsPostedUnlessPlainIsAllowed)
{
    fake.setRoutes(loginRoutes({FakeAnswer::ok("{}")}, {FakeAnswer::closed()}));
    login();
    // Three root pages (two retries), the login page data, no post.
    EXPECT_EQ(fake.requests().size(), 4u);
    EXPECT_EQ(performer->additionalErrorMessage(), "no password-encryption key");
    EXPECT_TRUE(logged("[2]  [AuthPerform] no password-encryption key"));

    // With plain passwords allowed, the post is the fifth request, after three root tries and the
    // login page. It carries the password as a plain form field, and the fake finds no envelope.
    performer->allowPlainPassword(true);
    fake.clear();
    login();
    const auto requests = fake.requests();
    ASSERT_GE(requests.size(), 5u);
    EXPECT_EQ(requests[4].method, "POST");
    EXPECT_NE(requests[4].body.find("&password=fixture-pass-3c9e&"), std::string::npos);
    EXPECT_EQ(requests[4].envelope, "no enc_password");
    EXPECT_TRUE(logged("[3]  [AuthPerform] AuthPerform::auth: password sent without envelope: no key"));
}

TEST_F(LoginOnTheWire, TwoFactorDemandAndCode)
{
    FakeAnswer accepted = withSession(FakeAnswer::ok(R"({"authenticated":true,"status":"ok"})"));
    std::vector<FakeRoute> routes = loginRoutes({twoFactorAnswer()});
    routes.push_back(route("POST", "/accounts/login/ajax/two_factor/",
                           {FakeAnswer::withStatus(400, R"({"message":"wrong code","status":"fail"})"), accepted}));
    routes.push_back(route("POST", "/accounts/send_two_factor_login_sms/", {FakeAnswer::ok(R"({"status":"ok"})")}));
    fake.setRoutes(routes);

    // Outside the two-factor state: nothing sent, the callback on the working pool.
    std::promise<std::thread::id> pool;
    context->runAsync([&pool] { pool.set_value(std::this_thread::get_id()); });
    const auto poolThread = pool.get_future().get();
    for (int operation = 0; operation < 2; ++operation) {
        std::promise<std::thread::id> called;
        const AuthPerform::Callback callback = [&called](boost::shared_ptr<AuthPerform>) {
            called.set_value(std::this_thread::get_id());
        };
        // Both the code and the resend are refused outside the two-factor state, yet each still
        // calls back.
        operation == 0 ? performer->authTwoFactor("1", callback) : performer->authTwoFactorResend(callback);
        EXPECT_EQ(called.get_future().get(), poolThread);
    }
    EXPECT_TRUE(fake.requests().empty());

    // A two-factor answer ends the login right after the post: three requests, one callback, and
    // no session check.
    login();
    EXPECT_EQ(fake.requests().size(), 3u);
    EXPECT_EQ(*lastCalls, 1);
    EXPECT_TRUE(performer->isAuthTwoFactor());
    EXPECT_EQ(performer->authTwoFactorPhone(), "**12");
    EXPECT_TRUE(logged("[6]  [AuthPerform] AuthPerform::auth: two factor required"));

    // The resend leaves the state alone.
    fake.clear();
    run([&](const AuthPerform::Callback& callback) { performer->authTwoFactorResend(callback); });
    ASSERT_EQ(fake.requests().size(), 1u);
    EXPECT_EQ(fake.requests()[0].body, std::string("username=alice&identifier=") + kIdentifier);
    EXPECT_FALSE(performer->errorCode());
    EXPECT_TRUE(performer->isAuthTwoFactor());

    // A wrong code: read again as a login answer, then the check.
    fake.clear();
    // The space in the code is sent URL-encoded as %20, and queryParams carries an encoded empty
    // JSON object.
    run([&](const AuthPerform::Callback& callback) { performer->authTwoFactor("12 34", callback); });
    auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 1u);   // no session id yet: the check sends nothing
    EXPECT_EQ(requests[0].body,
              std::string("username=alice&verificationCode=12%2034&identifier=") + kIdentifier + "&queryParams=%7B%7D");
    EXPECT_TRUE(performer->isAuthTwoFactor());
    EXPECT_EQ(performer->authTwoFactorMessage(), "wrong code");

    // The accepted code: the session check with the new session.
    fake.clear();
    // The two-factor route's second answer accepts the code and sets the session, which the root
    // page check then uses.
    run([&](const AuthPerform::Callback& callback) { performer->authTwoFactor("5678", callback); });
    requests = fake.requests();
    EXPECT_EQ(urls(requests), (std::vector<std::string>{"POST " + kOrigin + "/accounts/login/ajax/two_factor/",
                                                        "GET " + kOrigin + "/"}));
    EXPECT_FALSE(performer->isAuthTwoFactor());
    EXPECT_TRUE(performer->authorized());
    EXPECT_EQ(performer->sessionId(), kSession);
}

TEST_F(LoginOnTheWire, CheckpointSelectAndConfirm)
{
    const std::string checkpoint = kOrigin + "/challenge/5/";
    struct Row {
        const char* what;
        FakeAnswer confirm;
        std::vector<std::string> after;   // requests after the confirm post
        const char* line;
    };
    const FakeAnswer acceptedNoSession = FakeAnswer::ok(R"({"status":"ok"})");
    // Each row replays the same checkpoint login and varies only the answer to the confirm post.
    // The challenge route answers the two selects first, with JSON and then HTML, and the row's
    // confirm third.
    const std::vector<Row> rows = {
        {"two-factor", twoFactorAnswer(), {}, "[3]  [AuthPerform] AuthPerform::checkpointConfirm: two factor require"},
        {"accepted with a session", withSession(FakeAnswer::ok(R"({"status":"ok"})")), {"GET " + kOrigin + "/"},
         "[4]  [AuthPerform] AuthPerform::checkpointConfirm: successful"},
        {"accepted without a session: a new login after the wait",
         acceptedNoSession,
         {"GET " + kOrigin + "/", "GET " + kOrigin + "/accounts/login/?__a=1",
          "POST " + kOrigin + "/accounts/login/ajax/", "GET " + checkpoint},
         "[3]  [AuthPerform] AuthPerform::checkpointConfirm: can't get session, retry with username/password"},
        {"refused", FakeAnswer::withStatus(400, R"({"message":"wrong","status":"fail"})"), {},
         "[2]  [AuthPerform] AuthPerform::checkpointConfirm: failed"},
        {"a new checkpoint", checkpointAnswer("/challenge/6/"), {"GET " + kOrigin + "/challenge/6/"},
         "[3]  [AuthPerform] AuthPerform::checkpointConfirm: new checkpoint"},
    };
    for (const Row& row : rows) {
        std::vector<FakeRoute> routes = loginRoutes({checkpointAnswer("/challenge/5/")});
        routes.push_back(route("GET", "/challenge/*", {fileAnswer("checkpoint_page.html")}));
        routes.push_back(route("POST", "/challenge/5/",
                               {FakeAnswer::ok(R"({"status":"ok"})"), FakeAnswer::ok("<html>no json</html>"),
                                row.confirm}));
        fake.setRoutes(routes);
        // Confirm before any checkpoint: nothing sent.
        performer->resetAuth();
        run([&](const AuthPerform::Callback& callback) { performer->checkpointConfirm("1", callback); });
        EXPECT_TRUE(fake.requests().empty());

        login();
        EXPECT_EQ(urls(fake.requests()).back(), "GET " + checkpoint) << row.what;
        ASSERT_TRUE(performer->isCheckpointRequired()) << row.what;
        EXPECT_EQ(performer->checkpointData(), (std::vector<std::string>{"Phone: +** 12", "Mail: a**@b.test"}));
        fake.clear();
        // Indexes -1 and 2 lie outside the two choices read from checkpoint_page.html, so neither
        // select sends a request.
        for (int index : {-1, 2})
            run([&](const AuthPerform::Callback& callback) { performer->checkpointSelect(index, callback); });
        EXPECT_TRUE(fake.requests().empty());
        EXPECT_TRUE(logged("[2]  [AuthPerform] AuthPerform::checkpointSelect: invalid index"));
        // Index 1 picks the mail entry. Its value goes URL-encoded into the body, and the post
        // carries the checkpoint address as Referer.
        run([&](const AuthPerform::Callback& callback) { performer->checkpointSelect(1, callback); });
        run([&](const AuthPerform::Callback& callback) { performer->checkpointSelect(0, callback); });   // no JSON
        auto requests = fake.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].body, "choice=mail%20%26%201");
        EXPECT_EQ(requests[0].header("Referer"), checkpoint);
        EXPECT_EQ(performer->responseData(), "<html>no json</html>");

        fake.clear();
        run([&](const AuthPerform::Callback& callback) { performer->checkpointConfirm(kSecurityCode, callback); });
        const auto expected = row.after;
        // Only rows that expect follow-up requests wait for them; the extra one counts the confirm
        // post itself.
        if (!expected.empty())
            fake.waitForRequests(expected.size() + 1);
        requests = fake.requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].body, std::string("security_code=") + kSecurityCode);
        const auto sent = urls(requests);
        EXPECT_EQ(std::vector<std::string>(sent.begin() + 1, sent.end()), expected) << row.what;
        EXPECT_TRUE(logged(row.line)) << row.what;
        // Times are in milliseconds. The gap must reach the one-second reloginWait, less 100 ms of
        // slack.
        if (std::string(row.what).find("new login") != std::string::npos) {
            // The new login came after the wait and carries the checkpoint as Referer.
            EXPECT_GE(requests[1].timeMs - requests[0].timeMs, 900) << row.what;
            EXPECT_EQ(requests[1].header("Referer"), checkpoint);
            // Index 3 is the repeated login post, which must still carry an envelope the fake can
            // open.
            EXPECT_EQ(requests[3].envelope, "ok");
        }
    }
}

// The first confirm is accepted with no session and waits before logging in again. A second
// confirm made during that wait sends nothing, so one login sequence follows the single confirm
// post.
TEST_F(LoginOnTheWire, ASecondConfirmWithinTheWaitStartsNoSecondLogin)
{
    std::vector<FakeRoute> routes = loginRoutes({checkpointAnswer("/challenge/5/")});
    routes.push_back(route("GET", "/challenge/*", {fileAnswer("checkpoint_page.html")}));
    routes.push_back(route("POST", "/challenge/5/", {FakeAnswer::ok(R"({"status":"ok"})")}));
    fake.setRoutes(routes);
    login();
    fake.clear();
    std::promise<void> first;
    performer->checkpointConfirm("1", [&first](boost::shared_ptr<AuthPerform>) { first.set_value(); });
    // Runs during the wait: the accepted confirm left no checkpoint to post to.
    run([&](const AuthPerform::Callback& callback) { performer->checkpointConfirm("2", callback); });
    EXPECT_EQ(first.get_future().wait_for(kDeadline), std::future_status::ready);
    const std::string checkpoint = kOrigin + "/challenge/5/";
    EXPECT_EQ(urls(fake.requests()),
              (std::vector<std::string>{"POST " + checkpoint, "GET " + kOrigin + "/",
                                        "GET " + kOrigin + "/accounts/login/?__a=1",
                                        "POST " + kOrigin + "/accounts/login/ajax/", "GET " + checkpoint}));
}

// A checkpoint address must be on the service origin over https; both a foreign host and plain
// http on the right host are refused.
TEST_F(LoginOnTheWire, CheckpointOutsideTheServiceIsRefused)
{
    for (const std::string url : {"https://foreign.test/challenge/", "http://www.svc.test/challenge/"}) {
        fake.setRoutes(loginRoutes({checkpointAnswer(url)}));
        login();
        // The refused address stops the flow after the login post: neither the checkpoint page nor
        // a session check is requested.
        EXPECT_EQ(fake.requests().size(), 3u) << url;   // no checkpoint page, no check (no session)
        EXPECT_FALSE(performer->isCheckpointRequired());
        EXPECT_EQ(performer->additionalErrorMessage(), "checkpoint address refused");
        // The credentials are gone: a confirm has no checkpoint to go to.
        run([&](const AuthPerform::Callback& callback) { performer->checkpointConfirm("1", callback); });
        EXPECT_EQ(fake.requests().size(), 3u);
    }
}

// Logout fetches the root page for the csrf cookie, then the user's page with the name encoded (a
// b becomes a%20b). It then posts the token with that page as Referer.
TEST_F(LoginOnTheWire, LogoutClearsTheLoginWhateverTheAnswer)
{
    FakeAnswer root = FakeAnswer::ok("<html></html>", "text/html");
    root.setCookies = {"mid=m-init; Path=/; Secure", std::string("csrftoken=") + kCsrf + "; Path=/; Secure"};
    FakeAnswer userPage = FakeAnswer::ok("<html></html>", "text/html");
    FakeRoute user{"GET", "www.svc.test", "/a%20b/", std::nullopt, {}, {userPage}};
    fake.setRoutes({route("GET", "/", {root}), user,
                    route("POST", "/accounts/logout/", {FakeAnswer::closed()})});
    performer->sessionId(kSession);
    performer->resetUserName("a b");
    run([&](const AuthPerform::Callback& callback) { performer->logout(callback); });
    const auto requests = fake.requests();
    EXPECT_EQ(urls(requests), (std::vector<std::string>{"GET " + kOrigin + "/", "GET " + kOrigin + "/a%20b/",
                                                        "POST " + kOrigin + "/accounts/logout/"}));
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].header("Referer"), kOrigin + "/a%20b/");
    EXPECT_EQ(requests[2].body, std::string("csrfmiddlewaretoken=") + kCsrf);
    EXPECT_EQ(requests[2].cookie("mid"), "m-init");
    // The session id set directly on the performer goes out as a cookie on all three requests.
    for (const FakeRequest& request : requests)
        EXPECT_EQ(request.cookie("sessionid"), kSession);
    EXPECT_TRUE(performer->errorCode());
    EXPECT_EQ(performer->sessionId(), "");
    EXPECT_FALSE(performer->authorized());
    EXPECT_FALSE(performer->isCheckpointRequired());
    EXPECT_FALSE(performer->isAuthTwoFactor());
    EXPECT_EQ(performer->userName(), "a b");
    EXPECT_EQ(*lastCalls, 1);
}

TEST_F(LoginOnTheWire, AfterLogoutNoFlowSendsTheOldPassword)
{
    std::vector<FakeRoute> routes = loginRoutes({checkpointAnswer("/challenge/5/")});
    routes.push_back(route("GET", "/challenge/*", {fileAnswer("checkpoint_page.html")}));
    routes.push_back(route("POST", "/accounts/logout/", {FakeAnswer::ok("{}")}));
    routes.push_back(route("POST", "/challenge/5/", {FakeAnswer::ok(R"({"status":"ok"})")}));
    fake.setRoutes(routes);
    login();
    ASSERT_TRUE(performer->isCheckpointRequired());
    run([&](const AuthPerform::Callback& callback) { performer->logout(callback); });
    fake.clear();
    run([&](const AuthPerform::Callback& callback) { performer->checkpointConfirm("1", callback); });
    // Logout dropped the checkpoint and the credentials, so a confirm has nothing to post.
    EXPECT_TRUE(fake.requests().empty());
    // A session-id check in between: the confirm that would log in again checks instead.
    login();
    run([&](const AuthPerform::Callback& callback) { performer->checkAuth(callback); });
    fake.clear();
    run([&](const AuthPerform::Callback& callback) { performer->checkpointConfirm("1", callback); });
    // The accepted confirm yields no session, yet it must not post the password login again.
    for (const FakeRequest& request : fake.requests())
        EXPECT_NE(request.method + request.url, "POST" + kOrigin + "/accounts/login/ajax/");
    EXPECT_TRUE(logged("AuthPerform::checkpointConfirm: successful"));
}

TEST_F(LoginOnTheWire, ContextDisposedWhileTheLoginAnswerIsHeld)
{
    // The login answer is held so the context is disposed while the post waits for its answer.
    FakeAnswer held = FakeAnswer::ok("{}");
    held.hold = "held-login";
    fake.setRoutes(loginRoutes({held}));
    std::atomic<int> callbacks{0};
    performer->auth("alice", kPassword, [&callbacks](boost::shared_ptr<AuthPerform>) { ++callbacks; });
    // Waits until the third request, the login post, has reached the fake and is being held.
    fake.waitForRequests(3);
    context->dispose();
    // Releasing the held answer after dispose must not run the callback.
    fake.release("held-login");
    EXPECT_EQ(callbacks, 0);
    // Later operations end silently.
    performer->logout([&callbacks](boost::shared_ptr<AuthPerform>) { ++callbacks; });
    performer->authTwoFactor("1", [&callbacks](boost::shared_ptr<AuthPerform>) { ++callbacks; });
    EXPECT_EQ(callbacks, 0);
}

TEST_F(LoginOnTheWire, NoSecretInTheLogOrOnStandardOutput)
{
    // Each secret is placed where a flow meets it: the password and csrf token on the wire, and
    // the session, identifier and security code in a refused two-factor answer body and cookie.
    std::vector<FakeRoute> routes = loginRoutes({checkpointAnswer("/challenge/5/")});
    routes.push_back(route("GET", "/challenge/*", {fileAnswer("checkpoint_page.html")}));
    FakeAnswer confirm = twoFactorAnswer();
    confirm.setCookies = {std::string("csrftoken=") + kCsrf + "; Path=/; Secure"};
    routes.push_back(route("POST", "/challenge/5/", {confirm}));
    routes.push_back(route("POST", "/accounts/login/ajax/two_factor/",
                           {withSession(FakeAnswer::withStatus(
                               400, std::string(R"({"sessionid":")") + kSession + R"(","two_factor_identifier":")" +
                                        kIdentifier + R"(","security_code":")" + kSecurityCode + R"("})")),
                            withSession(FakeAnswer::ok("{}"))}));
    fake.setRoutes(routes);
    // gtest's internal capture collects everything printed on both streams while the flows run.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    login();
    // The confirm gets the two-factor demand. The first code is refused with the secret-laden
    // body, and the second is accepted.
    run([&](const AuthPerform::Callback& callback) { performer->checkpointConfirm(kSecurityCode, callback); });
    run([&](const AuthPerform::Callback& callback) { performer->authTwoFactor(kSecurityCode, callback); });
    run([&](const AuthPerform::Callback& callback) { performer->authTwoFactor(kSecurityCode, callback); });
    const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_TRUE(performer->authorized());
    const std::string written = logText();
    for (const char* secret : {kPassword, kSession, kCsrf, kIdentifier, kSecurityCode}) {
        EXPECT_EQ(printed.find(secret), std::string::npos) << secret << "\n" << printed;
        EXPECT_EQ(written.find(secret), std::string::npos) << secret << "\n" << written;
    }
    // The log still reports checkpoint content, just with none of the secrets in it.
    EXPECT_NE(written.find("checkpoint content: "), std::string::npos);
}
