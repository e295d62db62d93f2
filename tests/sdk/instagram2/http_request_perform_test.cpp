// The library's request performer against the fake service: the core-wide
// gate, the back-off, delivery, cancellation and a core that goes away. The
// unit of the settings is shortened to a millisecond for the whole program.
#include "orvane/http/http_context.h"
#include "orvane/http/http_error.h"
#include "orvane/instagram2/fetch_helpers.h"
#include "orvane/instagram2/http_request_perform.h"
#include "orvane/instagram2/nimbra_core.h"

#include "library_fixture.h"
#include "support/fake_photo_service.h"
#include "support/loopback_peers.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <future>

using namespace orvane::instagram2;
using namespace framory::test;
using orvane::http::HttpSimpleRequest;
using orvane::http::HttpSimpleResponse;
using Clock = std::chrono::steady_clock;

namespace {

// Bounds every wait on an answer or on the gate, so a performer that never answers fails its test
// instead of blocking the run.
constexpr auto kDeadline = std::chrono::seconds(30);

// What a settings "second" lasts in this program.
struct ShortUnit : ::testing::Environment {
    // Registered as a global environment, SetUp runs once before any test. Every settings duration
    // and every expected gap below is therefore in milliseconds.
    void SetUp() override { HttpRequestPerform::setDurationUnitForTesting(std::chrono::milliseconds(1)); }
};
// The pointer is kept only so the registration runs during static initialisation; gtest owns the
// environment.
const auto* const shortUnit = ::testing::AddGlobalTestEnvironment(new ShortUnit);

// A GET route on the service's www host; the fake replies with the given answers, a repeated
// answer counting as several requests.
FakeRoute route(const std::string& path, std::vector<FakeAnswer> answers)
{
    return {"GET", "www.svc.test", path, std::nullopt, {}, std::move(answers)};
}

// One 429 answer with a JSON message that the fake repeats `times` times before moving to its next
// answer.
FakeAnswer throttled(int times)
{
    FakeAnswer answer = FakeAnswer::withStatus(429, R"({"message":"Please wait a few minutes"})");
    answer.repeat = times;
    return answer;
}

// A bare request for a path on the service's www host; only url is set.
HttpSimpleRequest get(const std::string& path)
{
    HttpSimpleRequest request;
    request.url = "https://www.svc.test" + path;
    return request;
}

// One answer of a performer, and when it came.
class Answer {
public:
    orvane::http::HttpRequestPerform::Callback callback()
    {
        // Only the first delivery is recorded; later calls just raise calls_, so calls() tells how
        // often the performer answered.
        return [this](HttpSimpleResponse&& answer) {
            {
                // calls_ and at_ change under mutex_ because the callback may run on a pool thread
                // while the test reads calls().
                std::lock_guard<std::mutex> lock(mutex_);
                if (++calls_ != 1)
                    return;
                at_ = Clock::now();
            }
            // Last, outside the lock: the waiting test may end (and this
            // object with it) as soon as it sees the answer.
            promise_.set_value(std::move(answer));
        };
    }
    HttpSimpleResponse get()
    {
        EXPECT_EQ(future_.wait_for(kDeadline), std::future_status::ready);
        return future_.get();
    }
    // Read without the lock; meaningful only after get() has returned, when the promise has
    // published the first answer.
    Clock::time_point at() const { return at_; }
    int calls() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

private:
    mutable std::mutex mutex_;
    int calls_ = 0;
    Clock::time_point at_;
    std::promise<HttpSimpleResponse> promise_;
    // Initialised from promise_, which must therefore be declared before it.
    std::future<HttpSimpleResponse> future_ = promise_.get_future();
};

class RequestPerformerOnTheWire : public ::testing::Test {
protected:
    // Each test gets its own core whose HTTP context goes through the fake's proxy, so every
    // request below reaches the fake service.
    RequestPerformerOnTheWire() { core_->getHttpContext().connectionSettings()->proxy = fake_.proxy(); }

    bool gateSet() const
    {
        // The core-wide gate: its error flag, read under the gate's mutex, is what every performer
        // of this core waits on.
        const auto gate = core_->httpErrorModerator();
        boost::lock_guard<boost::mutex> lock(gate->mutex);
        return gate->error;
    }
    // Waits until the gate shows `set`; false after the deadline.
    bool waitForGate(bool set) const
    {
        // Yields instead of sleeping so a flag change is seen quickly; the loop gives up at the
        // deadline either way.
        for (const auto end = Clock::now() + kDeadline; Clock::now() < end;) {
            if (gateSet() == set)
                return true;
            std::this_thread::yield();
        }
        return false;
    }
    // Milliseconds between request i and the one before it, by the fake's timestamps; i must be at
    // least 1.
    static long long gap(const std::vector<FakeRequest>& requests, std::size_t i)
    {
        return requests[i].timeMs - requests[i - 1].timeMs;
    }

    FakePhotoService& fake_ = FakePhotoService::instance();
    LibraryFixture library_;
    boost::shared_ptr<NimbraCore> core_ = library_.makeCore();
};

} // namespace

TEST(RequestPerformerBackoff, DoublesUpToThirtyTwoUnits)
{
    using Settings = HttpRequestPerform::Settings;
    // The first field of Settings is the number of re-sends and the second the moderate duration.
    // backoffFactor(n) starts at 1 and doubles per attempt up to 32: 70 gives 70, 140, 280, 560,
    // 1120 and 2240, then stays at 2240.
    const struct {
        Settings settings;
        std::vector<long long> seconds;
    } cases[] = {
        {{20, 70}, {70, 140, 280, 560, 1120, 2240, 2240, 2240}},
        {{5, 60}, {60, 120, 240, 480, 960}},
    };
    for (const auto& c : cases) {
        // i + 1 is the attempt number, so the row's first entry is attempt 1.
        for (std::size_t i = 0; i < c.seconds.size(); ++i)
            EXPECT_EQ(HttpRequestPerform::backoffFactor(int(i) + 1) * c.settings.moderateDuration, c.seconds[i]);
    }
    // An attempt of zero or below gives factor 1, and any large attempt gives the cap of 32.
    EXPECT_EQ(HttpRequestPerform::backoffFactor(0), 1);
    EXPECT_EQ(HttpRequestPerform::backoffFactor(-3), 1);
    EXPECT_EQ(HttpRequestPerform::backoffFactor(1000), 32);
    // In the program's unit (a millisecond).
    EXPECT_EQ(HttpRequestPerform::backoffDelay({20, 70}, 7), std::chrono::milliseconds(2240));
}

TEST_F(RequestPerformerOnTheWire, ReSendsThrottledRequestsWithGrowingPauses)
{
    // Seven 429 answers and then a success: the performer re-sends seven times, so the fake sees
    // eight requests and the caller gets only the success, with the gate open again.
    fake_.setRoutes({route("/feed/", {throttled(7), FakeAnswer::ok(R"({"ok":1})")})});
    Answer answer;
    HttpRequestPerform::create(core_, nullptr)->perform(get("/feed/"), answer.callback());
    const HttpSimpleResponse delivered = answer.get();
    EXPECT_FALSE(delivered.error) << delivered.error.message();
    EXPECT_EQ(delivered.content, R"({"ok":1})");
    EXPECT_FALSE(gateSet());

    const auto requests = fake_.requests();
    ASSERT_EQ(requests.size(), 8u);
    // The least pause before each re-send, 70 doubling up to the 2240 cap; each gap must be at
    // least its pause.
    const long long pauses[] = {70, 140, 280, 560, 1120, 2240, 2240};
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_GE(gap(requests, i), pauses[i - 1]) << "re-send " << i;
    // The pause stops doubling at 32 units.
    EXPECT_LT(gap(requests, 7), 4480);
    // One log line with this address-and-status prefix for each throttled answer, seven in all.
    EXPECT_EQ(library_.logged(3, "HttpRequestPerform", "[https://www.svc.test/feed/]: 429 ("), 7);
}

TEST_F(RequestPerformerOnTheWire, DeliversTheLastThrottledAnswerAfterItsReSends)
{
    fake_.setRoutes({route("/feed/", {throttled(10)})});
    Answer answer;
    // Settings {3, 20} allow three re-sends, so of ten throttled answers only four are fetched and
    // the last 429 is delivered as the error.
    HttpRequestPerform::create(core_, {3, 20}, nullptr)->perform(get("/feed/"), answer.callback());
    const HttpSimpleResponse delivered = answer.get();
    EXPECT_EQ(delivered.error, boost::system::error_code(429, orvane::http::get_http_error_category()));
    EXPECT_EQ(fake_.requests().size(), 4u);
    EXPECT_FALSE(gateSet());
}

TEST_F(RequestPerformerOnTheWire, HoldsEveryPerformerOfTheCoreBehindTheGate)
{
    // /a/ is throttled once, which closes the gate; /b/ always succeeds.
    fake_.setRoutes({route("/a/", {throttled(1), FakeAnswer::ok("{}")}), route("/b/", {FakeAnswer::ok("{}")})});
    Answer first, second;
    HttpRequestPerform::create(core_, nullptr)->perform(get("/a/"), first.callback());
    // /b/ starts only after the gate is seen closed, so it must queue behind /a/'s back-off.
    ASSERT_TRUE(waitForGate(true));
    HttpRequestPerform::create(core_, nullptr)->perform(get("/b/"), second.callback());
    EXPECT_FALSE(first.get().error);
    EXPECT_FALSE(second.get().error);

    const auto requests = fake_.requests();
    ASSERT_EQ(requests.size(), 3u);
    // The timestamp of the nth request (counting from 0) to url; a missing one fails the test and
    // gives 0.
    const auto sent = [&](const std::string& url, int nth) {
        for (const auto& request : requests)
            if (request.url == url && nth-- == 0)
                return request.timeMs;
        ADD_FAILURE() << url;
        return 0LL;
    };
    // /b/ goes out at least 70 ms after /a/'s first request though it was never throttled itself,
    // and /a/'s re-send waits as long.
    EXPECT_GE(sent("https://www.svc.test/b/", 0) - sent("https://www.svc.test/a/", 0), 70);
    EXPECT_GE(sent("https://www.svc.test/a/", 1) - sent("https://www.svc.test/a/", 0), 70);
}

TEST_F(RequestPerformerOnTheWire, WithoutReSendsDeliversAtOnceYetWaitsAtAClosedGate)
{
    // Zero re-sends with the default moderate duration.
    const HttpRequestPerform::Settings thumbnail{0, HttpRequestPerform::ModerateDuration};
    fake_.setRoutes({route("/t/", {throttled(1), FakeAnswer::ok("picture")})});
    Answer throttledAnswer;
    HttpRequestPerform::create(core_, thumbnail, nullptr)->perform(get("/t/"), throttledAnswer.callback());
    // With no re-sends the 429 comes back at once as a retryable error, after one request and with
    // the gate left open.
    EXPECT_TRUE(isRetry(throttledAnswer.get().error));
    EXPECT_FALSE(gateSet());
    EXPECT_EQ(fake_.requests().size(), 1u);

    {
        // The gate is closed by hand with the current time, as another performer's back-off would
        // leave it.
        const auto gate = core_->httpErrorModerator();
        boost::lock_guard<boost::mutex> lock(gate->mutex);
        gate->error = true;
        gate->time = std::chrono::system_clock::now();
    }
    const auto asked = Clock::now();
    Answer waited;
    HttpRequestPerform::create(core_, thumbnail, nullptr)->perform(get("/t/"), waited.callback());
    EXPECT_EQ(waited.get().content, "picture");
    // Even without re-sends the performer waits out the closed gate, here at least 70 ms from when
    // it was asked, before it sends.
    EXPECT_GE(waited.at() - asked, std::chrono::milliseconds(70));
}

TEST_F(RequestPerformerOnTheWire, DeliversOtherErrorsAfterOneRequest)
{
    // A 404 is not re-sent: one request, the error delivered, the gate untouched.
    fake_.setRoutes({route("/gone/", {FakeAnswer::withStatus(404, "<html>no</html>")})});
    Answer answer;
    HttpRequestPerform::create(core_, nullptr)->perform(get("/gone/?sessionid=fixture-secret"), answer.callback());
    EXPECT_EQ(answer.get().error, boost::system::error_code(404, orvane::http::get_http_error_category()));
    EXPECT_EQ(fake_.requests().size(), 1u);
    EXPECT_FALSE(gateSet());
    // The logged address shows the sessionid value as ***, and the secret appears nowhere in the
    // log.
    EXPECT_EQ(library_.logged(3, "HttpRequestPerform", "[https://www.svc.test/gone/?sessionid=***]: 404 ("), 1);
    EXPECT_EQ(library_.logText().find("fixture-secret"), std::string::npos);
}

TEST_F(RequestPerformerOnTheWire, ACancelEndsABackOffWithinASecond)
{
    fake_.setRoutes({route("/feed/", {throttled(1), FakeAnswer::ok("{}")})});
    const auto controller = orvane::Controller::createImpl();
    Answer answer;
    // A back-off of 100 s in this program's unit.
    HttpRequestPerform::create(core_, {20, 100000}, controller)->perform(get("/feed/"), answer.callback());
    // Waiting for the gate makes sure the cancel lands inside the long back-off, after the first
    // 429.
    ASSERT_TRUE(waitForGate(true));
    const auto cancelled = Clock::now();
    // The cancel must end the back-off within a second, delivering error 1 of the general category
    // with empty content and without a re-send.
    controller->cancel();
    const HttpSimpleResponse delivered = answer.get();
    EXPECT_LT(answer.at() - cancelled, std::chrono::seconds(1));
    EXPECT_EQ(delivered.error, boost::system::error_code(1, getGeneralErrorCategory()));
    EXPECT_EQ(delivered.error.message(), "Operation cancelled");
    EXPECT_TRUE(delivered.content.empty());
    EXPECT_EQ(fake_.requests().size(), 1u);
}

TEST_F(RequestPerformerOnTheWire, ACoreDestroyedMidRequestCallsNothing)
{
    FakeAnswer held = FakeAnswer::ok("{}");
    // The fake holds this answer back until release is called with the same name.
    held.hold = "core-gone";
    fake_.setRoutes({route("/slow/", {held})});
    Answer answer;
    HttpRequestPerform::create(core_, nullptr)->perform(get("/slow/"), answer.callback());
    // Once the fake has the request the core is destroyed, so its answer is still outstanding.
    fake_.waitForRequests(1);
    core_.reset();
    fake_.release("core-gone");
    // After the core is gone, the released answer must not reach the callback.
    EXPECT_EQ(answer.calls(), 0);
}

TEST_F(RequestPerformerOnTheWire, RefusesAnUntrustedCertificate)
{
    // The fake tunnels a loopback port untouched: a server there with a leaf
    // of a CA nobody trusts.
    const TestCertificates certificates;
    // The server answers any request with a 200; the certificates and "rogue" make it present the
    // untrusted leaf.
    const ScriptedServer server({{"*", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}")}}},
                                &certificates, "rogue");
    HttpSimpleRequest request;
    request.url = "https://127.0.0.1:" + std::to_string(server.port()) + "/";
    Answer answer;
    HttpRequestPerform::create(core_, nullptr)->perform(request, answer.callback());
    const HttpSimpleResponse delivered = answer.get();
    EXPECT_TRUE(delivered.error);
    EXPECT_TRUE(delivered.content.empty());
    // An empty recorded request means the handshake was refused before any HTTP text reached the
    // server.
    EXPECT_EQ(server.request(1), "");
}
