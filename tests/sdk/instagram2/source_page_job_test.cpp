// The source page job against the fake service: the page asked for per
// kind, the location's root page first, the outcomes, and the private check.
#include "orvane/instagram2/get_user_info_async.h"
#include "orvane/instagram2/subscription.h"

#include "fetch_job_fixture.h"

#include <boost/optional/optional_io.hpp>

using namespace orvane::instagram2;
using namespace framory::test;
using Code = ApplicationContext::ErrorCode;

namespace {

// Wraps a JSON object in the window._sharedData script that the page reader looks for.
std::string sharedData(const std::string& object)
{
    return "<html><script>window._sharedData = " + object + ";</script></html>";
}

// A readable user page with id 314, media count 3, one post and the next-page cursor "QV1"; it is
// also read after the error cases.
const std::string kUserPage = sharedData(
    R"({"entry_data":{"ProfilePage":[{"graphql":{"user":{"id":"314","is_private":false,)"
    R"("media":{"count":3,"page_info":{"has_next_page":true,"end_cursor":"QV1"},"nodes":[{"id":"1","shortcode":"a"}]}}}}]}})");

class SourcePageJobOnTheWire : public FetchJobOnTheWire {
protected:
    // What one job run leaves behind: the filled-in source record, the parsing result and the
    // requests the fake saw.
    struct Run {
        SubscripriptionInfo info;
        ParsingResult result;
        std::vector<FakeRequest> requests;
    };
    // The job writes into out.info and out.result, so both live in out for the whole run. A null
    // controller is passed unless a test gives one.
    Run run(Subscription::Type type, const std::string& name, const std::vector<FakeRoute>& routes,
            const boost::shared_ptr<orvane::Controller::Impl>& controller = nullptr)
    {
        fake_.setRoutes(routes);
        Run out;
        out.info.type = type;
        out.info.name = name;
        Done done(*this);
        InstagramGetUserInfoAsync::create(core_, controller, out.info, out.result, done.function())->start();
        done.expectOnceOnTheWorkingPool();
        out.requests = fake_.requests();
        return out;
    }
    static FakeRoute page(const std::string& path, const std::string& body, int status = 200)
    {
        return route(path, {html(body, status)});
    }
};

} // namespace

TEST_F(SourcePageJobOnTheWire, AsksForThePageOfEachKind)
{
    const std::string tagPage = sharedData(R"({"entry_data":{"TagPage":[{"data":{"id":"99","name":"sunset"}}]}})");
    const std::string locationPage =
        sharedData(R"({"entry_data":{"LocationsPage":[{"graphql":{"location":{"id":"1234","name":"Old Harbour"}}}]}})");
    const struct {
        Subscription::Type type;
        const char* name;
        std::vector<FakeRoute> routes;
        std::vector<std::pair<std::string, std::string>> requests;   // address, Referer
        const char* id;
    } cases[] = {
        {Subscription::User, "harbour views", {page("/harbour%20views/", kUserPage)},
         {{"https://www.svc.test/harbour%20views/", ""}}, "314"},
        {Subscription::Saved, "harbour views", {page("/harbour%20views/saved/", kUserPage)},
         {{"https://www.svc.test/harbour%20views/saved/", ""}}, "314"},
        {Subscription::Tag, "sunset", {page("/explore/tags/sunset/", tagPage)},
         {{"https://www.svc.test/explore/tags/sunset/", ""}}, "sunset"},
        {Subscription::Location, "1234", {page("/", "<html>root</html>"), page("/explore/locations/1234/", locationPage)},
         {{"https://www.svc.test/", ""}, {"https://www.svc.test/explore/locations/1234/", "https://www.svc.test"}},
         "1234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const Run got = run(c.type, c.name, c.routes);
        EXPECT_FALSE(got.result.failed);
        EXPECT_EQ(got.info.id, c.id);
        std::vector<std::pair<std::string, std::string>> sent;
        // Pairs each request with its Referer, empty when there is none, so the order and the
        // headers are checked together.
        for (const auto& request : got.requests)
            sent.emplace_back(request.url, request.header("Referer").value_or(""));
        EXPECT_EQ(sent, c.requests);
    }
}

TEST_F(SourcePageJobOnTheWire, EndsWithTheCodeOfTheAnswer)
{
    const std::string serverError = "<html><body>Something went wrong</body></html>";
    const std::string additional =
        R"(<script>window._sharedData = {"config":{}};</script><script>window.__additionalDataLoaded('/harbour_views/',)"
        R"({"graphql":{"user":{"id":"315"}}});</script>)";
    // A 404 ends NotFound even with a readable body, and a 404 on the root page stops a location
    // before its own page. A 500 without shared data ends ParseFailed and keeps the body. An empty
    // 200 ends UnexpectedError. A user found only in __additionalDataLoaded is read. An unresolved
    // kind sends nothing.
    const struct {
        const char* what;
        Subscription::Type type;
        std::vector<FakeRoute> routes;
        bool failed;
        Code code;
        std::size_t requests;
        const char* id;
        std::string response;
    } cases[] = {
        {"404 with a body", Subscription::User, {page("/harbour_views/", kUserPage, 404)}, true, Code::NotFound, 1, "",
         ""},
        {"404 on the root page", Subscription::Location, {page("/", "<html>gone</html>", 404)}, true, Code::NotFound, 1,
         "", ""},
        {"500 without shared data", Subscription::User, {page("/harbour_views/", serverError, 500)}, true,
         Code::ParseFailed, 1, "", serverError},
        {"empty answer", Subscription::User, {page("/harbour_views/", "")}, true, Code::UnexpectedError, 1, "", ""},
        {"user in the additional data", Subscription::User, {page("/harbour_views/", additional)}, false,
         Code::Success, 1, "315", ""},
        {"no kind", Subscription::Unresolved, {}, true, Code::UnexpectedError, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Run got = run(c.type, "harbour_views", c.routes);
        EXPECT_EQ(got.result.failed, c.failed);
        EXPECT_EQ(got.result.code, c.code);
        EXPECT_EQ(got.requests.size(), c.requests);
        EXPECT_EQ(got.info.id, c.id);
        EXPECT_EQ(got.result.response, c.response);
    }

    // A good page fills mediaCount, the posts and the next-page cursor from kUserPage.
    const Run read = run(Subscription::User, "harbour_views", {page("/harbour_views/", kUserPage)});
    EXPECT_EQ(read.info.mediaCount, std::uint64_t(3));
    ASSERT_EQ(read.result.elements.size(), 1u);
    EXPECT_EQ(read.result.pageInfo.endCursor, "QV1");
}

// No page makes the page reader throw; one that does must end the job
// failed with the page kept, not report the post it read before as a page.
TEST_F(SourcePageJobOnTheWire, AReaderThatThrowsEndsParseFailedKeepingThePage)
{
    // Puts the normal reader back when the test ends, however it ends, so later tests read pages
    // as usual.
    struct RestoreReader {
        ~RestoreReader() { InstagramGetUserInfoAsync::setPageReaderForTesting(nullptr); }
    } restore;
    InstagramGetUserInfoAsync::setPageReaderForTesting(
        [](const std::string&, std::vector<orvane::instagram::InstagramElementDescription>& posts, PageInfo&,
           SubscripriptionInfo&) -> bool {
            // The reader adds a post before throwing, so the job must not report that half-read
            // post.
            posts.emplace_back();
            throw std::runtime_error("reader gave up");
        });
    const Run got = run(Subscription::User, "harbour_views", {page("/harbour_views/", kUserPage)});
    EXPECT_TRUE(got.result.failed);
    EXPECT_EQ(got.result.code, Code::ParseFailed);
    // The page that could not be read is kept in response.
    EXPECT_EQ(got.result.response, kUserPage);
    // Exactly one level-2 log line names the source, and the exception text also reaches the log.
    EXPECT_EQ(library_.logged(2, "", "[InstagramGetUserInfoAsync] can't read the page of harbour_views ("), 1)
        << library_.logText();
    EXPECT_NE(library_.logText().find("reader gave up"), std::string::npos);
}

TEST_F(SourcePageJobOnTheWire, ACancelBeforeTheAnswerEndsCancelled)
{
    // The page is held until the cancel has been made.
    FakeAnswer held = html(kUserPage);
    held.hold = "source-page";
    const auto controller = orvane::Controller::createImpl();
    fake_.setRoutes({route("/harbour_views/", {held})});
    SubscripriptionInfo info;
    info.type = Subscription::User;
    info.name = "harbour_views";
    ParsingResult result;
    Done done(*this);
    InstagramGetUserInfoAsync::create(core_, controller, info, result, done.function())->start();
    // Waits until the job's request is in flight, so the cancel comes before the answer.
    fake_.waitForRequests(1);
    controller->cancel();
    fake_.release("source-page");
    done.expectOnceOnTheWorkingPool();
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.code, Code::Cancelled);
    // The released page carries id 314, yet the cancelled job leaves the id empty.
    EXPECT_EQ(info.id, "");
}

TEST_F(SourcePageJobOnTheWire, DeniesPrivateSourcesTheAccountCannotRead)
{
    // These pages put "graphql" at the top of the shared data instead of under entry_data, and the
    // job still reads them without failing.
    const auto profile = [](const std::string& flags) {
        return sharedData(R"({"graphql":{"user":{"id":"314",)" + flags + "}}}");
    };
    // Denial needs followed_by_viewer present and false, either on a private profile or on another
    // user's saved posts whatever the private flag. The signed-in account's own sources, compared
    // without case, are not denied.
    const struct {
        const char* what;
        const char* account;
        Subscription::Type type;
        const char* name;
        std::string page;
        bool denied;
    } cases[] = {
        {"private, not followed, nobody signed in", "", Subscription::User, "harbour_views",
         profile(R"("is_private":true,"followed_by_viewer":false)"), true},
        {"private, follow unknown", "", Subscription::User, "harbour_views", profile(R"("is_private":true)"), false},
        {"private, followed", "", Subscription::User, "harbour_views",
         profile(R"("is_private":true,"followed_by_viewer":true)"), false},
        {"public, not followed", "", Subscription::User, "harbour_views",
         profile(R"("is_private":false,"followed_by_viewer":false)"), false},
        {"own saved posts, other case", "Harbour_Views", Subscription::Saved, "harbour_views",
         profile(R"("followed_by_viewer":false)"), false},
        {"another user's saved posts", "Harbour_Views", Subscription::Saved, "sunset_fan",
         profile(R"("followed_by_viewer":false)"), true},
        {"own private profile", "harbour_views", Subscription::User, "HARBOUR_VIEWS",
         profile(R"("is_private":true,"followed_by_viewer":false)"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets its own signed-in account name; "" stands for nobody signed in.
        core_->resetUserName(c.account);
        // Saved sources are read from /name/saved/, all others from /name/.
        const std::string path = "/" + std::string(c.name) + (c.type == Subscription::Saved ? "/saved/" : "/");
        // The log count grows over the loop, so each case compares against its count before the
        // run: one new "found private user" line exactly when access is denied.
        const int before = library_.logged(3, "", "[InstagramGetUserInfoAsync] found private user ");
        const Run got = run(c.type, c.name, {page(path, c.page)});
        EXPECT_FALSE(got.result.failed);
        EXPECT_EQ(got.info.privateAccessDenied.value_or(false), c.denied);
        EXPECT_EQ(library_.logged(3, "", "[InstagramGetUserInfoAsync] found private user ") - before, c.denied ? 1 : 0);
    }
}
