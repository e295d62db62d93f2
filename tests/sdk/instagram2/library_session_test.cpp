// The core's session: the check, the password sign-in and its two-factor and
// checkpoint steps, sign-out, a known session installed, the new-session and
// relogin notices and challenges, against the fake service with the real
// performer. No session id, password or code reaches the log or the output.
#include "orvane/http/http_context.h"
#include "orvane/instagram2/auth_token.h"
#include "orvane/instagram2/nimbra_core.h"

#include "library_fixture.h"
#include "support/fake_photo_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <sstream>
#include <thread>
#include <tuple>

using namespace orvane::instagram2;
using namespace framory::test;
using State = ApplicationContext::AuthState;

namespace {

// Upper bound on each wait in Reported::get.
constexpr auto kSessionDeadline = std::chrono::seconds(30);
const char* const kSessionId = "fixture-session-91c4";
const char* const kNewSessionId = "fixture-session-new-3d0e";
const char* const kPassword = "  pass word\t";   // blanks belong to it
const char* const kCsrf = "fixture-csrf-77b2";
const char* const kCode = "fixture-code-5a19";
const char* const kWrongCode = "fixture-code-0bad";
// The refused login answer carries this text, and no core log line may contain it.
const char* const kEcho = "fixture-echo-of-the-form";
const char* const kPicture = "https://cdn.svc.test/p.jpg";

FakeRoute serviceRoute(const std::string& method, const std::string& path, std::vector<FakeAnswer> answers)
{
    FakeRoute route;
    route.method = method;
    route.host = "www.svc.test";
    route.path = path;
    route.answers = std::move(answers);
    return route;
}

FakeRoute rootPage(std::vector<FakeAnswer> answers)
{
    return serviceRoute("GET", "/", std::move(answers));
}

FakeAnswer viewerPage(const std::string& name)
{
    // The page's shared data holds the viewer's name, id and picture URL, and the check reports
    // the name and picture from it.
    FakeAnswer answer = FakeAnswer::ok(R"(<script>window._sharedData = {"config":{"csrf_token":"fixture-csrf",)"
                                       R"("viewer":{"username":")" +
                                           name + R"(","id":"17","profile_pic_url":"https://cdn.svc.test/p.jpg"}}};</script>)",
                                       "text/html");
    answer.setCookies = {"csrftoken=fixture-csrf; Path=/; Secure"};
    return answer;
}

// The root page with the viewer, the csrf token and the password key.
FakeAnswer signInRootPage()
{
    FakeAnswer answer;
    answer.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    answer.bodyFile = std::string(FRAMORY_TEST_SOURCE_DIR) + "/pages/signin_root_page.html";
    return answer;
}

FakeAnswer withSession(FakeAnswer answer, const std::string& id = kSessionId)
{
    // The cookie covers the whole svc.test domain, so the core can take it up as its session id.
    answer.setCookies.push_back("sessionid=" + id + "; Domain=svc.test; Path=/; Secure; HttpOnly");
    return answer;
}

FakeRoute servicePost(const std::string& path, std::vector<FakeAnswer> answers)
{
    return serviceRoute("POST", path, std::move(answers));
}

// Root page, login page data, and the login post, whose answers play only
// for kPassword; any other password is refused with a body that echoes the
// form.
std::vector<FakeRoute> signInRoutes(std::vector<FakeAnswer> loginAnswers)
{
    // The login data answer sets a csrftoken cookie holding kCsrf, which the secret checks later
    // expect never to appear.
    FakeAnswer loginPage = FakeAnswer::ok(R"({"status":"ok"})");
    loginPage.setCookies = {std::string("csrftoken=") + kCsrf + "; Path=/; Secure"};
    FakeRoute post = servicePost("/accounts/login/ajax/", std::move(loginAnswers));
    // The fake plays the route's answers only when the posted password opens to exactly kPassword,
    // and otherwise sends the refusal.
    post.password = kPassword;
    post.refusal = FakeAnswer::withStatus(400, std::string(R"({"message":")") + kEcho + R"(","status":"fail"})");
    FakeRoute loginData = serviceRoute("GET", "/accounts/login/", {loginPage});
    loginData.query = "__a=1";
    return {rootPage({signInRootPage()}), loginData, post};
}

FakeAnswer twoFactorDemand()
{
    // The demand names the masked phone "**12", which authTwoFactorPhone later returns.
    return FakeAnswer::ok(R"({"two_factor_required":true,"message":"code sent","two_factor_info":)"
                          R"({"username":"alice","obfuscated_phone_number":"**12","two_factor_identifier":"tfi-1"},)"
                          R"("status":"fail"})");
}

// A checkpoint page whose form offers two choices; checkpointData returns their labels in page
// order.
const char* const kCheckpointPage =
    R"(<html><head><script type="text/javascript">window._sharedData = {"entry_data":{"Challenge":[{"extraData":)"
    R"({"content":[{"__typename":"GraphChallengePageForm","fields":[{"values":[{"label":"Phone: +** 12",)"
    R"("value":"0"},{"label":"Mail: a**@b.test","value":"1"}]}]}]}}]}};</script></head><body></body></html>)";

// Standard output and error while it lives.
class CapturedOutput {
public:
    CapturedOutput()
    {
        // Both streams are captured from construction, so everything the core prints during the
        // case can be searched for secrets.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    ~CapturedOutput()
    {
        // If text() was never called, the destructor still collects the output, so capturing stops
        // even when a case ends early.
        if (!taken_)
            text();
    }
    std::string text()
    {
        taken_ = true;
        // Collecting the output ends the capture, so the text is taken once, standard output
        // first.
        return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    }

private:
    bool taken_ = false;
};

using Report = std::tuple<State, std::string, std::string>;

// The first report of a sign-in callback. The callback owns what it sets,
// so the case may end while the callback is still returning.
class Reported {
public:
    // The callback keeps the shared state alive through its own shared_ptr, so a late call after
    // the Reported is gone still has somewhere to write.
    ApplicationContext::AuthCallback callback()
    {
        return [state = state_](State s, const std::string& user, const std::string& extra) {
            // exchange lets only the first report set the promise; a second set_value would throw
            // std::future_error.
            if (!state->set.exchange(true))
                state->report.set_value(Report{s, user, extra});
        };
    }
    Report get()
    {
        // get_future may be called only once per promise, so each Reported serves a single get.
        auto future = state_->report.get_future();
        EXPECT_EQ(future.wait_for(kSessionDeadline), std::future_status::ready);
        return future.get();
    }

private:
    struct Shared {
        std::atomic<bool> set{false};
        std::promise<Report> report;
    };
    std::shared_ptr<Shared> state_ = std::make_shared<Shared>();
};

class LibrarySessionOnTheWire : public ::testing::Test {
protected:
    // All of the core's HTTP traffic goes through the fake's proxy, so every request is served and
    // recorded by FakePhotoService.
    LibrarySessionOnTheWire() { core_->getHttpContext().connectionSettings()->proxy = fake_.proxy(); }

    // Neither the SDK log nor `printed` holds any of the secrets.
    void expectNoSecret(const std::string& printed, const std::vector<std::string>& secrets) const
    {
        const std::string written = library_.logText();
        for (const std::string& secret : secrets) {
            // Each secret is looked for in the SDK log and in the captured output separately, so a
            // failure shows which of the two held it.
            EXPECT_EQ(written.find(secret), std::string::npos) << secret << "\n" << written;
            EXPECT_EQ(printed.find(secret), std::string::npos) << secret << "\n" << printed;
        }
    }

    // The fake is a single process-wide instance; each case installs its own routes with
    // setRoutes.
    FakePhotoService& fake_ = FakePhotoService::instance();
    LibraryFixture library_;
    // Declared after library_, so the fixture already exists when makeCore runs.
    boost::shared_ptr<NimbraCore> core_ = library_.makeCore();
};

} // namespace

TEST_F(LibrarySessionOnTheWire, TheCheckReportsTheSignedInUserAndPicture)
{
    fake_.setRoutes({rootPage({viewerPage("alice")})});
    Reported without;
    core_->checkAuth(without.callback());
    // With no session id set, the check reports NotAuthorized with an empty name and picture.
    EXPECT_EQ(without.get(), Report(ApplicationContext::NotAuthorized, "", ""));

    core_->setSessionId("stale-session-0000");
    core_->setSessionId(kSessionId);
    Reported with;
    core_->checkAuth(with.callback());
    EXPECT_EQ(with.get(), Report(ApplicationContext::Authorized, "alice", "https://cdn.svc.test/p.jpg"));
    const auto requests = fake_.requests();
    // Only one request is recorded across both checks, and it carries the last session id set.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].cookie("sessionid"), std::string(kSessionId)) << "one session cookie, the last one";
    EXPECT_EQ(core_->getSessionId(), kSessionId);
    EXPECT_EQ(core_->getAuthToken()->userName(), "alice");
    // Each getAuthToken call returns a distinct object, so the two results never compare equal.
    EXPECT_NE(core_->getAuthToken(), core_->getAuthToken());
    EXPECT_EQ(library_.logText().find(kSessionId), std::string::npos) << library_.logText();
}

TEST_F(LibrarySessionOnTheWire, ANewSessionIdStartsExactlyOneCheck)
{
    // The first root answer also sets a new session id, which must start one more check by itself.
    FakeAnswer renewing = viewerPage("alice");
    renewing.setCookies.push_back(std::string("sessionid=") + kNewSessionId + "; Domain=svc.test; Path=/; Secure; HttpOnly");
    fake_.setRoutes({rootPage({renewing, viewerPage("alice")})});
    Reported fresh;
    core_->newSessionReceived(fresh.callback());
    core_->setSessionId(kSessionId);
    Reported checked;
    core_->checkAuth(checked.callback());
    EXPECT_EQ(std::get<0>(checked.get()), ApplicationContext::Authorized);
    EXPECT_EQ(fresh.get(), Report(ApplicationContext::Authorized, "alice", ""));

    // Checks run one at a time: a third check follows the second.
    Reported third;
    core_->checkAuth(third.callback());
    third.get();
    const auto requests = fake_.requests();
    // Three requests: the explicit check, the check the new id started, and the third check.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].cookie("sessionid"), std::string(kNewSessionId));

    // The line records the id's length, not the id: kNewSessionId has 24 characters, so "length:
    // 24" is logged once.
    EXPECT_EQ(library_.logged(3, "NimbraCore", "new session received, length: " +
                                                   std::to_string(std::string(kNewSessionId).size()) +
                                                   ", state: 2, username: alice"),
              1);
    EXPECT_EQ(library_.logText().find(kNewSessionId), std::string::npos) << library_.logText();
}

// Trace: the first "early" arrives with no callback set and is lost; the next "early" is heard and
// the repeat is dropped; "phone" is heard; successfullRequest clears the suppression, so "early"
// is heard again.
TEST(LibrarySession, ChallengesReachTheCallbackOnceUntilASuccessfulRequest)
{
    LibraryFixture library;
    auto core = library.makeCore();
    core->challengeReceived("early");   // no callback: not remembered
    std::vector<std::string> heard;
    core->instagramChallenge([&](const std::string& type) { heard.push_back(type); });
    core->challengeReceived("early");
    core->challengeReceived("early");
    core->challengeReceived("phone");
    core->successfullRequest();
    core->challengeReceived("early");
    EXPECT_EQ(heard, (std::vector<std::string>{"early", "phone", "early"}));

    Reported relogin;
    core->reloginRequired(relogin.callback());
    core->onReloginRequired("login redirection detected, url = https://www.svc.test/accounts/login/");
    // The relogin notice reaches its callback as NotAuthorized with an empty name and picture.
    EXPECT_EQ(relogin.get(), Report(ApplicationContext::NotAuthorized, "", ""));
    EXPECT_EQ(library.logged(3, "NimbraCore", "relogin required, reason: login redirection detected"), 1);
}

TEST_F(LibrarySessionOnTheWire, PasswordSignInTrimsTheNameOnlyAndLogsNoSecret)
{
    fake_.setRoutes(signInRoutes({withSession(FakeAnswer::ok(R"({"authenticated":true,"status":"ok"})"))}));
    Reported fresh;
    core_->newSessionReceived(fresh.callback());
    CapturedOutput output;

    // Refused: one line with the code, status and length of the answer.
    Reported refused;
    // Without the blanks, the password does not match kPassword, so the fake refuses it.
    core_->performAuth("alice", "pass word", refused.callback());
    EXPECT_EQ(refused.get(), Report(ApplicationContext::NotAuthorized, "", ""));
    EXPECT_EQ(library_.logged(4, "NimbraCore", "Auth: code: 400, status: 400, data length: "), 1);

    // A name pasted with its line end signs in trimmed; the password's
    // blanks are sent (the fake opens the envelope to exactly kPassword).
    Reported signedIn;
    core_->performAuth(" alice\r\n", kPassword, signedIn.callback());
    EXPECT_EQ(signedIn.get(), Report(ApplicationContext::Authorized, "alice", kPicture));
    const auto requests = fake_.requests();
    // The refused attempt made three requests (root page, login data, post), so index 5 is the
    // second sign-in's post.
    ASSERT_GE(requests.size(), 6u);
    EXPECT_EQ(requests[5].url, "https://www.svc.test/accounts/login/ajax/");
    // rfind at position 0 is a starts-with test: the body begins with the trimmed name followed by
    // the password field.
    EXPECT_EQ(requests[5].body.rfind("username=alice&enc_password=", 0), 0u) << requests[5].body;
    EXPECT_EQ(requests[5].envelope, "ok");
    // The count stays at the one line from the refused attempt.
    EXPECT_EQ(library_.logged(4, "NimbraCore", "Auth: code: "), 1) << "a successful sign-in logs none";
    // The answer's session cookie reaches the new-session check.
    EXPECT_EQ(fresh.get(), Report(ApplicationContext::Authorized, "alice", ""));
    EXPECT_EQ(core_->getSessionId(), kSessionId);

    expectNoSecret(output.text(), {kPassword, "pass word", kSessionId, kCsrf});
    // The performer logs answers as redacted excerpts; the core's lines never hold the body.
    std::istringstream lines(library_.logText());
    // Only lines tagged by the core are searched; performer lines may hold redacted excerpts of
    // answers.
    for (std::string line; std::getline(lines, line);) {
        if (line.find("[NimbraCore]") != std::string::npos) {
            EXPECT_EQ(line.find(kEcho), std::string::npos) << line;
        }
    }
}

TEST_F(LibrarySessionOnTheWire, TwoFactorAndCheckpointStepsReportByTheirRules)
{
    // The login post answers first with the two-factor demand and then with a checkpoint refusal,
    // so the two sign-ins below take different paths.
    std::vector<FakeRoute> routes = signInRoutes({twoFactorDemand(), FakeAnswer::withStatus(
        400, R"({"message":"checkpoint_required","checkpoint_url":"/challenge/5/","status":"fail"})")});
    routes.push_back(servicePost("/accounts/login/ajax/two_factor/",
                                 {FakeAnswer::withStatus(400, R"({"message":"wrong code","status":"fail"})"),
                                  withSession(FakeAnswer::ok(R"({"authenticated":true,"status":"ok"})"))}));
    routes.push_back(servicePost("/accounts/send_two_factor_login_sms/", {FakeAnswer::ok(R"({"status":"ok"})")}));
    routes.push_back(serviceRoute("GET", "/challenge/5/", {FakeAnswer::ok(kCheckpointPage, "text/html")}));
    routes.push_back(servicePost("/challenge/5/", {FakeAnswer::ok(R"({"status":"ok"})"),
                                                   withSession(FakeAnswer::ok(R"({"status":"ok"})"),
                                                               kNewSessionId)}));
    fake_.setRoutes(routes);
    CapturedOutput output;

    // Runs one step with a fresh Reported and waits for its first report.
    const auto step = [](const std::function<void(const ApplicationContext::AuthCallback&)>& start) {
        Reported reported;
        start(reported.callback());
        return reported.get();
    };
    const auto signIn = [&](const ApplicationContext::AuthCallback& callback) {
        core_->performAuth("alice", kPassword, callback);
    };
    // Two-factor: the full rule gives 1; a wrong code 0 by the signed-in rule,
    // though the code is still pending.
    EXPECT_EQ(std::get<0>(step(signIn)), ApplicationContext::TwoFactorRequired);
    EXPECT_EQ(core_->authTwoFactorPhone(), "**12");
    // Resending the SMS keeps the state at TwoFactorRequired.
    EXPECT_EQ(std::get<0>(step([&](auto callback) { core_->authTwoFactorResend(callback); })),
              ApplicationContext::TwoFactorRequired);
    // The first two-factor answer is a refusal, and the second one brings the session.
    EXPECT_EQ(step([&](auto callback) { core_->authTwoFactor(kWrongCode, callback); }),
              Report(ApplicationContext::NotAuthorized, "", ""));
    EXPECT_TRUE(core_->isAuthTwoFactor());
    EXPECT_EQ(step([&](auto callback) { core_->authTwoFactor(kCode, callback); }),
              Report(ApplicationContext::Authorized, "alice", kPicture));
    // Both code attempts, the wrong one and the right one, log this line.
    EXPECT_EQ(library_.logged(4, "NimbraCore", "Auth: perform authTwoFactor"), 2);

    // Checkpoint: 3 until the confirmed code brings a session.
    EXPECT_EQ(std::get<0>(step(signIn)), ApplicationContext::CheckpointRequired);
    EXPECT_EQ(core_->checkpointData(), (std::vector<std::string>{"Phone: +** 12", "Mail: a**@b.test"}));
    // Selecting a choice keeps the checkpoint pending; the challenge post's first answer has no
    // session.
    EXPECT_EQ(std::get<0>(step([&](auto callback) { core_->checkpointSelect(1, callback); })),
              ApplicationContext::CheckpointRequired);
    EXPECT_EQ(step([&](auto callback) { core_->checkpointConfirm(kCode, callback); }),
              Report(ApplicationContext::Authorized, "alice", kPicture));
    // The two sign-ins that did not sign in each logged one line.
    EXPECT_EQ(library_.logged(4, "NimbraCore", "Auth: code: "), 2) << "the two sign-ins that did not sign in";
    // The accepted answers' session ids each started a check; steps run in
    // turn, so one more check ends after them and nothing is left in flight.
    EXPECT_EQ(std::get<0>(step([&](auto callback) { core_->checkAuth(callback); })), ApplicationContext::Authorized);
    EXPECT_EQ(library_.logged(3, "NimbraCore", "new session received"), 2);

    expectNoSecret(output.text(), {kPassword, kSessionId, kNewSessionId, kCode, kWrongCode, kCsrf});
}

TEST_F(LibrarySessionOnTheWire, NoticesAreDroppedWhileASignOutRuns)
{
    // The sign-out's root page brings a new session id; its post is held.
    FakeAnswer logoutRoot = withSession(FakeAnswer::ok("<html></html>", "text/html"), kNewSessionId);
    logoutRoot.setCookies.push_back(std::string("csrftoken=") + kCsrf + "; Path=/; Secure");
    FakeAnswer held = FakeAnswer::ok("{}");
    held.hold = "held-logout";
    fake_.setRoutes({rootPage({logoutRoot, viewerPage("alice")}),
                     serviceRoute("GET", "/alice/", {FakeAnswer::ok("<html></html>", "text/html")}),
                     servicePost("/accounts/logout/", {held})});
    core_->setSessionId(kSessionId);
    core_->resetUserName("alice");
    std::atomic<int> relogins{0};
    core_->reloginRequired([&relogins](State, const std::string&, const std::string&) { ++relogins; });
    Reported fresh;
    core_->newSessionReceived(fresh.callback());
    const std::string reason = "instagram reset session, url = https://www.svc.test/";

    core_->logOut();
    // Once three requests have arrived, the held post is in flight and the sign-out is still under
    // way.
    fake_.waitForRequests(3);
    core_->onReloginRequired(reason);
    core_->onNewSessionReceived(kNewSessionId);
    // Both notices sent during the sign-out were dropped: no callback and no log line.
    EXPECT_EQ(relogins, 0);
    EXPECT_EQ(library_.logged(3, "NimbraCore", "relogin required"), 0);
    fake_.release("held-logout");

    // Handled again once the sign-out has ended.
    const auto deadline = std::chrono::steady_clock::now() + kSessionDeadline;
    // Resends the notice until one is handled after the sign-out ends, sleeping 1 ms between
    // tries, up to the deadline.
    while (relogins == 0 && std::chrono::steady_clock::now() < deadline) {
        core_->onReloginRequired(reason);
        if (relogins == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(relogins, 1);
    EXPECT_EQ(library_.logged(3, "NimbraCore", "relogin required, reason: instagram reset session"), 1);
    EXPECT_EQ(library_.logged(4, "NimbraCore", "Perform logout"), 1);
    // Steps run one at a time: a check dropped notice would have queued runs before this one.
    Reported after;
    core_->checkAuth(after.callback());
    EXPECT_EQ(std::get<0>(after.get()), ApplicationContext::NotAuthorized);
    // Only the sign-out's three requests are recorded, so no notice dropped earlier left a session
    // check queued.
    EXPECT_EQ(fake_.requests().size(), 3u) << "the sign-out's three requests, no session check";

    // After the sign-out, a new session id starts a check that gets the root route's second
    // answer, the viewer page.
    core_->onNewSessionReceived(kNewSessionId);
    EXPECT_EQ(fresh.get(), Report(ApplicationContext::Authorized, "alice", ""));
    const auto requests = fake_.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[3].cookie("sessionid"), std::string(kNewSessionId));
    EXPECT_EQ(library_.logged(3, "NimbraCore", "new session received"), 1);
}
