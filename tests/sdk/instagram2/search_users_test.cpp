// The user search against the fake service: the query's prefix, the
// profile page, the following list page by page, the accounts' records,
// cancelling, a search after a cancelled one and a looping cursor.
#include "orvane/instagram2/search_users.h"

#include "fetch_job_fixture.h"

#include <boost/optional/optional_io.hpp>

#include <nlohmann/json.hpp>

#include <boost/thread/mutex.hpp>

#include <future>

using namespace orvane::instagram2;
using namespace framory::test;

namespace {

// Fixture for SearchUsers over the fake service. Each test sets its routes, runs a search, then
// checks what the callbacks heard and the requests the fake recorded, in order.
class SearchUsersOnTheWire : public FetchJobOnTheWire {
protected:
    SearchUsersOnTheWire()
    {
        // The requests carry the viewer name and session id set here; the paging test checks that
        // the sessionid cookie is "fixture-session-7".
        core_->resetUserName("viewer.one");
        core_->setSessionId("fixture-session-7");
    }
    // The search holds the core: end the core's threads and pending work.
    ~SearchUsersOnTheWire() override { core_->Shutdown(); }

    // Collects what one search reports. The callbacks write pages and finished under mutex, and
    // outcome turns the first onFinished into a value the test thread can wait on.
    struct Heard {
        boost::mutex mutex;
        // One entry per onAccounts call, in order, so answers of 24, 24 and 2 accounts give three
        // entries of those sizes.
        std::vector<std::vector<SubscripriptionInfo>> pages;
        // Keeps every onFinished value, so a test can prove that finish came exactly once.
        std::vector<bool> finished;
        std::promise<bool> outcome;
    };
    // heard is captured by reference, so it must outlive the search; the cancel test therefore
    // shuts the core down before reading `first`.
    ApplicationContext::SearchUsersCallBack callbacks(Heard& heard)
    {
        return {[&heard](const std::vector<SubscripriptionInfo>& accounts) {
                    boost::lock_guard<boost::mutex> lock(heard.mutex);
                    heard.pages.push_back(accounts);
                },
                [&heard](bool read) {
                    {
                        boost::lock_guard<boost::mutex> lock(heard.mutex);
                        heard.finished.push_back(read);
                    }
                    // Only the first finish sets the promise, because a second set_value on a
                    // std::promise throws future_error; any later finish still shows up in
                    // finished.
                    if (heard.finished.size() == 1)
                        heard.outcome.set_value(read);
                }};
    }
    // Runs one search to its onFinished.
    bool searchOnce(const std::string& query, Heard& heard)
    {
        // Each search gets a fresh controller that nothing here cancels.
        search_->search(query, callbacks(heard), orvane::Controller::createImpl());
        auto outcome = heard.outcome.get_future();
        // Waits at most 30 seconds, so a hung search fails the test instead of blocking it; the
        // query is added to the failure message.
        EXPECT_EQ(outcome.wait_for(std::chrono::seconds(30)), std::future_status::ready) << query;
        workingThread();
        return outcome.get();
    }
    // The profile page the search reads first; its user id "123" is the "id" that every
    // following-list request then sends.
    static FakeRoute profile(const std::string& path = "/harbour_views/")
    {
        return route(path, {html(R"(<script>{"graphql":{"user":{"id":"123","username":"harbour_views"}}}</script>)")});
    }

    // Built from the base fixture's core_; one search object serves every search within a test.
    boost::shared_ptr<SearchUsers> search_ = SearchUsers::create(core_);
};

// One page of the following list: accounts `first` .. first + count - 1.
FakeAnswer followingPage(int first, int count, bool hasNext, const std::string& cursor,
                         const nlohmann::json& extra = nlohmann::json::array())
{
    nlohmann::json edges = nlohmann::json::array();
    // Generated accounts get id 1000 + i and username "account" + i, so followingPage(48, 2, ...)
    // yields account48 and account49.
    for (int i = first; i < first + count; ++i)
        edges.push_back({{"node", {{"id", std::to_string(1000 + i)}, {"username", "account" + std::to_string(i)}}}});
    // Extra nodes come after the generated ones, so followingPage(0, 0, ..., extra) answers with
    // the extra nodes alone.
    for (const auto& node : extra)
        edges.push_back({{"node", node}});
    // The total count is fixed at 50, which matches the 24 + 24 + 2 accounts served in the paging
    // test.
    const nlohmann::json page = {
        {"data",
         {{"user",
           {{"edge_follow",
             {{"count", 50}, {"page_info", {{"has_next_page", hasNext}, {"end_cursor", cursor}}}, {"edges", edges}}}}}}},
        {"status", "ok"}};
    return FakeAnswer::ok(page.dump());
}

nlohmann::json variablesOf(const FakeRequest& request)
{
    // graphqlVariables takes the variables out of the request URL; parsing them as JSON makes the
    // comparison ignore key order and spacing.
    return nlohmann::json::parse(graphqlVariables(request.url));
}

} // namespace

TEST_F(SearchUsersOnTheWire, FollowingListPageByPage)
{
    // The GraphQL route serves its three answers in turn: cursors c1 and c2 lead on, and the last
    // page has has_next_page false.
    fake_.setRoutes({profile(), route("/graphql/query/", {followingPage(0, 24, true, "c1"),
                                                          followingPage(24, 24, true, "c2"),
                                                          followingPage(48, 2, false, "")})});
    Heard heard;
    EXPECT_TRUE(searchOnce("follows:harbour_views", heard));
    ASSERT_EQ(heard.pages.size(), 3u);
    EXPECT_EQ(heard.pages[0].size(), 24u);
    EXPECT_EQ(heard.pages[1].size(), 24u);
    EXPECT_EQ(heard.pages[2].size(), 2u);
    EXPECT_EQ(heard.pages[2][1].name, "account49");
    EXPECT_EQ(heard.finished, std::vector<bool>{true});

    const auto requests = fake_.requests();
    // One profile request plus three list requests. The first list request has no "after"; each
    // later one sends the cursor of the page before.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].url, "https://www.svc.test/harbour_views/");
    EXPECT_EQ(requests[0].cookie("sessionid").value_or(""), "fixture-session-7");
    EXPECT_EQ(variablesOf(requests[1]), nlohmann::json({{"id", "123"}, {"first", 24}}));
    EXPECT_EQ(variablesOf(requests[2]), nlohmann::json({{"id", "123"}, {"first", 24}, {"after", "c1"}}));
    EXPECT_EQ(variablesOf(requests[3]), nlohmann::json({{"id", "123"}, {"first", 24}, {"after", "c2"}}));
    // The list request names the profile page as its Referer.
    EXPECT_EQ(requests[1].header("Referer").value_or(""), "https://www.svc.test/harbour_views/");
}

TEST_F(SearchUsersOnTheWire, QueryPrefix)
{
    // The "follows:" prefix is matched in any case. The name runs up to the next colon and may be
    // empty, and a slash in it is percent-encoded. Without the exact prefix and its colon, no
    // request is made.
    const struct {
        const char* query;
        const char* profileUrl;   // nullptr: no request at all
    } cases[] = {
        {"FOLLOWS:harbour_views", "https://www.svc.test/harbour_views/"},
        {"follows:harbour_views:more", "https://www.svc.test/harbour_views/"},
        {"follows::harbour_views", "https://www.svc.test//"},
        // A typed path stays one path segment.
        {"follows:a/../b", "https://www.svc.test/a%2F..%2Fb/"},
        {"harbour_views", nullptr},
        {"follow:harbour_views", nullptr},
        {"follows", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // No profile route: every profile page is a 404, and the search ends.
        fake_.setRoutes({});
        Heard heard;
        // Every case ends false with no pages, whether or not the profile was asked for.
        EXPECT_FALSE(searchOnce(c.query, heard));
        EXPECT_TRUE(heard.pages.empty());
        const auto requests = fake_.requests();
        if (!c.profileUrl) {
            EXPECT_TRUE(requests.empty());
            continue;
        }
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].url, c.profileUrl);
    }
}

TEST_F(SearchUsersOnTheWire, AccountRecords)
{
    // Four accounts probe the private flags: private and not followed, private and followed,
    // private with follow unknown, and public with name and picture.
    const nlohmann::json extra = {
        {{"id", "1"}, {"username", "closed"}, {"is_private", true}, {"followed_by_viewer", false}},
        {{"id", "2"}, {"username", "friend"}, {"is_private", true}, {"followed_by_viewer", true}},
        {{"id", "3"}, {"username", "unknown"}, {"is_private", true}},
        {{"id", "4"}, {"username", "open"}, {"is_private", false}, {"followed_by_viewer", false},
         {"full_name", "Open Account"}, {"profile_pic_url", "https://i.svc.test/4.jpg"}},
    };
    fake_.setRoutes({profile(), route("/graphql/query/", {followingPage(0, 0, false, "", extra)})});
    Heard heard;
    EXPECT_TRUE(searchOnce("follows:harbour_views", heard));
    ASSERT_EQ(heard.pages.size(), 1u);
    const auto& accounts = heard.pages[0];
    ASSERT_EQ(accounts.size(), 4u);
    // Access is denied only when is_private is true and followed_by_viewer is present and false;
    // the unknown follow of "unknown" is not denied.
    const bool denied[] = {true, false, false, false};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(accounts[i].name);
        EXPECT_EQ(accounts[i].privateAccessDenied, boost::optional<bool>(denied[i]));
        EXPECT_EQ(accounts[i].type, 0);
        // Every record has an empty id and type 0, even though each node carries an id.
        EXPECT_TRUE(accounts[i].id.empty());
    }
    // A missing followed_by_viewer reads as false.
    EXPECT_FALSE(accounts[2].followedByViewer);
    EXPECT_EQ(accounts[3].fullName, "Open Account");
    EXPECT_EQ(accounts[3].profilePicUrl, "https://i.svc.test/4.jpg");
}

TEST_F(SearchUsersOnTheWire, CancelledSearchHearsNothingMoreAndTheNextStartsAfresh)
{
    // The first list page is held back until released, so the cancel lands while the first search
    // waits for it.
    FakeAnswer held = followingPage(0, 24, true, "c1");
    held.hold = "page";
    fake_.setRoutes({profile(), route("/graphql/query/", {held, followingPage(0, 2, false, "")})});
    Heard first;
    const auto controller = orvane::Controller::createImpl();
    search_->search("follows:harbour_views", callbacks(first), controller);
    // Two requests are awaited here: the profile page and the held first list page.
    fake_.waitForRequests(2);
    controller->cancel();
    // Releasing after the cancel delivers the page to a search that must no longer report it.
    fake_.release("page");

    Heard second;
    // This new search gets the route's next answer, a last page of two accounts.
    EXPECT_TRUE(searchOnce("follows:harbour_views", second));
    EXPECT_EQ(second.pages.size(), 1u);
    // Ends the core's pending work before `first` is read, so no late callback can land after the
    // checks.
    core_->Shutdown();
    EXPECT_TRUE(first.pages.empty());
    EXPECT_TRUE(first.finished.empty());
    const auto requests = fake_.requests();
    ASSERT_EQ(requests.size(), 4u);
    // The fourth request is the new search's first list request, and it has no "after": it does
    // not resume from the cancelled search's cursor c1.
    EXPECT_EQ(variablesOf(requests[3]), nlohmann::json({{"id", "123"}, {"first", 24}}));
}

TEST_F(SearchUsersOnTheWire, LoopingCursorEndsFalse)
{
    // Both pages give the cursor c1, so following it would repeat the request just made.
    fake_.setRoutes({profile(), route("/graphql/query/", {followingPage(0, 24, true, "c1"),
                                                          followingPage(24, 24, true, "c1")})});
    Heard heard;
    EXPECT_FALSE(searchOnce("follows:harbour_views", heard));
    EXPECT_EQ(heard.pages.size(), 2u);
    // Only the profile plus two list requests: the search stops once the cursor repeats instead of
    // asking for c1 again.
    EXPECT_EQ(fake_.requests().size(), 3u);
}
