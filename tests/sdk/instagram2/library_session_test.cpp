// The core's session: the check, a known session installed, the new-session
// and relogin notices and challenges, against the fake service with the real
// performer. No session id reaches the log.
#include "orvane/http/http_context.h"
#include "orvane/instagram2/auth_token.h"
#include "orvane/instagram2/nimbra_core.h"

#include "library_fixture.h"
#include "support/fake_photo_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <tuple>

using namespace orvane::instagram2;
using namespace framory::test;
using State = ApplicationContext::AuthState;

namespace {

constexpr auto kDeadline = std::chrono::seconds(30);
const char* const kSessionId = "fixture-session-91c4";
const char* const kNewSessionId = "fixture-session-new-3d0e";

FakeRoute rootPage(std::vector<FakeAnswer> answers)
{
    return {"GET", "www.svc.test", "/", std::nullopt, {}, std::move(answers)};
}

FakeAnswer viewerPage(const std::string& name)
{
    FakeAnswer answer = FakeAnswer::ok(R"(<script>window._sharedData = {"config":{"csrf_token":"fixture-csrf",)"
                                       R"("viewer":{"username":")" +
                                           name + R"(","id":"17","profile_pic_url":"https://cdn.svc.test/p.jpg"}}};</script>)",
                                       "text/html");
    answer.setCookies = {"csrftoken=fixture-csrf; Path=/; Secure"};
    return answer;
}

using Report = std::tuple<State, std::string, std::string>;

// The first report of a sign-in callback. The callback owns what it sets,
// so the case may end while the callback is still returning.
class Reported {
public:
    ApplicationContext::AuthCallback callback()
    {
        return [state = state_](State s, const std::string& user, const std::string& extra) {
            if (!state->set.exchange(true))
                state->report.set_value(Report{s, user, extra});
        };
    }
    Report get()
    {
        auto future = state_->report.get_future();
        EXPECT_EQ(future.wait_for(kDeadline), std::future_status::ready);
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
    LibrarySessionOnTheWire() { core_->getHttpContext().connectionSettings()->proxy = fake_.proxy(); }

    FakePhotoService& fake_ = FakePhotoService::instance();
    LibraryFixture library_;
    boost::shared_ptr<NimbraCore> core_ = library_.makeCore();
};

} // namespace

TEST_F(LibrarySessionOnTheWire, TheCheckReportsTheSignedInUserAndPicture)
{
    fake_.setRoutes({rootPage({viewerPage("alice")})});
    Reported without;
    core_->checkAuth(without.callback());
    EXPECT_EQ(without.get(), Report(ApplicationContext::NotAuthorized, "", ""));

    core_->setSessionId("stale-session-0000");
    core_->setSessionId(kSessionId);
    Reported with;
    core_->checkAuth(with.callback());
    EXPECT_EQ(with.get(), Report(ApplicationContext::Authorized, "alice", "https://cdn.svc.test/p.jpg"));
    const auto requests = fake_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].cookie("sessionid"), std::string(kSessionId)) << "one session cookie, the last one";
    EXPECT_EQ(core_->getSessionId(), kSessionId);
    EXPECT_EQ(core_->getAuthToken()->userName(), "alice");
    EXPECT_NE(core_->getAuthToken(), core_->getAuthToken());
    EXPECT_EQ(library_.logText().find(kSessionId), std::string::npos) << library_.logText();
}

TEST_F(LibrarySessionOnTheWire, ANewSessionIdStartsExactlyOneCheck)
{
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
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].cookie("sessionid"), std::string(kNewSessionId));

    EXPECT_EQ(library_.logged(3, "NimbraCore", "new session received, length: " +
                                                   std::to_string(std::string(kNewSessionId).size()) +
                                                   ", state: 2, username: alice"),
              1);
    EXPECT_EQ(library_.logText().find(kNewSessionId), std::string::npos) << library_.logText();
}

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
    EXPECT_EQ(relogin.get(), Report(ApplicationContext::NotAuthorized, "", ""));
    EXPECT_EQ(library.logged(3, "NimbraCore", "relogin required, reason: login redirection detected"), 1);
}
