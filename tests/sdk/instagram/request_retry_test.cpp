// AsyncHttpRequestRetry over a scripted performer with a 1 ms delay: what is
// delivered when, what is logged, and one request's wait ended by another's.
#include "instagram/request_retry.h"
#include "orvane/AsyncContext.h"
#include "orvane/log.h"
#include "support/file_contents.h"
#include "support/scripted_performer.h"
#include "support/temp_dir.h"

#include <boost/asio/error.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace orvane;
using namespace orvane::http;
using namespace orvane::instagram;
using framory::test::ScriptedPerform;
using framory::test::scriptedAnswer;
using framory::test::scriptedFailure;

namespace {

// Every test gets its own temporary directory, log file and context. Members are built in
// declaration order, so dir must stay above logFile, and logFile above log, since each one uses
// the one before it.
class RequestRetry : public testing::Test {
protected:
    // Members are destroyed only after this body runs, so the context, log and scripted performer
    // all still exist when dispose is called at the end of each test.
    ~RequestRetry() override { context->dispose(); }

    // Sends one request through a retrying performer over the script and
    // waits for its answer.
    HttpSimpleResponse send(std::vector<HttpSimpleResponse> answers, int maxRetries,
                            AsyncHttpRequestRetry::Predicate predicate = {})
    {
        // The factory lambda returns whatever scripted holds at the moment it is called. Each send
        // therefore installs a fresh script, the test can read scripted->sent() afterwards, and a
        // later reassignment also reaches a retry object created earlier.
        scripted = boost::make_shared<ScriptedPerform>(context, std::move(answers));
        // Retries wait 1 ms. An empty predicate leaves the stop decision to the status rules that
        // the first test checks.
        auto retry = AsyncHttpRequestRetry::create(
            context, log, [this](const boost::shared_ptr<AsyncContext>&) { return scripted; },
            std::chrono::milliseconds(1), maxRetries, predicate);
        return deliver(retry);
    }

    // Blocks the calling thread on the promise until the callback fires. The callback captures the
    // stack promise by reference, which is only sound because get() waits for it. A request whose
    // callback never runs would hang here, so only cases that expect an answer use deliver.
    HttpSimpleResponse deliver(const boost::shared_ptr<AsyncHttpRequestRetry>& retry)
    {
        std::promise<HttpSimpleResponse> delivered;
        HttpSimpleRequest request;
        // The session id in the query lets the log check confirm that the value is written as ***
        // and never in clear.
        request.url = "https://www.svc.test/?sessionid=secret-id";
        retry->perform(request, [&](HttpSimpleResponse&& answer) { delivered.set_value(std::move(answer)); });
        return delivered.get_future().get();
    }

    // Counts every retry line in the whole log file. The file is shared by all sends of a test, so
    // callers compare this against a running total.
    int retryLines() const
    {
        const std::string text = framory::test::readFile(logFile);
        int lines = 0;
        for (auto at = text.find("[AuthPerform] request '"); at != std::string::npos;
             at = text.find("[AuthPerform] request '", at + 1))
            ++lines;
        return lines;
    }

    // dir must be declared before logFile, because logFile is built from dir.file.
    framory::test::TempDir dir;
    std::string logFile = dir.file("sdk.log");
    boost::shared_ptr<Log> log = boost::make_shared<Log>(std::wstring(logFile.begin(), logFile.end()));
    boost::shared_ptr<AsyncContext> context = boost::make_shared<AsyncContext>(AsyncContext::ErrorHandler());
    boost::shared_ptr<ScriptedPerform> scripted;
};

} // namespace

// Each row feeds one script and retry limit and checks the final status and the number of sends.
// For example, 500 with 10 retries gives the first send plus 10 retries, which is 11 sends of the
// one-answer script.
TEST_F(RequestRetry, DeliversSuccessNotFoundOrTheLastAnswer)
{
    struct Row {
        const char* what;
        std::vector<HttpSimpleResponse> answers;
        int maxRetries;
        int expectedStatus;
        std::size_t expectedSends;
    };
    const std::vector<Row> rows = {
        {"no retries: the first failure", {scriptedAnswer(500), scriptedAnswer(200)}, 0, 500, 1},
        {"404 at once", {scriptedAnswer(404), scriptedAnswer(200)}, 10, 404, 1},
        {"500 for ever: 11 sends", {scriptedAnswer(500, "boom")}, 10, 500, 11},
        {"network failure, then good", {scriptedFailure(boost::asio::error::connection_reset), scriptedAnswer(200)},
         10, 200, 2},
        {"redirect statuses are retried", {scriptedAnswer(302), scriptedAnswer(200)}, 10, 200, 2},
    };
    // Each send after the first writes one retry line, and the log accumulates across rows. The
    // total is 0, then 0, then 10, then 11, then 12 after the five rows.
    int expectedLines = 0;
    for (const Row& row : rows) {
        const HttpSimpleResponse answer = send(row.answers, row.maxRetries);
        // A success carries no error, so it is mapped to 200 to share one column with the failing
        // statuses.
        EXPECT_EQ(answer.error ? answer.error.value() : 200, row.expectedStatus) << row.what;
        EXPECT_EQ(scripted->sent(), row.expectedSends) << row.what;
        expectedLines += static_cast<int>(row.expectedSends) - 1;
        EXPECT_EQ(retryLines(), expectedLines) << row.what;
    }
    // The line shows a status, a length and the body, never the session id.
    const std::string text = framory::test::readFile(logFile);
    // The retry line masks the session id value as ***. The 500 row's body "boom" is logged as 4
    // bytes with its text.
    EXPECT_NE(text.find("  [2]  [AuthPerform] request 'https://www.svc.test/?sessionid=***' error: 500 ("),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("response: status 500, 4 bytes: boom"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret-id"), std::string::npos);
}

// The predicate returns true for its first two calls and false on the third. With maxRetries 10,
// the run stops after 3 sends: 500, retry, 500, retry, 500, stop.
TEST_F(RequestRetry, PredicateStopsEarlyAndTheCountStartsOverPerRequest)
{
    int asked = 0;
    const auto thirdStops = [&asked](const HttpSimpleResponse&) { return ++asked < 3; };
    EXPECT_EQ(send({scriptedAnswer(500)}, 10, thirdStops).error.value(), 500);
    EXPECT_EQ(scripted->sent(), 3u);

    // The same performer again: a full run of retries, then success.
    auto retry = AsyncHttpRequestRetry::create(
        context, log, [this](const boost::shared_ptr<AsyncContext>&) { return scripted; },
        std::chrono::milliseconds(1), 2, {});
    // The script is installed after the retry is created, and the factory still picks it up
    // because it reads scripted at call time. maxRetries 2 allows 3 sends, which uses up the three
    // 500s.
    scripted = boost::make_shared<ScriptedPerform>(
        context, std::vector<HttpSimpleResponse>{scriptedAnswer(500), scriptedAnswer(500), scriptedAnswer(500),
                                                 scriptedAnswer(200)});
    // The first request ends with its last 500 after 3 sends.
    EXPECT_EQ(deliver(retry).error.value(), 500);
    EXPECT_EQ(scripted->sent(), 3u);
    // The second request starts a fresh count and gets the script's fourth answer, 200, on its
    // first send. A count carried over from the first request would have stopped it at once.
    EXPECT_FALSE(deliver(retry).error);
    EXPECT_EQ(scripted->sent(), 4u);
}

// A one-hour delay means no retry fires during the test. Both requests fail once with 500, and the
// test checks that the second request's wait releases the first callback without calling it.
TEST_F(RequestRetry, ASecondRequestEndsTheFirstOnesWait)
{
    scripted = boost::make_shared<ScriptedPerform>(context, std::vector<HttpSimpleResponse>{scriptedAnswer(500)});
    auto retry = AsyncHttpRequestRetry::create(
        context, log, [this](const boost::shared_ptr<AsyncContext>&) { return scripted; }, std::chrono::hours(1),
        10, {});
    // What the first request's callback holds goes when its wait is dropped.
    auto firstAlive = std::make_shared<int>(1);
    // The weak pointer shows when the first callback, the last owner of the int, has been
    // destroyed.
    const std::weak_ptr<int> first = firstAlive;
    std::atomic<int> callbacks{0};
    HttpSimpleRequest request;
    request.url = "https://www.svc.test/";
    retry->perform(request, [firstAlive, &callbacks](HttpSimpleResponse&&) { ++callbacks; });
    // After this reset, only the first callback's copy keeps the int alive.
    firstAlive.reset();
    // Answers come in order on the one working thread: the first one's wait
    // has begun when the second one's answer asks for a wait.
    retry->perform(request, [&callbacks](HttpSimpleResponse&&) { ++callbacks; });
    // Polls for up to 30 seconds so that a slow working thread does not fail the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!first.expired() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(first.expired());
    // Neither callback ran: the first was dropped and the second is still inside its hour-long
    // wait.
    EXPECT_EQ(callbacks, 0);
    // Each request was sent exactly once, so no retry ran.
    EXPECT_EQ(scripted->sent(), 2u);
}

// Covers an empty factory, a factory that returns a null performer, and a context disposed and
// released before perform. In each case perform returns and the callback is never called.
TEST_F(RequestRetry, EndsSilentlyWithoutFactoryPerformerOrContext)
{
    std::atomic<int> callbacks{0};
    const auto count = [&callbacks](HttpSimpleResponse&&) { ++callbacks; };
    HttpSimpleRequest request;
    AsyncHttpRequestRetry::create(context, log, {}, std::chrono::milliseconds(1), 1, {})->perform(request, count);
    AsyncHttpRequestRetry::create(
        context, log, [](const boost::shared_ptr<AsyncContext>&) { return boost::shared_ptr<HttpRequestPerform>(); },
        std::chrono::milliseconds(1), 1, {})
        ->perform(request, count);
    EXPECT_EQ(callbacks, 0);

    auto gone = boost::make_shared<AsyncContext>(AsyncContext::ErrorHandler());
    auto retry = AsyncHttpRequestRetry::create(
        gone, log, [](const boost::shared_ptr<AsyncContext>&) { return boost::shared_ptr<HttpRequestPerform>(); },
        std::chrono::milliseconds(1), 1, {});
    // Disposes the context and drops the test's only handle before the request is made.
    gone->dispose();
    gone.reset();
    retry->perform(request, count);
    EXPECT_EQ(callbacks, 0);
}
