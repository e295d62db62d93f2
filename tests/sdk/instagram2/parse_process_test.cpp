// Parse processes against the fake photo service: a user source imported
// end to end (pages, a carousel, a video whose address only its post page
// gives, a location, the profile picture), the refresh that downloads only
// what is new, and the driver's outcomes as a table.
#include "orvane/instagram2/application_context.h"
#include "orvane/instagram2/database.h"
#include "orvane/instagram2/download_manager.h"
#include "orvane/instagram2/instagram_parse_process.h"
#include "orvane/instagram2/photo.h"
#include "orvane/instagram2/subscription_impl.h"
#include "orvane/instagram2/subscriptions.h"

#include "fetch_job_fixture.h"
#include "support/run_process.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>

using namespace orvane::instagram2;
using namespace framory::test;
namespace fs = boost::filesystem;
using Code = ApplicationContext::ErrorCode;

namespace {

std::string sharedData(const std::string& object)
{
    return "<html><script>window._sharedData = " + object + ";</script></html>";
}

std::string userPage(const std::string& id, bool isPrivate = false)
{
    return sharedData(R"({"entry_data":{"ProfilePage":[{"graphql":{"user":{"id":")" + id + R"(","is_private":)" +
                      (isPrivate ? "true" : "false") +
                      R"(,"followed_by_viewer":false,"profile_pic_url":"https://i.svc.test/pic/profile.jpg",)"
                      R"("media":{"count":5,"page_info":{"has_next_page":false,"end_cursor":""},"nodes":[]}}}}]}})");
}

// One node of a feed page.
std::string node(const std::string& id, std::int64_t takenAt, const std::string& extra = R"(,"__typename":"GraphImage")",
                 bool video = false)
{
    return R"({"node":{"id":")" + id + R"(","shortcode":"s)" + id + R"(",)" +
           R"("display_url":"https://i.svc.test/media/)" + id + R"(.jpg","is_video":)" + (video ? "true" : "false") +
           R"(,"taken_at_timestamp":)" + std::to_string(takenAt) + extra + "}}";
}

std::string feedPage(const std::vector<std::string>& nodes, const std::string& next)
{
    std::string edges;
    for (const auto& n : nodes)
        edges += (edges.empty() ? "" : ",") + n;
    return R"({"data":{"user":{"edge_owner_to_timeline_media":{"count":9,"page_info":{"has_next_page":)" +
           std::string(next.empty() ? "false" : "true") + R"(,"end_cursor":")" + next + R"("},"edges":[)" + edges +
           R"(]}}},"status":"ok"})";
}

std::string sqlite(const std::string& file, const std::string& sql)
{
    const ProcessResult result = runProcess({"sqlite3", file, sql});
    EXPECT_EQ(result.exitCode, 0) << sql << ": " << result.errors;
    return result.output;
}

// Names are local times: pinned for the program's cases.
struct BerlinTime {
    BerlinTime()
    {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
};

class ParseProcessOnTheWire : public FetchJobOnTheWire {
protected:
    ParseProcessOnTheWire()
    {
        auto loaded = std::make_shared<std::optional<Code>>();
        core_->load({{}, [loaded](Code code) { *loaded = code; }}).wait();
        EXPECT_EQ(*loaded, Code::Success);
        const std::string ppm = pictures_.file("p.ppm");
        writeFile(ppm, "P6\n64 80\n255\n" + std::string(64 * 80 * 3, '\x80'));
        jpeg_ = pictures_.file("p.jpg");
        const auto made = runProcess({"cjpeg", "-quality", "90", "-outfile", jpeg_, ppm});
        EXPECT_EQ(made.exitCode, 0) << made.errors;
    }
    struct Run {
        std::vector<std::string> events;
        std::vector<Code> codes;
        std::vector<FakeRequest> requests;
    };

    ApplicationContext::LoadUserCallback record(const std::shared_ptr<Run>& run,
                                                const std::shared_ptr<std::promise<void>>& finished)
    {
        auto lock = std::make_shared<std::mutex>();
        const auto add = [run, lock](const std::string& event) {
            std::lock_guard<std::mutex> guard(*lock);
            run->events.push_back(event);
        };
        ApplicationContext::LoadUserCallback callback;
        callback.loadStarted = [add](const boost::shared_ptr<Subscription>& s) { add("started " + s->displayName()); };
        callback.photoDownloaded = [add](const boost::shared_ptr<Photo>& p) { add("downloaded " + p->element().id); };
        callback.photoLoaded = [add](const boost::shared_ptr<Photo>& p) { add("loaded " + p->element().id); };
        callback.profilePicDownloaded = [add](const boost::shared_ptr<Photo>& p) { add("profile " + p->element().id); };
        callback.userNameResolved = [add](const std::string& name, bool p) { add("name " + name + " " + (p ? "1" : "0")); };
        callback.loadFinished = [run, add, finished](Code code) {
            add("finished " + std::to_string(int(code)));
            run->codes.push_back(code);
            if (run->codes.size() == 1)
                finished->set_value();
        };
        return callback;
    }

    // Waits for the final code and for the process to be gone, so that no
    // later code can arrive unseen; `between` runs once the code is in.
    void finish(const std::shared_ptr<Run>& run, std::future<void> finished,
                const std::function<void()>& between = {})
    {
        ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "no final code";
        if (between)
            between();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (InstagramParseProcess::liveObjects() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(InstagramParseProcess::liveObjects(), 0);
        workingThread();   // every task posted before has run
        run->requests = fake_.requests();
    }

    std::shared_ptr<Run> parse(const std::string& query, const SubscriptionFilter& filter = photosAndVideos())
    {
        auto run = std::make_shared<Run>();
        auto finished = std::make_shared<std::promise<void>>();
        core_->parse(query, filter, record(run, finished));
        finish(run, finished->get_future());
        return run;
    }
    std::shared_ptr<Run> update(const boost::shared_ptr<Subscription>& source)
    {
        auto run = std::make_shared<Run>();
        auto finished = std::make_shared<std::promise<void>>();
        core_->update(source, record(run, finished));
        finish(run, finished->get_future());
        return run;
    }
    static SubscriptionFilter photosAndVideos()
    {
        SubscriptionFilter filter;
        filter.downloadStories = filter.downloadHighlights = filter.downloadTaggedPosts = false;
        return filter;
    }
    FakeRoute media(const std::string& path, int repeat = 1000) const
    {
        FakeAnswer answer;
        answer.bodyFile = jpeg_;
        answer.headers = {{"Content-Type", "image/jpeg"}};
        answer.repeat = repeat;
        return route(path, {answer}, "i.svc.test");
    }
    static FakeRoute feed(const std::vector<std::string>& pages)
    {
        std::vector<FakeAnswer> answers;
        for (const auto& page : pages)
            answers.push_back(FakeAnswer::ok(page));
        return route("/graphql/query/", answers);
    }
    std::string database() const { return library_.file(".nimbra.sqlite"); }
    std::string folder(const std::string& name) const { return library_.file(name); }
    static int count(const std::vector<FakeRequest>& requests, const std::string& part)
    {
        return int(std::count_if(requests.begin(), requests.end(),
                                 [&](const FakeRequest& r) { return r.url.find(part) != std::string::npos; }));
    }

    BerlinTime berlin_;
    TempDir pictures_;
    std::string jpeg_;
};

} // namespace

TEST_F(ParseProcessOnTheWire, ImportsAUserSourceAndRefreshesOnlyWhatIsNew)
{
    const std::string carousel =
        R"(,"__typename":"GraphSidecar","edge_sidecar_to_children":{"edges":[)"
        R"({"node":{"id":"71","shortcode":"c1","display_url":"https://i.svc.test/media/71.jpg","is_video":false}},)"
        R"({"node":{"id":"72","shortcode":"c2","display_url":"https://i.svc.test/media/72.jpg","is_video":true,)"
        R"("video_url":"https://i.svc.test/media/72.mp4"}}]})";
    const std::string located = R"(,"location":{"id":"1234","name":"Old Harbour","slug":"old-harbour"})";
    fake_.setRoutes({
        route("/harbour_views/", {html(userPage("314"))}),
        feed({feedPage({node("9", 1577865909, carousel), node("8", 1577865908, located)}, "P2"),
              feedPage({node("7", 1577865903, R"(,"__typename":"GraphVideo")", true)}, "P3"),
              feedPage({node("6", 1577865902)}, "")}),
        route("/p/s7/", {FakeAnswer::ok(R"({"graphql":{"shortcode_media":{"id":"7","shortcode":"s7","is_video":true,)"
                                        R"("video_url":"https://i.svc.test/media/7.mp4"}}})")}),
        media("/media/*"),
        media("/pic/*"),
    });
    const auto run = parse("harbour_views");
    EXPECT_EQ(run->codes, std::vector<Code>{Code::Success});
    EXPECT_EQ(std::count(run->events.begin(), run->events.end(), "name harbour_views 0"), 1);
    for (const std::string id : {"9_314", "72_314", "8_314", "7_314", "6_314", "harbour_views_profilepic"}) {
        const auto downloaded = std::find(run->events.begin(), run->events.end(), "downloaded " + id);
        const auto loaded = std::find(run->events.begin(), run->events.end(), "loaded " + id);
        EXPECT_TRUE(downloaded != run->events.end() && loaded == downloaded + 1) << id;
    }
    const auto loadedPicture = std::find(run->events.begin(), run->events.end(), "loaded harbour_views_profilepic");
    ASSERT_NE(loadedPicture, run->events.end());
    EXPECT_EQ(*(loadedPicture + 1), "profile harbour_views_profilepic");
    EXPECT_EQ(count(run->requests, "/p/s7/?__a=1"), 1) << "the video's address from its post page";

    // The files in their kind's folders, named by the local taken-at time.
    EXPECT_TRUE(fs::exists(folder("harbour_views/2020-01-01 09.05.03 7_314.mp4")));
    EXPECT_TRUE(fs::exists(folder("harbour_views/2020-01-01 09.05.09 72_314.mp4")));
    EXPECT_TRUE(fs::exists(folder("harbour_views/2020-01-01 09.05.09 9_314.jpg")));
    EXPECT_TRUE(fs::exists(folder("harbour_views/.thumb.nimbra/2020-01-01 09.05.08 8_314.jpg")));
    for (const char* kind : {"story", "highlights", "tagged"})
        EXPECT_TRUE(fs::is_directory(folder(std::string("harbour_views/") + kind))) << kind;

    // A refresh of the finished source downloads only the new post and stops
    // at the first stored one.
    const auto source = core_->getUsers()->search("harbour_views", Subscription::User, photosAndVideos());
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->getFinished());
    fake_.setRoutes({
        route("/harbour_views/", {html(userPage("314"))}),
        feed({feedPage({node("10", 1577865910), node("9", 1577865909, carousel), node("8", 1577865908)}, "P2")}),
        media("/media/*"),
        media("/pic/*"),
    });
    const auto refresh = update(source);
    EXPECT_EQ(refresh->codes, std::vector<Code>{Code::Success});
    EXPECT_EQ(count(refresh->requests, "/media/10.jpg"), 2) << "thumbnail and media of the new post";
    EXPECT_EQ(count(refresh->requests, "/media/9") + count(refresh->requests, "/media/8"), 0);
    EXPECT_EQ(count(refresh->requests, "/graphql/query/"), 1) << "stopped at the first stored post";

    core_->Shutdown();
    EXPECT_EQ(sqlite(database(), "SELECT count(*) FROM photos WHERE state = 0;"), "7\n");
    // Kind bits: 1 video, 2 carousel item, 8 profile picture.
    EXPECT_EQ(sqlite(database(), "SELECT instagram_id, is_video FROM photos WHERE is_video != 0 ORDER BY instagram_id;"),
              "72_314|3\n7_314|1\n9_314|2\nharbour_views_profilepic|8\n");
    EXPECT_EQ(sqlite(database(), "SELECT count(*) FROM intervals;"), "0\n") << "every page was handled";
    EXPECT_EQ(sqlite(database(), "SELECT created_time, file FROM photos WHERE instagram_id = '7_314';"),
              "1577865903|harbour_views/2020-01-01 09.05.03 7_314.mp4\n");
}

TEST_F(ParseProcessOnTheWire, EndsEveryRunWithOneCode)
{
    const std::string emptyTagFeed =
        R"({"data":{"hashtag":{"edge_hashtag_to_media":{"count":0,"page_info":{"has_next_page":false,)"
        R"("end_cursor":""},"edges":[]}}},"status":"ok"})";
    const struct {
        const char* name;
        std::string query;
        std::vector<FakeRoute> routes;
        std::function<void()> before;
        Code code;
        std::vector<std::pair<std::string, int>> requests;   // address part, count
    } cases[] = {
        {"a private account", "harbour_views", {route("/harbour_views/", {html(userPage("314", true))})}, {},
         Code::PrivateAccount, {{"/graphql/", 0}}},
        {"a hashtag whose page is gone goes on under its name", "#sunset",
         {route("/explore/tags/sunset/", {html("gone", 404)}), feed({emptyTagFeed})}, {}, Code::EmptyResult,
         {{"/explore/tags/sunset/", 1}, {"/graphql/query/", 1}}},
        {"a source page that keeps failing is asked 7 times", "harbour_views",
         {route("/harbour_views/", {html("", 500)})}, {}, Code::UnexpectedError, {{"/harbour_views/", 7}}},
        {"a query address that keeps failing is tried 7 times", "https://www.svc.test/explore/unknown/",
         {route("/explore/unknown/", {html("", 500)})}, {}, Code::PageRequestFailed, {{"/explore/unknown/", 7}}},
        {"the depth reached before anything is asked", "harbour_views", {}, [this] { core_->setDownloadDepth(0); },
         Code::DownloadDepthReached, {{"svc.test", 0}}},
        {"a file where the source's folder goes", "harbour_views", {route("/harbour_views/", {html(userPage("314"))})},
         [this] { writeFile(folder("harbour_views"), "in the way"); }, Code::UnexpectedError, {{"/graphql/", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core_->setDownloadDepth(-1);
        if (c.before)
            c.before();
        fake_.setRoutes(c.routes);
        const auto run = parse(c.query);
        ASSERT_EQ(run->codes.size(), 1u);
        EXPECT_EQ(int(run->codes[0]), int(c.code));
        for (const auto& [part, expected] : c.requests)
            EXPECT_EQ(count(run->requests, part), expected) << part;
        fs::remove_all(folder("harbour_views"));
    }
}

TEST_F(ParseProcessOnTheWire, ANameOnlyProcessReportsTheSourceOnce)
{
    const std::string tagPage = sharedData(R"({"entry_data":{"TagPage":[{"data":{"id":"sunset","name":"sunset"}}]}})");
    fake_.setRoutes({route("/explore/tags/sunset/", {html(tagPage)})});
    auto names = std::make_shared<std::vector<std::string>>();
    auto reported = std::make_shared<std::promise<void>>();
    core_->username("#sunset", [names, reported](const std::string& name, bool isPrivate) {
        names->push_back(name + (isPrivate ? " 1" : " 0"));
        reported->set_value();
    });
    ASSERT_EQ(reported->get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (InstagramParseProcess::liveObjects() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(*names, std::vector<std::string>{"#sunset 0"});
    EXPECT_EQ(library_.logged(6, "", "[InstagramParseProcess] empty results, query: '#sunset'"), 1);
    EXPECT_EQ(count(fake_.requests(), "/graphql/"), 0);
}

TEST_F(ParseProcessOnTheWire, ACancelWhileWaitingEndsWithOneCancelled)
{
    FakeAnswer held = FakeAnswer::ok(userPage("314"), "text/html");
    held.hold = "page";
    fake_.setRoutes({route("/harbour_views/", {held})});
    auto run = std::make_shared<Run>();
    auto finished = std::make_shared<std::promise<void>>();
    orvane::Controller controller = core_->parse("harbour_views", photosAndVideos(), record(run, finished));
    fake_.waitForRequests(1);
    controller.cancel();
    finish(run, finished->get_future(), [this] { fake_.release("page"); });
    EXPECT_EQ(run->codes, std::vector<Code>{Code::Cancelled});
    EXPECT_TRUE(controller.wait_for_usec(30000000)) << "the work ends with the code";
}
