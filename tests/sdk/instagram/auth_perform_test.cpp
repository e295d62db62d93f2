// AuthPerform's session check against the fake service (10 ms between
// retries): the outcome of each kind of answer, operations one at a time
// from many threads, a context disposed mid-check, and no secret in the logs.
#include "orvane/AsyncContext.h"
#include "orvane/http/cookie_store.h"
#include "orvane/http/http_error.h"
#include "orvane/instagram/auth_perform.h"
#include "orvane/instagram/instagram_session.h"
#include "support/fake_photo_service.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <future>
#include <mutex>
#include <thread>

using namespace orvane;
using namespace orvane::http;
using namespace orvane::instagram;
using framory::test::FakeAnswer;
using framory::test::FakePhotoService;
using framory::test::FakeRoute;

namespace {

// Upper bound on waiting for a check's callback; in ManyChecksOnTheWire it bounds only a stretch
// without progress.
constexpr auto kDeadline = std::chrono::seconds(30);
// Secret values the tests send and later search for in the log and on standard output and error,
// where they must not appear.
const char* const kSessionId = "fixture-session-5f2a";
const char* const kCsrf = "fixture-csrf-77b1";

// A route for GET / on the fake host. Its answers are served in order, and the counts below (seven
// 403s from one answer) show that the last answer keeps being served once the list runs out.
FakeRoute rootPage(std::vector<FakeAnswer> answers)
{
    return {"GET", "www.svc.test", "/", std::nullopt, {}, std::move(answers)};
}

// The page a logged-in root request returns: shared data holding a csrf token and the viewer's
// name, plus a csrftoken cookie. An empty name makes the check fail to obtain a username, which
// the last test relies on.
FakeAnswer viewerPage(const std::string& name)
{
    FakeAnswer answer = FakeAnswer::ok(R"(<script>window._sharedData = {"config":{"csrf_token":")" +
                                           std::string(kCsrf) + R"(","viewer":{"username":")" + name +
                                           R"(","id":"17","full_name":"Full"}}};</script>)",
                                       "text/html");
    answer.setCookies = {std::string("csrftoken=") + kCsrf + "; Path=/; Secure"};
    return answer;
}

// Sets how many times the answer is served: repeated(500, 2) followed by a viewer costs three
// requests.
FakeAnswer repeated(FakeAnswer answer, int times)
{
    answer.repeat = times;
    return answer;
}

// Counts requests in flight through the session it wraps.
class CountingSession : public HttpSessionEmulator {
public:
    explicit CountingSession(boost::shared_ptr<HttpSessionEmulator> inner) : inner_(std::move(inner)) {}
    // Clones come straight from the inner session, so requests made through a clone are not
    // counted.
    boost::shared_ptr<HttpSessionEmulator> clone() const override { return inner_->clone(); }

    std::atomic<int> inFlight{0};
    std::atomic<int> peak{0};

protected:
    void updateRequestImpl(HttpSimpleRequest& request) override
    {
        inner_->updateRequest(request);
        const int now = ++inFlight;
        // Raises peak to now unless another thread already stored a higher value.
        // compare_exchange_weak reloads seen on each failure, so the loop ends once peak is at
        // least now.
        int seen = peak;
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
    }
    void processResponseImpl(const HttpSimpleResponse& response) override
    {
        --inFlight;
        inner_->processResponse(response);
    }
    void resetImpl() override { inner_->reset(); }
    bool processRedirectImpl(const HttpHeaders& headers) override { return inner_->processRedirect(headers); }

private:
    boost::shared_ptr<HttpSessionEmulator> inner_;
};

class SessionCheckOnTheWire : public testing::Test {
protected:
    // Points the HTTP context at the fake service and shortens the retry and relogin delays so
    // that retry cases finish quickly. The new-session callback goes through the virtual
    // onNewSession, which ManyChecksOnTheWire overrides.
    SessionCheckOnTheWire()
    {
        context->getHttpContext().connectionSettings()->proxy = fake.proxy();
        AuthPerform::Timings timings;
        timings.retryDelay = std::chrono::milliseconds(10);
        timings.reloginWait = std::chrono::milliseconds(1);
        auto watched = InstagramSession::create(store, {}, [this](const std::string&) { onNewSession(); }, {}, {});
        session = boost::make_shared<CountingSession>(watched);
        performer = AuthPerform::create(context, session, log, timings);
    }

    // Disposing the context first means a check still pending delivers no callback into the
    // fixture while it is torn down.
    ~SessionCheckOnTheWire() override
    {
        context->dispose();
    }

    virtual void onNewSession() {}

    // One check; the performer once its callback came.
    boost::shared_ptr<AuthPerform> check()
    {
        std::promise<boost::shared_ptr<AuthPerform>> done;
        performer->checkAuth([&done](boost::shared_ptr<AuthPerform> performer) { done.set_value(performer); });
        auto future = done.get_future();
        EXPECT_EQ(future.wait_for(kDeadline), std::future_status::ready);
        return future.get();
    }

    std::string logText() const { return framory::test::readFile(logFile); }

    FakePhotoService& fake = FakePhotoService::instance();
    framory::test::TempDir dir;
    std::string logFile = dir.file("sdk.log");
    boost::shared_ptr<Log> log = boost::make_shared<Log>(std::wstring(logFile.begin(), logFile.end()));
    boost::shared_ptr<AsyncContext> context = boost::make_shared<AsyncContext>(AsyncContext::ErrorHandler());
    std::shared_ptr<cookie_store> store = std::make_shared<cookie_store>();
    boost::shared_ptr<CountingSession> session;
    boost::shared_ptr<AuthPerform> performer;
};

// Counts occurrences of part in text, overlapping ones included, because the search restarts one
// character after each match.
int count(const std::string& text, const std::string& part)
{
    int found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

} // namespace

TEST_F(SessionCheckOnTheWire, WithoutSessionIdNoRequestAndTheCallbackOnTheWorkingPool)
{
    // No sessionId is set here, so the viewer page on the route must never be fetched.
    fake.setRoutes({rootPage({viewerPage("alice")})});
    performer->resetUserName("kept");
    std::promise<std::thread::id> working;
    context->runAsync([&working] { working.set_value(std::this_thread::get_id()); });
    std::promise<std::thread::id> called;
    performer->checkAuth([&called](boost::shared_ptr<AuthPerform>) { called.set_value(std::this_thread::get_id()); });
    // The callback runs on the context's working pool, the thread that ran the runAsync task, even
    // though no request was made.
    EXPECT_EQ(called.get_future().get(), working.get_future().get());
    EXPECT_FALSE(performer->authorized());
    EXPECT_EQ(performer->userName(), "kept");
    EXPECT_TRUE(performer->cookies().empty());
    EXPECT_TRUE(fake.requests().empty());
}

TEST_F(SessionCheckOnTheWire, OutcomeOfEachKindOfAnswer)
{
    // The answer kinds are 200 pages with or without a named viewer, a 401 logout body, a 302 to
    // the login page, 403s and server errors that are retried, and closed connections.
    FakeAnswer logout = FakeAnswer::withStatus(401, R"({"message":"login_required","status":"fail"})");
    FakeAnswer toLogin = FakeAnswer::withStatus(302);
    toLogin.headers.emplace_back("Location", "https://www.svc.test/accounts/login/?next=/");
    FakeAnswer noViewer = FakeAnswer::ok("<html><body>no viewer here</body></html>", "text/html");
    FakeAnswer nullViewer = FakeAnswer::ok(R"({"config":{"viewer":null,"other":{"username":"mallory"}}})");
    FakeAnswer forbidden = FakeAnswer::withStatus(403, R"({"message":"forbidden"})");
    struct Row {
        const char* what;
        std::vector<FakeAnswer> answers;
        std::size_t requests;
        int status;   // 0: transport failure, 200: success
        bool authorized;
        const char* userName;   // before: "earlier"
    };
    // Refusals (403) are retried up to seven requests and closed connections up to eleven, and
    // both keep the earlier user name. A 401, a login redirect or a page without a usable viewer
    // clears the name to empty. Two 500s followed by a viewer succeed on the third request.
    const std::vector<Row> rows = {
        {"viewer with a name", {viewerPage("alice")}, 1, 200, true, "alice"},
        {"no viewer", {noViewer}, 1, 200, false, ""},
        {"viewer null, then another object", {nullViewer}, 1, 200, false, ""},
        {"seven 403s", {forbidden}, 7, 403, false, "earlier"},
        {"logout JSON", {logout}, 1, 401, false, ""},
        {"login redirect", {toLogin}, 1, 302, false, ""},
        {"server errors, then a viewer", {repeated(FakeAnswer::withStatus(500), 2), viewerPage("bob")}, 3, 200, true,
         "bob"},
        {"eleven closes", {FakeAnswer::closed()}, 11, 0, false, "earlier"},
    };
    for (const Row& row : rows) {
        fake.setRoutes({rootPage(row.answers)});
        // Each row starts from the same state: session id set and user name "earlier".
        performer->sessionId(kSessionId);
        performer->resetUserName("earlier");
        check();
        EXPECT_EQ(fake.requests().size(), row.requests) << row.what;
        const auto error = performer->errorCode();
        // HTTP failures come back as their status code in the http error category; a transport
        // failure carries some other category.
        if (row.status == 200) {
            EXPECT_FALSE(error) << row.what;
        } else if (row.status == 0) {
            EXPECT_TRUE(error) << row.what;
            EXPECT_NE(error.category(), get_http_error_category()) << row.what;
        } else {
            EXPECT_EQ(error, boost::system::error_code(row.status, get_http_error_category())) << row.what;
        }
        EXPECT_EQ(performer->authorized(), row.authorized) << row.what;
        EXPECT_EQ(performer->userName(), row.userName) << row.what;
        EXPECT_EQ(performer->userDescription().username, row.authorized ? row.userName : "") << row.what;
        EXPECT_EQ(performer->sessionId(), kSessionId);
        if (std::string(row.what) == "no viewer") {
            const std::string text = logText();
            // Only the last 4000 characters of the log are searched, and each line must appear
            // exactly once, so this row's check logged each message a single time.
            const std::string added = text.substr(text.size() - std::min(text.size(), std::size_t(4000)));
            EXPECT_EQ(count(added, "[3]  [AuthPerform] processChekingResponse: parse user json failed"), 1) << text;
            EXPECT_EQ(count(added, "[3]  [AuthPerform] processChekingResponse: can't obtain username, json: "), 1);
            EXPECT_EQ(count(added, "[3]  [AuthPerform] processChekingResponse: content: <html><body>no viewer"), 1);
        }
    }
    // Every request carried the session id and the web client's headers.
    const auto last = fake.requests().back();
    // Checked on the last request of the last row, after the retries of the closed connections.
    EXPECT_EQ(last.cookie("sessionid"), kSessionId);
    EXPECT_EQ(last.header("X-IG-App-ID"), "936619743392459");
}

TEST_F(SessionCheckOnTheWire, EachCheckCountsItsOwnRefusals)
{
    // Six refusals then a viewer, twice. Each check succeeds under the seven-request limit only if
    // its refusal count starts again from zero, giving 7 and then 14 requests.
    const FakeAnswer forbidden = repeated(FakeAnswer::withStatus(403), 6);
    fake.setRoutes({rootPage({forbidden, viewerPage("alice"), forbidden, viewerPage("alice")})});
    performer->sessionId(kSessionId);
    check();
    EXPECT_TRUE(performer->authorized());
    EXPECT_EQ(fake.requests().size(), 7u);
    check();
    EXPECT_TRUE(performer->authorized());
    EXPECT_EQ(fake.requests().size(), 14u);
}

TEST_F(SessionCheckOnTheWire, ADisposedContextDropsTheCheck)
{
    FakeAnswer held = viewerPage("alice");
    // hold keeps this answer back until release is called with the same name.
    held.hold = "disposed-check";
    fake.setRoutes({rootPage({held})});
    performer->sessionId(kSessionId);
    std::atomic<int> callbacks{0};
    performer->checkAuth([&callbacks](boost::shared_ptr<AuthPerform>) { ++callbacks; });
    // Waits until the request has reached the fake, so dispose happens while the check is in
    // flight.
    fake.waitForRequests(1);
    context->dispose();
    fake.release("disposed-check");
    EXPECT_EQ(callbacks, 0);
    // Nothing runs on a disposed context, and nothing throws.
    performer->checkAuth([&callbacks](boost::shared_ptr<AuthPerform>) { ++callbacks; });
    EXPECT_EQ(callbacks, 0);
}

TEST(SessionCheckOwnership, AnUnownedPerformerThrows)
{
    auto context = boost::make_shared<AsyncContext>(AsyncContext::ErrorHandler());
    // A performer that no shared pointer owns.
    struct Unowned : AuthPerform {
        explicit Unowned(const boost::shared_ptr<AsyncContext>& context) : AuthPerform(context, {}, Timings()) {}
    };
    // Built on the stack with no shared_ptr owning it, so checkAuth cannot get a shared pointer to
    // the performer and throws bad_weak_ptr.
    Unowned unowned(context);
    EXPECT_THROW(unowned.checkAuth({}), boost::bad_weak_ptr);
    context->dispose();
}

class ManyChecksOnTheWire : public SessionCheckOnTheWire {
protected:
    // InstagramSession calls this when a new session id arrives. Each rotated sessionid cookie
    // starts one extra check, and the atomic slot limits these to kExtra.
    void onNewSession() override
    {
        // A new session starts a check, as the library store does.
        const int slot = extra++;
        if (slot < kExtra)
            performer->checkAuth([this, slot](boost::shared_ptr<AuthPerform>) { ++done[kChecks + slot]; });
    }

    static constexpr int kChecks = 100;
    static constexpr int kExtra = 5;
    std::atomic<int> extra{0};
    // Slots 0 to 99 count the callbacks of the threads' checks and slots 100 to 104 those of the
    // extra checks; each must end at exactly 1.
    std::array<std::atomic<int>, kChecks + kExtra> done{};
};

TEST_F(ManyChecksOnTheWire, OneAtATimeAndEachCallbackOnce)
{
    // Five answers each rotate the sessionid cookie and so fire onNewSession; the sixth, plain
    // page serves all remaining requests.
    std::vector<FakeAnswer> answers;
    for (int i = 0; i < kExtra; ++i) {
        answers.push_back(viewerPage("alice"));
        answers.back().setCookies.push_back("sessionid=rotated-" + std::to_string(i) + "; Path=/; Secure");
    }
    answers.push_back(viewerPage("alice"));
    fake.setRoutes({rootPage(answers)});
    performer->sessionId(kSessionId);

    std::vector<std::thread> threads;
    // Four threads split the 100 checks by index modulo 4 and start them concurrently.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = t; i < kChecks; i += 4)
                performer->checkAuth([this, i](boost::shared_ptr<AuthPerform>) { ++done[i]; });
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The checks run one after another, each on a new connection: a loaded
    // machine takes long for all of them, so only a stretch without any
    // callback counts as stuck.
    const auto finishedCount = [this] {
        return std::count_if(done.begin(), done.end(), [](const auto& slot) { return slot != 0; });
    };
    auto deadline = std::chrono::steady_clock::now() + kDeadline;
    // Polls every 5 ms until all 105 callbacks have arrived, moving the deadline forward whenever
    // the count changes, so only 30 s without any progress ends the wait.
    for (auto finished = finishedCount(); finished < static_cast<std::ptrdiff_t>(done.size()) &&
                                          std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (const auto now = finishedCount(); now != finished) {
            finished = now;
            deadline = std::chrono::steady_clock::now() + kDeadline;
        }
    }
    for (std::size_t i = 0; i < done.size(); ++i)
        EXPECT_EQ(done[i], 1) << "check " << i;
    // A peak of 1 means no two requests were ever in flight through the session at the same time.
    EXPECT_EQ(session->peak, 1);
    // One request per check: 100 from the threads plus 5 started by the rotations.
    EXPECT_EQ(fake.requests().size(), static_cast<std::size_t>(kChecks + kExtra));
    EXPECT_TRUE(performer->authorized());
}

TEST_F(SessionCheckOnTheWire, NoSecretInTheLogOrOnStandardOutput)
{
    // A single 500 whose body contains both secrets, then a viewer page with an empty name. The
    // error and the failed username must be logged without echoing either secret.
    fake.setRoutes({rootPage({repeated(FakeAnswer::withStatus(500, std::string(R"({"sessionid":")") + kSessionId +
                                                                     R"(","csrf_token":")" + kCsrf + "\"}"),
                                       1),
                              viewerPage("")})});
    // Standard output and error are captured from here on, so anything printed during the check
    // can be searched too.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    performer->sessionId(kSessionId);
    check();
    const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    const std::string written = logText();
    for (const std::string& secret : {std::string(kSessionId), std::string(kCsrf)}) {
        EXPECT_EQ(printed.find(secret), std::string::npos) << secret << "\n" << printed;
        EXPECT_EQ(written.find(secret), std::string::npos) << secret << "\n" << written;
    }
    EXPECT_NE(written.find("[AuthPerform] request 'https://www.svc.test/' error: 500"), std::string::npos);
    EXPECT_NE(written.find("can't obtain username"), std::string::npos);
}
