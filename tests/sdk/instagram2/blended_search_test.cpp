// The top search against the fake service: one search at a time in the
// order asked, cancelling in the queue and in flight, the sorted hits, the
// failures that still call back, the address of a typed text and a
// redirect that leaves the service.
#include "orvane/instagram2/blended_search.h"

#include "fetch_job_fixture.h"

#include <boost/optional/optional_io.hpp>

#include <boost/thread/mutex.hpp>

#include <future>

using namespace orvane::instagram2;
using namespace framory::test;

namespace {

// The one path every search in this file is routed to; the redirect test adds a second route on
// another host.
const char kPath[] = "/web/search/topsearch/";

// Each test starts with viewer.one signed in on the shared core and a session id, so the sessionid
// cookie of outgoing requests can be checked.
class BlendedSearchOnTheWire : public FetchJobOnTheWire {
protected:
    BlendedSearchOnTheWire()
    {
        core_->resetUserName("viewer.one");
        core_->setSessionId("fixture-session-7");
    }

    // What came back, per search, in the order the callbacks ran.
    struct Heard {
        // Callbacks run on a worker thread while the test thread reads calls, so every write to
        // calls happens under this mutex.
        boost::mutex mutex;
        std::vector<std::pair<std::string, std::vector<SearchResult>>> calls;
        // Set once, by the callback built with last = true; a promise can only be fulfilled once,
        // so a test that searches twice must replace it first.
        std::promise<void> last;
    };
    // Builds a callback that records the search name and its hits under the lock. Only a callback
    // built with last set fulfils the promise, and a second one doing so would throw
    // std::future_error. Mark just the search expected to call back last.
    BlendedSearch::Callback callback(const std::string& name, bool last = false)
    {
        return [this, name, last](const std::vector<SearchResult>& hits) {
            {
                boost::lock_guard<boost::mutex> lock(heard_.mutex);
                heard_.calls.emplace_back(name, hits);
            }
            // The promise is fulfilled after the record is stored and the lock released, so the
            // record is in place when waitForLast wakes.
            if (last)
                heard_.last.set_value();
        };
    }
    void waitForLast()
    {
        // A missing callback fails after 30 seconds instead of hanging. ASSERT_EQ in a helper
        // returns only from the helper, so callers carry on after a timeout.
        ASSERT_EQ(heard_.last.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
        workingThread();   // what was posted before has run
    }
    // Searches one text and returns its hits.
    std::vector<SearchResult> searchOnce(const std::vector<FakeAnswer>& answers, const std::string& text = "quay")
    {
        // Replaces all routes, so earlier answers do not leak into this search.
        fake_.setRoutes({route(kPath, answers)});
        // A fresh controller that nobody cancels, so the search runs through to its callback.
        search_->search(text, orvane::Controller::createImpl(), callback(text, true));
        waitForLast();
        // EXPECT rather than ASSERT, so the return below still runs; with no record it returns an
        // empty list instead of reading past the end.
        EXPECT_EQ(heard_.calls.size(), 1u);
        return heard_.calls.empty() ? std::vector<SearchResult>() : heard_.calls[0].second;
    }
    // The answer is taken by value, so the caller's copy keeps its own delay.
    static FakeAnswer delayed(FakeAnswer answer, int ms)
    {
        answer.delayMs = ms;
        return answer;
    }

    // Member initialisers run before the constructor body, so the search is created before the
    // user name and session are set on core_.
    boost::shared_ptr<BlendedSearch> search_ = BlendedSearch::create(core_);
    Heard heard_;
};

// One hit of each kind: the user at position 2, the hashtag at position 0 and a place with no
// position. Each search answered with this text yields 3 hits.
const char kSortExample[] =
    R"({"users":[{"position":2,"user":{"pk":"1","username":"u"}}],"hashtags":[{"position":0,"hashtag":{"name":"t"}}],)"
    R"("places":[{"place":{"location":{"pk":"7","name":"P"}}}]})";

} // namespace

TEST_F(BlendedSearchOnTheWire, OneAtATimeInTheOrderAsked)
{
    // Each answer takes 150 ms: a search sent before the previous answer
    // was read would arrive within that time.
    fake_.setRoutes({route(kPath, {delayed(FakeAnswer::ok(kSortExample), 150)})});
    // The three searches are queued back to back without waiting for any answer.
    search_->search("one", orvane::Controller::createImpl(), callback("one"));
    search_->search("two", orvane::Controller::createImpl(), callback("two"));
    search_->search("three", orvane::Controller::createImpl(), callback("three", true));
    waitForLast();
    const auto requests = fake_.requests();
    ASSERT_EQ(requests.size(), 3u);
    const char* const order[] = {"one", "two", "three"};
    for (std::size_t i = 0; i < 3; ++i) {
        // The i-th request on the wire must carry the i-th text, so the searches left in the order
        // asked and none overtook another.
        EXPECT_NE(requests[i].url.find(std::string("query=") + order[i]), std::string::npos) << requests[i].url;
        EXPECT_EQ(heard_.calls[i].first, order[i]);
        EXPECT_EQ(heard_.calls[i].second.size(), 3u);
        if (i > 0) {
            // A gap of at least the 150 ms delay shows the next request left only after the
            // previous answer arrived.
            EXPECT_GE(requests[i].timeMs - requests[i - 1].timeMs, 150);
        }
    }
}

TEST_F(BlendedSearchOnTheWire, CancelledInTheQueueOrInFlight)
{
    FakeAnswer held = FakeAnswer::ok(kSortExample);
    // The fake holds this answer until release("first"), which keeps the first search in flight
    // while the other two wait in the queue.
    held.hold = "first";
    fake_.setRoutes({route(kPath, {held, FakeAnswer::ok(kSortExample)})});
    const auto inFlight = orvane::Controller::createImpl();
    const auto queued = orvane::Controller::createImpl();
    search_->search("first", inFlight, callback("first"));
    search_->search("second", queued, callback("second"));
    search_->search("third", orvane::Controller::createImpl(), callback("third", true));
    // Cancelling only after the first request is on the wire makes inFlight a true in-flight
    // cancel.
    fake_.waitForRequests(1);
    queued->cancel();
    inFlight->cancel();
    // The answer is released after the cancel, so it reaches a cancelled search, which drops it
    // instead of calling back.
    fake_.release("first");
    waitForLast();
    const auto requests = fake_.requests();
    // Only first and third reached the wire; the queued second was dropped before sending.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].url.find("query=third"), std::string::npos);
    ASSERT_EQ(heard_.calls.size(), 1u);
    EXPECT_EQ(heard_.calls[0].first, "third");
    // One line for each kind of cancel. The queued search is dropped when its turn comes (run),
    // and the in-flight one when its answer arrives (doOnSearchFinished).
    EXPECT_EQ(library_.logged(4, "BlendedSearch", "run: controller is canceled"), 1);
    EXPECT_EQ(library_.logged(4, "BlendedSearch", "doOnSearchFinished: controller is canceled"), 1);
}

// Hits are ordered by position, lowest first, with a missing position last. kSortExample gives
// hashtag (0), user (2), then place (none).
TEST_F(BlendedSearchOnTheWire, HitsSortedByRank)
{
    const auto hits = searchOnce({FakeAnswer::ok(kSortExample)});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].type, SearchResult::Hashtag);
    EXPECT_EQ(hits[0].hashtag->name, "t");
    EXPECT_EQ(hits[0].position, boost::optional<std::uint64_t>(0));
    EXPECT_EQ(hits[1].type, SearchResult::User);
    EXPECT_EQ(hits[1].user->userName, "u");
    EXPECT_EQ(hits[1].user->id, "1");
    // A hit fills only the member that matches its type.
    EXPECT_FALSE(hits[1].hashtag || hits[1].location);
    EXPECT_EQ(hits[2].type, SearchResult::Location);
    EXPECT_EQ(hits[2].location->name, "P");
    EXPECT_EQ(hits[2].location->id, "7");
    // The place had no position in the answer, so it stays empty rather than becoming 0.
    EXPECT_FALSE(hits[2].position);
}

TEST_F(BlendedSearchOnTheWire, EntriesWithoutTheirKeyAreLeftOut)
{
    // Of four entries only the user "v" keeps its key. The user with an empty username, the
    // hashtag with an empty name and the place without a pk are all dropped.
    const auto hits = searchOnce({FakeAnswer::ok(
        R"({"users":[{"position":1,"user":{"pk":"1","username":""}},{"position":3,"user":{"pk":"2","username":"v"}}],)"
        R"("hashtags":[{"position":0,"hashtag":{"name":""}}],)"
        R"("places":[{"position":2,"place":{"location":{"name":"No id"}}}]})")});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].user->userName, "v");
}

TEST_F(BlendedSearchOnTheWire, FailuresCallBackWithAnEmptyList)
{
    // One body serves both as a non-JSON 200 and as a 404 page; it holds a session-like value and
    // 2000 bytes of padding to check what the log keeps.
    const std::string page = "<html>sessionid=fixture-secret-9 " + std::string(2000, 'x') + "</html>";
    EXPECT_TRUE(searchOnce({FakeAnswer::ok(page, "text/html")}).empty());
    // A 200 that cannot be parsed still calls back, with no hits, and is logged once at level 2.
    EXPECT_EQ(library_.logged(2, "BlendedSearch", "searchResults: can't parse blended response: content = "), 1);

    // Clears the record and replaces the spent promise so that searchOnce can wait for a second
    // last callback.
    heard_.calls.clear();
    heard_.last = std::promise<void>();
    // An HTTP error also calls back empty, and the log names it as orvane.http:404.
    EXPECT_TRUE(searchOnce({FakeAnswer::withStatus(404, page)}).empty());
    EXPECT_EQ(library_.logged(2, "BlendedSearch", "doOnSearchFinished: blended request error: ec = orvane.http:404"), 1);
    // Bodies reach the log only as an excerpt with the secrets masked.
    EXPECT_EQ(library_.logText().find("fixture-secret-9"), std::string::npos);
    // A run of 1000 x's in the log would mean more than half of the padding was written out.
    EXPECT_EQ(library_.logText().find(std::string(1000, 'x')), std::string::npos);
}

TEST_F(BlendedSearchOnTheWire, TypedTextInTheAddress)
{
    // Space, underscore, plus and two non-ASCII bytes. In the expected address a space becomes +,
    // underscore stays, + becomes %2B and each non-ASCII byte gets its own upper-case %XX escape.
    searchOnce({FakeAnswer::ok("{}")}, "a b_c+\xC3\xBC");
    const auto requests = fake_.requests();
    ASSERT_EQ(requests.size(), 1u);
    // context=blended comes before query in the address.
    EXPECT_EQ(requests[0].url, "https://www.svc.test/web/search/topsearch/?context=blended&query=a+b_c%2B%C3%BC");
    EXPECT_EQ(requests[0].cookie("sessionid").value_or(""), "fixture-session-7");
}

TEST_F(BlendedSearchOnTheWire, RedirectToAnotherHostCarriesNoSession)
{
    FakeAnswer moved = FakeAnswer::withStatus(302);
    // A 302 whose Location points at a different host, which the fake serves under its own route.
    moved.headers = {{"Location", "https://foreign.test/elsewhere"}};
    fake_.setRoutes({route(kPath, {moved}), route("/elsewhere", {FakeAnswer::ok(kSortExample)}, "foreign.test")});
    search_->search("quay", orvane::Controller::createImpl(), callback("quay", true));
    waitForLast();
    const auto requests = fake_.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The request to the service host carries the session.
    EXPECT_EQ(requests[0].cookie("sessionid").value_or(""), "fixture-session-7");
    EXPECT_EQ(requests[1].url, "https://foreign.test/elsewhere");
    // After the redirect the sessionid cookie is absent altogether, not merely empty.
    EXPECT_FALSE(requests[1].cookie("sessionid"));
}
