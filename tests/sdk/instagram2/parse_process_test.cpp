// Parse processes against the fake photo service: a user source imported
// end to end (pages, a carousel, a video whose address only its post page
// gives, a location, the profile picture), the refresh that downloads only
// what is new or jumps to where a cancelled run stopped, the driver's
// outcomes as a table, admission, cancels in every wait, the renaming of a
// source whose page is gone, the selection of posts and the stops (depth,
// daily limit, hashtag overflow, disk space).
#include "orvane/encoding.h"
#include "orvane/instagram2/application_context.h"
#include "orvane/instagram2/database.h"
#include "orvane/instagram2/download_manager.h"
#include "orvane/instagram2/instagram_parse_process.h"
#include "orvane/instagram2/photo.h"
#include "orvane/instagram2/photo_impl.h"
#include "orvane/instagram2/subscription_impl.h"
#include "orvane/instagram2/subscriptions.h"

#include "fetch_job_fixture.h"
#include "support/loopback_peers.h"
#include "support/nginx_file_server.h"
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

// Wraps a JSON object in an HTML page that assigns it to window._sharedData, the form in which the
// fake serves source pages here.
std::string sharedData(const std::string& object)
{
    return "<html><script>window._sharedData = " + object + ";</script></html>";
}

// A profile page for the given id, public unless asked: it reports 5 media, no next page and no
// nodes, so every post comes from the feed pages, and its picture lies at /pic/profile.jpg on
// i.svc.test.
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
    // A page of the user's timeline feed with a fixed count of 9: an empty `next` ends the feed,
    // any other value is the end cursor the process asks with next.
    std::string edges;
    for (const auto& n : nodes)
        edges += (edges.empty() ? "" : ",") + n;
    return R"({"data":{"user":{"edge_owner_to_timeline_media":{"count":9,"page_info":{"has_next_page":)" +
           std::string(next.empty() ? "false" : "true") + R"(,"end_cursor":")" + next + R"("},"edges":[)" + edges +
           R"(]}}},"status":"ok"})";
}

std::string sqlite(const std::string& file, const std::string& sql)
{
    // Runs the sqlite3 shell on the file; its output lists one row per line with columns split by
    // '|', the form the expected strings below follow.
    const ProcessResult result = runProcess({"sqlite3", file, sql});
    EXPECT_EQ(result.exitCode, 0) << sql << ": " << result.errors;
    return result.output;
}

// Names are local times: pinned for the program's cases.
struct BerlinTime {
    // File names use local time, so the zone is fixed: taken-at 1577865903 is 08:05:03 UTC and so
    // 09.05.03 in the names, one hour ahead, while 1600000000 falls in summer time, two hours
    // ahead, 14.26.40.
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
        // Loads the core and waits for its code, then makes a grey 64 by 80 JPEG with cjpeg whose
        // path becomes the body of every media answer; `loaded` is shared so the callback never
        // writes into a dead local.
        auto loaded = std::make_shared<std::optional<Code>>();
        core_->load({{}, [loaded](Code code) { *loaded = code; }}).wait();
        EXPECT_EQ(*loaded, Code::Success);
        const std::string ppm = pictures_.file("p.ppm");
        writeFile(ppm, "P6\n64 80\n255\n" + std::string(64 * 80 * 3, '\x80'));
        jpeg_ = pictures_.file("p.jpg");
        const auto made = runProcess({"cjpeg", "-quality", "90", "-outfile", jpeg_, ppm});
        EXPECT_EQ(made.exitCode, 0) << made.errors;
    }
    // What one run reported: callback events as text in arrival order, every final code and, once
    // the run is over, the fake's requests.
    struct Run {
        std::vector<std::string> events;
        std::vector<Code> codes;
        std::vector<FakeRequest> requests;
    };

    ApplicationContext::LoadUserCallback record(const std::shared_ptr<Run>& run,
                                                const std::shared_ptr<std::promise<void>>& finished)
    {
        // One mutex shared by all callbacks of the run, so events from any thread are appended one
        // at a time.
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
        // Every final code is kept, but the promise is set only for the first, since a promise can
        // be set once; a second code still shows in `codes`, which the tests compare against
        // exactly one entry.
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
        // Without a final code within 60 s the test stops here instead of waiting on the later
        // steps.
        ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "no final code";
        if (between)
            between();
        // Then waits, at most 60 s, until every parse process object is destroyed, so anything a
        // process still sends after its final code is caught.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (InstagramParseProcess::liveObjects() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(InstagramParseProcess::liveObjects(), 0);
        workingThread();   // every task posted before has run
        // Taken last, so the list includes the requests of transfers that ended after the code.
        run->requests = fake_.requests();
    }

    std::shared_ptr<Run> parse(const std::string& query, const SubscriptionFilter& filter = photosAndVideos())
    {
        auto run = std::make_shared<Run>();
        auto finished = std::make_shared<std::promise<void>>();
        // Hands the core the query and the recording callbacks, then blocks in finish, so the
        // returned run is complete.
        core_->parse(query, filter, record(run, finished));
        finish(run, finished->get_future());
        return run;
    }
    std::shared_ptr<Run> update(const boost::shared_ptr<Subscription>& source)
    {
        auto run = std::make_shared<Run>();
        auto finished = std::make_shared<std::promise<void>>();
        // As parse, but refreshes a stored source instead of resolving a query.
        core_->update(source, record(run, finished));
        finish(run, finished->get_future());
        return run;
    }
    static SubscriptionFilter photosAndVideos()
    {
        // Photos and videos as the default filter has them; stories, highlights and tagged posts
        // off, so only the feed pages are read.
        SubscriptionFilter filter;
        filter.downloadStories = filter.downloadHighlights = filter.downloadTaggedPosts = false;
        return filter;
    }
    FakeRoute media(const std::string& path, int repeat = 1000) const
    {
        // Every request on i.svc.test matching `path`, up to `repeat` times, gets the test JPEG as
        // image/jpeg.
        FakeAnswer answer;
        answer.bodyFile = jpeg_;
        answer.headers = {{"Content-Type", "image/jpeg"}};
        answer.repeat = repeat;
        return route(path, {answer}, "i.svc.test");
    }
    static FakeRoute feed(const std::vector<std::string>& pages)
    {
        // One answer per page at /graphql/query/, served in the order given.
        std::vector<FakeAnswer> answers;
        for (const auto& page : pages)
            answers.push_back(FakeAnswer::ok(page));
        return route("/graphql/query/", answers);
    }
    std::string database() const { return library_.file(".nimbra.sqlite"); }
    std::string folder(const std::string& name) const { return library_.file(name); }
    static int count(const std::vector<FakeRequest>& requests, const std::string& part)
    {
        // Matches `part` anywhere in the address, so "/media/9" also counts /media/9.jpg and
        // /media/9.mp4.
        return int(std::count_if(requests.begin(), requests.end(),
                                 [&](const FakeRequest& r) { return r.url.find(part) != std::string::npos; }));
    }

    static std::vector<std::string> downloaded(const Run& run)
    {
        // The ids of the download events, with the 11-character "downloaded " prefix cut off and
        // sorted, so comparisons do not depend on download order.
        std::vector<std::string> ids;
        for (const auto& event : run.events)
            if (event.rfind("downloaded ", 0) == 0)
                ids.push_back(event.substr(11));
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Waits until the core's log holds the line `times` times (polls, 60 s
    // at most).
    bool logShows(int level, const std::string& prefix, int times = 1) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // `logged` counts matching lines over the whole log, so callers pass the total they
        // expect, not the number since their own start.
        while (library_.logged(level, "", prefix) < times) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Waits until the fake saw `times` requests whose address holds `part`.
    bool requested(const std::string& part, int times = 1) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (count(fake_.requests(), part) < times) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // A fresh core on the library (or on `folder`) whose download manager
    // asks `space` (when given) for the free bytes, writing no thumbnails if
    // so asked.
    void reopen(std::function<std::uint64_t(const std::wstring&)> space = {}, bool noThumbnails = false,
                const std::wstring& folder = {})
    {
        // The old core is shut down before the new one opens the library; the new one is routed
        // through the fake's proxy and fully loaded before the test goes on.
        core_->Shutdown();
        core_ = NimbraCore::create(folder.empty() ? library_.folder : folder, noThumbnails,
                                   {2, library_.log, "nimbra", {}, std::move(space)});
        core_->getHttpContext().connectionSettings()->proxy = fake_.proxy();
        auto loaded = std::make_shared<std::optional<Code>>();
        core_->load({{}, [loaded](Code code) { *loaded = code; }}).wait();
        EXPECT_EQ(*loaded, Code::Success);
    }
    // The post's thumbnail, then its media held under `hold`.
    FakeRoute heldMedia(const std::string& path, const std::string& hold) const
    {
        // The first request gets the JPEG at once, for the thumbnail; the second, the media, is
        // held until `hold` is released.
        FakeAnswer first;
        first.bodyFile = jpeg_;
        first.headers = {{"Content-Type", "image/jpeg"}};
        FakeAnswer held = first;
        held.hold = hold;
        return route(path, {first, held}, "i.svc.test");
    }

    // A stored hashtag source "sunset" already holding 1000 media.
    SubscriptionImplPtr fullHashtag(Subscription::OverflowBehavior behavior)
    {
        // Each stored post is marked downloaded and added to the source, which thus counts 1000
        // media before any run starts.
        const auto source = core_->getUsers()->createIfNotExist("sunset", Subscription::Tag, photosAndVideos());
        source->setOverflowBehavior(behavior);
        for (int i = 0; i < 1000; ++i) {
            orvane::instagram::InstagramElementDescription post;
            post.id = "stored" + std::to_string(i) + "_sunset";
            post.displayUrl = "https://i.svc.test/stored.jpg";
            const auto photo = PhotoImpl::create(core_, source, post, {}, L"t", L"m");
            photo->setDownloaded(true);
            source->addPhoto(photo);
        }
        return source;
    }

    // Members are built in order of declaration after the base fixture, so the zone is set before
    // the constructor body loads the core.
    BerlinTime berlin_;
    TempDir pictures_;
    std::string jpeg_;
};

} // namespace

// A three-page import, then a refresh of the same source over a changed feed, then a look at the
// database and the files.
TEST_F(ParseProcessOnTheWire, ImportsAUserSourceAndRefreshesOnlyWhatIsNew)
{
    // A carousel of a photo 71 and a video 72 that carries its own video address.
    const std::string carousel =
        R"(,"__typename":"GraphSidecar","edge_sidecar_to_children":{"edges":[)"
        R"({"node":{"id":"71","shortcode":"c1","display_url":"https://i.svc.test/media/71.jpg","is_video":false}},)"
        R"({"node":{"id":"72","shortcode":"c2","display_url":"https://i.svc.test/media/72.jpg","is_video":true,)"
        R"("video_url":"https://i.svc.test/media/72.mp4"}}]})";
    // Post 8 names a location.
    const std::string located = R"(,"location":{"id":"1234","name":"Old Harbour","slug":"old-harbour"})";
    // Three feed pages linked by the cursors P2 and P3; post 7 is a video whose node has no video
    // address, so only its post page /p/s7/ gives one.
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
    // The source's name is reported once, as not private.
    EXPECT_EQ(std::count(run->events.begin(), run->events.end(), "name harbour_views 0"), 1);
    for (const std::string id : {"9_314", "72_314", "8_314", "7_314", "6_314", "harbour_views_profilepic"}) {
        const auto downloaded = std::find(run->events.begin(), run->events.end(), "downloaded " + id);
        const auto loaded = std::find(run->events.begin(), run->events.end(), "loaded " + id);
        // Each media's load event follows its download event directly.
        EXPECT_TRUE(downloaded != run->events.end() && loaded == downloaded + 1) << id;
    }
    const auto loadedPicture = std::find(run->events.begin(), run->events.end(), "loaded harbour_views_profilepic");
    ASSERT_NE(loadedPicture, run->events.end());
    // For the profile picture the profile event follows its load.
    EXPECT_EQ(*(loadedPicture + 1), "profile harbour_views_profilepic");
    EXPECT_EQ(count(run->requests, "/p/s7/?__a=1"), 1) << "the video's address from its post page";

    // The files in their kind's folders, named by the local taken-at time.
    EXPECT_TRUE(fs::exists(folder("harbour_views/2020-01-01 09.05.03 7_314.mp4")));
    // The carousel's items both take the carousel's time, 1577865909, in their names.
    EXPECT_TRUE(fs::exists(folder("harbour_views/2020-01-01 09.05.09 72_314.mp4")));
    EXPECT_TRUE(fs::exists(folder("harbour_views/2020-01-01 09.05.09 9_314.jpg")));
    // For the located post 8 only its thumbnail is checked.
    EXPECT_TRUE(fs::exists(folder("harbour_views/.thumb.nimbra/2020-01-01 09.05.08 8_314.jpg")));
    // The story, highlights and tagged folders exist although the filter leaves those kinds off.
    for (const char* kind : {"story", "highlights", "tagged"})
        EXPECT_TRUE(fs::is_directory(folder(std::string("harbour_views/") + kind))) << kind;

    // A refresh of the finished source downloads only the new post and stops
    // at the first stored one.
    const auto source = core_->getUsers()->search("harbour_views", Subscription::User, photosAndVideos());
    ASSERT_TRUE(source);
    // The first run left the source finished, which the refresh below needs in order to stop at a
    // stored post.
    EXPECT_TRUE(source->getFinished());
    // The new feed has post 10 before the stored 9 and 8 and promises a next page P2, which must
    // not be asked.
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

    // Shut down before the database file is read from outside the core.
    core_->Shutdown();
    // Seven records in state 0: the carousel's 9 and 72, posts 8, 7 and 6, the picture and the new
    // 10.
    EXPECT_EQ(sqlite(database(), "SELECT count(*) FROM photos WHERE state = 0;"), "7\n");
    // Kind bits: 1 video, 2 carousel item, 8 profile picture.
    EXPECT_EQ(sqlite(database(), "SELECT instagram_id, is_video FROM photos WHERE is_video != 0 ORDER BY instagram_id;"),
              "72_314|3\n7_314|1\n9_314|2\nharbour_views_profilepic|8\n");
    EXPECT_EQ(sqlite(database(), "SELECT count(*) FROM intervals;"), "0\n") << "every page was handled";
    // created_time keeps the taken-at seconds, and the file is stored relative to the library
    // folder.
    EXPECT_EQ(sqlite(database(), "SELECT created_time, file FROM photos WHERE instagram_id = '7_314';"),
              "1577865903|harbour_views/2020-01-01 09.05.03 7_314.mp4\n");
}

// Each case must end the run with exactly one code, and its request counts show how far the run
// got before that code.
TEST_F(ParseProcessOnTheWire, EndsEveryRunWithOneCode)
{
    // A hashtag feed with no posts and no next page.
    const std::string emptyTagFeed =
        R"({"data":{"hashtag":{"edge_hashtag_to_media":{"count":0,"page_info":{"has_next_page":false,)"
        R"("end_cursor":""},"edges":[]}}},"status":"ok"})";
    // Each case names a query, the fake's routes, a step run before the parse, the one code the
    // run must end with and request counts by address part.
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
        {"a file where the thumbnail folder goes", "harbour_views",
         {route("/harbour_views/", {html(userPage("314"))})},
         [this] {
             fs::create_directories(folder("harbour_views"));
             // A file at the thumbnail folder's path inside an existing source folder.
             writeFile(folder("harbour_views/.thumb.nimbra"), "in the way");
         },
         Code::UnexpectedError, {{"/graphql/", 0}}},
        // The profile picture comes first and counts: depth 2 leaves the
        // second post unasked.
        {"the depth reached after two downloads", "depth_views",
         {route("/depth_views/", {html(userPage("315"))}),
          feed({feedPage({node("33", 1577865903), node("32", 1577865902), node("31", 1577865901)}, "")}),
          media("/media/*"), media("/pic/*")},
         [this] { core_->setDownloadDepth(2); }, Code::DownloadDepthReached,
         {{"/pic/profile.jpg", 2}, {"/media/33.jpg", 2}, {"/media/32.jpg", 0}}},
        {"the daily limit reached before the first download", "daily_views",
         {route("/daily_views/", {html(userPage("316"))}), feed({feedPage({node("41", 1577865901)}, "")}),
          media("/media/*"), media("/pic/*")},
         [this] {
             // The limit set to 3 and the day's counter initialised with 3, so the limit is
             // already reached before the first download.
             core_->setDailyDownloadPostsLimit(3);
             core_->initDailyEventsCounter(std::chrono::system_clock::now(), 3, {}, {});
         },
         Code::DailyLimitReached, {{"/pic/", 0}, {"/media/", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Limits reset to -1 before every case, so one case's depth or daily limit does not carry
        // into the next.
        core_->setDownloadDepth(-1);
        core_->setDailyDownloadPostsLimit(-1);
        if (c.before)
            c.before();
        fake_.setRoutes(c.routes);
        const auto run = parse(c.query);
        // One final code per case, never none or two.
        ASSERT_EQ(run->codes.size(), 1u);
        EXPECT_EQ(int(run->codes[0]), int(c.code));
        for (const auto& [part, expected] : c.requests)
            EXPECT_EQ(count(run->requests, part), expected) << part;
        // The source folder, or a file placed where it goes, is removed so the next case starts
        // without it.
        fs::remove_all(folder("harbour_views"));
    }
}

TEST_F(ParseProcessOnTheWire, ANameOnlyProcessReportsTheSourceOnce)
{
    // A tag page that gives only an id and a name.
    const std::string tagPage = sharedData(R"({"entry_data":{"TagPage":[{"data":{"id":"sunset","name":"sunset"}}]}})");
    fake_.setRoutes({route("/explore/tags/sunset/", {html(tagPage)})});
    auto names = std::make_shared<std::vector<std::string>>();
    auto reported = std::make_shared<std::promise<void>>();
    // username resolves a query to a name and a privacy flag without reading any feed.
    core_->username("#sunset", [names, reported](const std::string& name, bool isPrivate) {
        names->push_back(name + (isPrivate ? " 1" : " 0"));
        reported->set_value();
    });
    ASSERT_EQ(reported->get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // Waits for the process to go, so a second report would already be in `names` before the
    // check.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (InstagramParseProcess::liveObjects() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(*names, std::vector<std::string>{"#sunset 0"});
    // The empty result is logged once, at level 6.
    EXPECT_EQ(library_.logged(6, "", "[InstagramParseProcess] empty results, query: '#sunset'"), 1);
    EXPECT_EQ(count(fake_.requests(), "/graphql/"), 0);
}

TEST_F(ParseProcessOnTheWire, ACancelWhileWaitingEndsWithOneCancelled)
{
    // Copies an answer and holds it under `name`.
    const auto held = [](FakeAnswer answer, const std::string& name) {
        answer.hold = name;
        return answer;
    };
    const FakeAnswer page = html(userPage("314"));
    const FakeAnswer emptyFeed = FakeAnswer::ok(feedPage({}, ""));
    const struct {
        const char* name;
        std::string query;
        std::vector<FakeRoute> routes;
        std::string waitsFor;   // the held request's address part
    } cases[] = {
        {"the query address", "https://www.svc.test/explore/held/",
         {route("/explore/held/", {held(html("x"), "query")})}, "/explore/held/"},
        {"the source page", "harbour_views", {route("/harbour_views/", {held(page, "source")})}, "/harbour_views/"},
        {"a page of posts", "harbour_views",
         {route("/harbour_views/", {page}), route("/graphql/query/", {held(emptyFeed, "feed")})}, "/graphql/"},
        {"a thumbnail", "harbour_views",
         {route("/harbour_views/", {page}), route("/graphql/query/", {emptyFeed}),
          route("/pic/profile.jpg", {held(html("x"), "thumbnail")}, "i.svc.test")},
         "/pic/profile.jpg"},
        {"a download after the walk", "harbour_views",
         {route("/harbour_views/", {page}), route("/graphql/query/", {emptyFeed}),
          heldMedia("/pic/profile.jpg", "download")},
         "coro complete, photosInProgress: 1,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Log lines accumulate over cases, so the download case waits for one more line than were
        // there before it.
        const int walksOver = library_.logged(6, "", "[InstagramParseProcess] " + c.waitsFor);
        fake_.setRoutes(c.routes);
        auto run = std::make_shared<Run>();
        auto finished = std::make_shared<std::promise<void>>();
        orvane::Controller controller = core_->parse(c.query, photosAndVideos(), record(run, finished));
        // An address part waits for its request; a log text waits until the walk reports it is
        // over with one download still running.
        if (c.waitsFor[0] == '/')
            ASSERT_TRUE(requested(c.waitsFor));
        else
            ASSERT_TRUE(logShows(6, "[InstagramParseProcess] " + c.waitsFor, walksOver + 1));
        // Cancelled while the held request is still pending.
        controller.cancel();
        // Held answers are let go only after the code is in, so the cancel, not an answer, ends
        // each wait.
        finish(run, finished->get_future(), [&] {
            for (const char* name : {"query", "source", "feed", "thumbnail", "download"})
                fake_.release(name);
        });
        EXPECT_EQ(run->codes, std::vector<Code>{Code::Cancelled});
        // wait_for_usec takes microseconds: 30000000 is 30 s.
        EXPECT_TRUE(controller.wait_for_usec(30000000)) << "the work ends with the code";
    }
}

TEST_F(ParseProcessOnTheWire, AdmitsTwoProcessesAtOnceInArrivalOrder)
{
    // Private sources end right after their page; each page is held, so an
    // admitted process keeps its slot until its page is let go.
    const std::vector<std::string> names{"slot_a", "slot_b", "slot_c", "slot_d", "slot_e"};
    std::vector<FakeRoute> routes;
    for (const auto& name : names) {
        // Every page is private and held under its source's name.
        FakeAnswer page = html(userPage("318", true));
        page.hold = name;
        routes.push_back(route("/" + name + "/", {page}));
    }
    fake_.setRoutes(routes);
    std::vector<std::shared_ptr<Run>> runs;
    std::vector<std::future<void>> finished;
    std::vector<orvane::Controller> controllers;
    // Five parses queued in order a to e; the gate admits two of them.
    for (const auto& name : names) {
        runs.push_back(std::make_shared<Run>());
        auto done = std::make_shared<std::promise<void>>();
        finished.push_back(done->get_future());
        controllers.push_back(core_->parse(name, photosAndVideos(), record(runs.back(), done)));
    }
    const auto paths = [this] {
        std::vector<std::string> result;
        for (const auto& request : fake_.requests())
            result.push_back(request.url.substr(request.url.find("/slot_") + 1, 6));
        return result;
    };
    // Two requests mean two processes admitted.
    fake_.waitForRequests(2);
    // A queued process cancelled: one 4 at once, and it never asks.
    controllers[2].cancel();
    // The cancelled queued process is answered without taking a slot.
    ASSERT_EQ(finished[2].wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(runs[2]->codes, std::vector<Code>{Code::Cancelled});
    EXPECT_EQ(paths(), (std::vector<std::string>{"slot_a", "slot_b"})) << "two at once";
    // a ends as private and frees its slot; c is cancelled, so d is next.
    fake_.release("slot_a");
    fake_.waitForRequests(3);
    EXPECT_EQ(paths(), (std::vector<std::string>{"slot_a", "slot_b", "slot_d"})) << "the next in arrival order";
    for (const auto& name : names)
        fake_.release(name);
    // Every process but the cancelled c ends with PrivateAccount.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i == 2)
            continue;
        ASSERT_EQ(finished[i].wait_for(std::chrono::seconds(60)), std::future_status::ready) << names[i];
        EXPECT_EQ(runs[i]->codes, std::vector<Code>{Code::PrivateAccount}) << names[i];
    }
    // c's page was never asked, and e came after d.
    EXPECT_EQ(paths(), (std::vector<std::string>{"slot_a", "slot_b", "slot_d", "slot_e"}));
}

TEST_F(ParseProcessOnTheWire, ARefreshOfASourceWithAStoredIdAsksNoSourcePage)
{
    const auto source = core_->getUsers()->createIfNotExist("harbour_views", Subscription::User, photosAndVideos());
    // Initialised with the stored id 314, the source needs no page to find its feed.
    source->setInitialized(true);
    source->setInstagramId("314");
    fake_.setRoutes({feed({feedPage({node("81", 1577865901)}, "")}), media("/media/*")});
    const auto run = update(source);
    EXPECT_EQ(run->codes, std::vector<Code>{Code::Success});
    EXPECT_EQ(count(run->requests, "/harbour_views/"), 0);
    EXPECT_EQ(downloaded(*run), std::vector<std::string>{"81_314"}) << "no profile picture without the page";
}

// Each case walks one feed page under a filter and checks which posts were downloaded and which
// media were never asked.
TEST_F(ParseProcessOnTheWire, SelectsPostsByTheFilterAndSkipsIdsUnfitForFileNames)
{
    const std::string videoFirst =
        R"(,"__typename":"GraphSidecar","edge_sidecar_to_children":{"edges":[)"
        R"({"node":{"id":"9851","shortcode":"c1","display_url":"https://i.svc.test/media/9851.jpg","is_video":true,)"
        R"("video_url":"https://i.svc.test/media/9851.mp4"}},)"
        R"({"node":{"id":"9852","shortcode":"c2","display_url":"https://i.svc.test/media/9852.jpg","is_video":false}}]})";
    // A window of eleven seconds, 1500000000 to 1500000010 with both bounds taken, and videos off.
    SubscriptionFilter window = photosAndVideos();
    window.fromDateTime = 1500000000;
    window.toDateTime = 1500000010;
    window.downloadVideos = false;
    // `nothing` also turns photos off, leaving only the profile picture.
    SubscriptionFilter nothing = window;
    nothing.downloadPhotos = false;
    const struct {
        const char* name;
        std::string source;
        SubscriptionFilter filter;
        std::vector<std::string> nodes;
        std::vector<std::string> expected;
        std::vector<std::string> unasked;   // media never asked for: no thumbnail either
    } cases[] = {
        // Bounds inclusive; a carousel is split and each item tested; a photo
        // before the range rejects every later photo unseen (981 lies inside).
        {"bounds, kinds and the before-range stop", "window_views", window,
         {node("988", 1500000011), node("987", 1500000010), node("985", 1500000009, videoFirst),
          node("984", 1500000008, R"(,"__typename":"GraphVideo")", true), node("983", 1500000000),
          node("982", 1499999999), node("981", 1500000005)},
         {"983_55", "9852_55", "987_55", "window_views_profilepic"},
         {"988", "9851", "984", "982", "981"}},
        {"every switch off: the profile picture only", "bare_views", nothing, {node("987", 1500000005)},
         {"bare_views_profilepic"}, {"987"}},
        {"ids unfit for a file name", "odd_views", photosAndVideos(),
         {node("../x", 1500000003), node("a/b", 1500000002), node(".hidden", 1500000001), node("986", 1500000000)},
         {"986_55", "odd_views_profilepic"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each source gets a page with id 55, one feed page of the case's nodes and the media
        // routes.
        fake_.setRoutes({route("/" + c.source + "/", {html(userPage("55"))}), feed({feedPage(c.nodes, "")}),
                         media("/media/*"), media("/pic/*")});
        const auto run = parse(c.source, c.filter);
        EXPECT_EQ(run->codes, std::vector<Code>{Code::Success});
        EXPECT_EQ(downloaded(*run), c.expected);
        // The dot after the id keeps one id from matching a longer one that begins with it.
        for (const auto& id : c.unasked)
            EXPECT_EQ(count(run->requests, "/media/" + id + "."), 0) << id;
    }
    // Nothing of the unfit ids was written, inside the library or beside it.
    const auto found = runProcess({"find", library_.temp.path().string(), "(", "-name", "*x_55*", "-o", "-name",
                                   "*b_55*", "-o", "-name", ".hidden*", ")"});
    // find exits 0 once it ran, match or not; an empty output means no such file exists.
    EXPECT_EQ(found.exitCode, 0) << found.errors;
    EXPECT_EQ(found.output, "");
}

TEST_F(ParseProcessOnTheWire, StopsAHashtagAtItsOverflowAndKeepsTheFileThatArrived)
{
    // One new post, 61, on the hashtag feed.
    const std::string tagFeed =
        R"({"data":{"hashtag":{"edge_hashtag_to_media":{"count":1,"page_info":{"has_next_page":false,)"
        R"("end_cursor":""},"edges":[)" +
        node("61", 1577865901) + R"(]}}},"status":"ok"})";
    const struct {
        Subscription::OverflowBehavior behavior;
        Code code;
    } cases[] = {{Subscription::StopAtOverflow, Code::TooManyPhotosInTag},
                 {Subscription::StopAfterUpdateLimit, Code::Success}};   // 200 downloads of a run first
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.behavior));
        const auto source = fullHashtag(c.behavior);
        // The tag page is gone, so the run goes on under the name and reads the feed.
        fake_.setRoutes({route("/explore/tags/sunset/", {html("gone", 404)}), feed({tagFeed}), media("/media/*")});
        const auto run = parse("#sunset");
        EXPECT_EQ(run->codes, std::vector<Code>{c.code});
        EXPECT_EQ(downloaded(*run), std::vector<std::string>{"61_sunset"}) << "the file that arrived is reported";
        EXPECT_TRUE(source->exist("61_sunset"));
        // The 1000 stored posts plus 61.
        EXPECT_EQ(source->totalMediaCount(), 1001u);
        // Removed, so the next case's fullHashtag starts from a new source.
        core_->remove(source);
    }
}

// Behaviour 1 lets a run finish 200 downloads; the next one that finishes
// sets the stop and is still recorded. A run of exactly 200 ends as usual.
TEST_F(ParseProcessOnTheWire, StopsAHashtagOfBehaviourOneAfterTwoHundredDownloadsOfTheRun)
{
    const struct {
        int posts;
        Code code;
    } cases[] = {{200, Code::Success}, {201, Code::TooManyPhotosInTag}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.posts);
        // Ids run from 1000, each post one second older than the one before, so the feed is newest
        // first.
        std::string edges;
        // No thumbnail address: only the media are asked.
        for (int i = 0; i < c.posts; ++i)
            edges += (i ? "," : "") + node(std::to_string(1000 + i), 1577865901 - i,
                                           R"(,"__typename":"GraphImage","thumbnail_src":"none:")");
        const std::string tagFeed = R"({"data":{"hashtag":{"edge_hashtag_to_media":{"count":)" +
                                    std::to_string(c.posts) +
                                    R"(,"page_info":{"has_next_page":false,"end_cursor":""},"edges":[)" + edges +
                                    R"(]}}},"status":"ok"})";
        // Every case starts from 1000 stored posts under behaviour 1.
        const auto source = fullHashtag(Subscription::StopAfterUpdateLimit);
        fake_.setRoutes({route("/explore/tags/sunset/", {html("gone", 404)}), feed({tagFeed}), media("/media/*")});
        const auto run = parse("#sunset");
        EXPECT_EQ(run->codes, std::vector<Code>{c.code});
        // At most the five transfers running when the stop came finish after it.
        const auto arrived = downloaded(*run).size();
        // With 201 posts the 201st download sets the stop and is still reported.
        EXPECT_GE(arrived, std::size_t(c.posts));
        EXPECT_EQ(source->totalMediaCount(), 1000u + arrived) << "every file that arrived is recorded";
        // Each media asked once, as no thumbnail is fetched.
        EXPECT_EQ(count(run->requests, "/media/"), int(arrived));
        core_->remove(source);
    }
}

TEST_F(ParseProcessOnTheWire, EndsWithTheWalksFailureOrTheSpaceStopWhenTheLastDownloadEnds)
{
    // Page 2 fails while the download of page 1's post is held: the walk
    // ends first, the held download then ends the run with the walk's code.
    fake_.setRoutes({route("/harbour_views/", {html(userPage("314"))}),
                     route("/graphql/query/", {FakeAnswer::ok(feedPage({node("51", 1577865901)}, "P2")),
                                               FakeAnswer::withStatus(500)}),
                     heldMedia("/media/51.jpg", "media"), media("/pic/*")});
    auto run = std::make_shared<Run>();
    auto finished = std::make_shared<std::promise<void>>();
    core_->parse("harbour_views", photosAndVideos(), record(run, finished));
    // The walk has ended on page 2's failure while 51's media is still held.
    EXPECT_TRUE(logShows(6, "[InstagramParseProcess] coro complete, photosInProgress:"));
    fake_.release("media");
    finish(run, finished->get_future());
    // The run ends only when that download ends, and with the walk's code.
    EXPECT_EQ(run->codes, std::vector<Code>{Code::PostsPageFailed});
    EXPECT_EQ(downloaded(*run), (std::vector<std::string>{"51_314", "harbour_views_profilepic"}));

    // No room: at once, and for a download that starts only after the walk
    // (five held transfers fill the manager; the sixth waits in its queue).
    for (const bool afterTheWalk : {false, true}) {
        SCOPED_TRACE(afterTheWalk ? "no room once the walk is over" : "no room at all");
        auto calls = std::make_shared<std::atomic<int>>(0);
        // In the after-the-walk case the first five asks see 2^40 bytes (1099511627776) free and
        // every later one 0; in the other case there is never room.
        reopen([calls, afterTheWalk](const std::wstring&) -> std::uint64_t {
            return afterTheWalk && ++*calls <= 5 ? std::uint64_t(1) << 40 : 0;
        });
        const std::string source = afterTheWalk ? "late_views" : "space_views";
        std::vector<FakeRoute> routes{route("/" + source + "/", {html(userPage("317"))}),
                                      feed({feedPage({node("75", 1577865905), node("74", 1577865904),
                                                      node("73", 1577865903), node("72", 1577865902),
                                                      node("71", 1577865901)},
                                                     "")})};
        // The picture and posts 75 to 72 are held; in the no-room case the hold name is never
        // released.
        for (const std::string path : {"/pic/profile.jpg", "/media/75.jpg", "/media/74.jpg", "/media/73.jpg",
                                       "/media/72.jpg"})
            routes.push_back(heldMedia(path, afterTheWalk ? "space" : "never"));
        // Post 71, the sixth, falls to the catch-all media route.
        routes.push_back(media("/media/*"));
        fake_.setRoutes(routes);
        const std::string walkOver = "[InstagramParseProcess] coro complete, photosInProgress: 6,";
        // The log already holds this line from earlier runs, so the wait is for one more.
        const int before = library_.logged(6, "", walkOver);
        auto spaceRun = std::make_shared<Run>();
        auto spaceFinished = std::make_shared<std::promise<void>>();
        core_->parse(source, photosAndVideos(), record(spaceRun, spaceFinished));
        // Released only once the walk has ended with six downloads in progress, so the sixth
        // starts after the walk.
        if (afterTheWalk) {
            EXPECT_TRUE(logShows(6, walkOver, before + 1));
            fake_.release("space");
        }
        finish(spaceRun, spaceFinished->get_future());
        EXPECT_EQ(spaceRun->codes, std::vector<Code>{Code::NotEnoughDiskSpace});
        if (afterTheWalk) {
            EXPECT_EQ(count(spaceRun->requests, "/media/71.jpg"), 1) << "its thumbnail only";
        }
        // The five that got room arrive; without room at all none does.
        EXPECT_EQ(downloaded(*spaceRun).size(), afterTheWalk ? 5u : 0u);
    }
}

TEST_F(ParseProcessOnTheWire, ARefreshJumpsToWhereACancelledRunStopped)
{
    // Run 1 is cancelled while page 2 is held, once page 1's media are in.
    const std::string page1 = feedPage({node("94", 1577865904), node("93", 1577865903)}, "P2");
    FakeAnswer page2 = FakeAnswer::ok(feedPage({node("92", 1577865902), node("91", 1577865901)}, "P3"));
    // Page 2 is held, so the cancel comes while it is being asked.
    page2.hold = "page2";
    fake_.setRoutes({route("/harbour_views/", {html(userPage("314"))}),
                     route("/graphql/query/", {FakeAnswer::ok(page1), page2}), media("/media/*"), media("/pic/*")});
    auto run = std::make_shared<Run>();
    auto finished = std::make_shared<std::promise<void>>();
    orvane::Controller controller = core_->parse("harbour_views", photosAndVideos(), record(run, finished));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    SubscriptionImplPtr source;
    // Polls until the source exists and holds the picture and posts 94 and 93.
    while (!(source && source->totalMediaCount() == 3) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        source = core_->getUsers()->search("harbour_views", Subscription::User, photosAndVideos());
    }
    ASSERT_TRUE(source && source->totalMediaCount() == 3) << "the picture and page 1's posts";
    // Then until page 2's request is out.
    while (count(fake_.requests(), "/graphql/") < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(count(fake_.requests(), "/graphql/"), 2) << "page 2 asked and held";
    controller.cancel();
    // Page 2 is released only after the cancelled code.
    finish(run, finished->get_future(), [this] { fake_.release("page2"); });
    EXPECT_EQ(run->codes, std::vector<Code>{Code::Cancelled});
    // Page 2's interval is kept with the depth reached before it, also for
    // the next start of the library.
    core_->Shutdown();
    // One interval: the run stopped at cursor P2 with 3 downloads behind it.
    EXPECT_EQ(sqlite(database(), "SELECT lastId, depth FROM intervals;"), "P2|3\n");
    // A fresh core on the same library finds the interval again.
    reopen();
    source = core_->getUsers()->search("harbour_views", Subscription::User, photosAndVideos());
    ASSERT_TRUE(source);

    // The refresh meets page 1 wholly stored, jumps to P2 and counts depth
    // on from 3: with a depth of 4 only one of page 2's posts is taken.
    fake_.setRoutes({route("/graphql/query/", {FakeAnswer::ok(page1),
                                               FakeAnswer::ok(feedPage({node("92", 1577865902),
                                                                        node("91", 1577865901)},
                                                                       "P3"))}),
                     media("/media/*")});
    // Depth 3 is already counted, so a limit of 4 leaves room for one post, 92 of page 2.
    core_->setDownloadDepth(4);
    const auto refresh = update(source);
    EXPECT_EQ(refresh->codes, std::vector<Code>{Code::DownloadDepthReached});
    EXPECT_EQ(downloaded(*refresh), std::vector<std::string>{"92_314"});
    std::vector<std::string> pages;
    for (const auto& request : refresh->requests)
        if (request.url.find("/graphql/") != std::string::npos)
            pages.push_back(graphqlVariables(request.url));
    ASSERT_EQ(pages.size(), 2u);
    // The second feed request asks after P2.
    EXPECT_NE(pages[1].find("\"P2\""), std::string::npos) << pages[1];
}

// The service's cursors are post ids, smaller further back: of two stored
// resume points the refresh takes the newer one ("10", not "9"), whatever
// the lengths, or the posts between them are never fetched.
TEST_F(ParseProcessOnTheWire, ARefreshResumesAtTheNewerOfTwoNumericCursors)
{
    // Page 1 leads to cursor "10"; the page after 10 is held and would lead to "9".
    const std::string page1 = feedPage({node("94", 1577865904), node("93", 1577865903)}, "10");
    FakeAnswer held = FakeAnswer::ok(feedPage({node("92", 1577865902)}, "9"));
    held.hold = "page10";
    fake_.setRoutes({route("/harbour_views/", {html(userPage("314"))}),
                     route("/graphql/query/", {FakeAnswer::ok(page1), held}), media("/media/*"), media("/pic/*")});
    auto run = std::make_shared<Run>();
    auto finished = std::make_shared<std::promise<void>>();
    orvane::Controller controller = core_->parse("harbour_views", photosAndVideos(), record(run, finished));
    ASSERT_TRUE(requested("/graphql/", 2)) << "page 10 asked and held";
    controller.cancel();
    finish(run, finished->get_future(), [this] { fake_.release("page10"); });
    const auto source = core_->getUsers()->search("harbour_views", Subscription::User, photosAndVideos());
    ASSERT_TRUE(source);
    ASSERT_EQ(source->totalMediaCount(), 3u) << "the picture and page 1's posts";
    source->addInterval({"9", 1, 3});   // a deeper page an earlier run stopped at

    // Page 1, then the page after 10 with post 92, then the page after 9 with post 91 and no next
    // page.
    fake_.setRoutes({route("/graphql/query/", {FakeAnswer::ok(page1),
                                               FakeAnswer::ok(feedPage({node("92", 1577865902)}, "9")),
                                               FakeAnswer::ok(feedPage({node("91", 1577865901)}, ""))}),
                     media("/media/*")});
    const auto refresh = update(source);
    EXPECT_EQ(refresh->codes, std::vector<Code>{Code::Success});
    std::vector<std::string> pages;
    for (const auto& request : refresh->requests)
        if (request.url.find("/graphql/") != std::string::npos)
            pages.push_back(graphqlVariables(request.url));
    ASSERT_GE(pages.size(), 2u);
    // The second request asks after "10": as text "10" sorts before "9", but as numbers 10 is the
    // newer.
    EXPECT_NE(pages[1].find("\"after\":\"10\""), std::string::npos) << pages[1];
    std::vector<std::string> fetched = downloaded(*refresh);
    std::sort(fetched.begin(), fetched.end());
    EXPECT_EQ(fetched, (std::vector<std::string>{"91_314", "92_314"})) << "nothing between them left out";
}

TEST_F(ParseProcessOnTheWire, ASourceWhosePageIsGoneIsRenamedOnceThroughItsStoredPosts)
{
    // A post page in which the owner 314 now has the name new_name.
    const std::string renamed =
        R"({"graphql":{"shortcode_media":{"id":"21","shortcode":"r21","owner":{"id":"314","username":"new_name"}}}})";
    const struct {
        const char* name;
        FakeAnswer newPage;
        Code code;
    } cases[] = {
        {"the new name's page is read", html(userPage("314", true)), Code::PrivateAccount},
        {"the new name is gone too: no second round", html("gone", 404), Code::NotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An initialised source old_name with the stored posts 21 and 22, each with a permalink to
        // its post page.
        const auto source = core_->getUsers()->createIfNotExist("old_name", Subscription::User, photosAndVideos());
        source->setInitialized(true);
        for (const std::string id : {"21", "22"}) {
            orvane::instagram::InstagramElementDescription post;
            post.id = id + "_314";
            post.shortcode = "r" + id;
            post.permalink = "https://www.svc.test/p/r" + id + "/";
            post.displayUrl = "https://i.svc.test/media/" + id + ".jpg";
            const auto photo = PhotoImpl::create(core_, source, post, {}, L"t", L"m");
            photo->setDownloaded(true);
            source->addPhoto(photo);
        }
        // Both post pages give the new name; the run must read only one of them.
        fake_.setRoutes({route("/old_name/", {html("gone", 404)}), route("/p/r22/", {FakeAnswer::ok(renamed)}),
                         route("/p/r21/", {FakeAnswer::ok(renamed)}), route("/new_name/", {c.newPage})});
        const auto run = update(source);
        EXPECT_EQ(run->codes, std::vector<Code>{c.code});
        // The source keeps the new name in both cases, also when the new page is gone too.
        EXPECT_EQ(source->title(), "new_name");
        EXPECT_EQ(count(run->requests, "/p/r2"), 1) << "one stored post read";
        EXPECT_EQ(count(run->requests, "/new_name/"), 1);
        core_->remove(source);
    }
}

TEST_F(ParseProcessOnTheWire, ImportsATypedPostAddressWithMediaFromNginxThroughTheTunnel)
{
    // Media from nginx over TLS, reached through the fake's CONNECT tunnel
    // to 127.0.0.1, as a CDN of the service would serve them.
    TempDir served;
    const std::string ppm = served.file("big.ppm");
    // A 640 by 800 picture, large enough that the thumbnail is scaled down.
    writeFile(ppm, "P6\n640 800\n255\n" + std::string(640 * 800 * 3, '\x60'));
    const auto made = runProcess({"cjpeg", "-quality", "90", "-outfile", served.file("big.jpg"), ppm});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    TestCertificates& certificates = fake_.certificates();
    if (!fs::exists(certificates.cert("localhost")))
        certificates.makeLeaf("localhost", "ca", "DNS:localhost,IP:127.0.0.1");
    NginxFileServer nginx(served.path().string(), "4m", &certificates);
    const std::string big = nginx.url("/big.jpg");
    const auto onNginx = [&big](std::string post) {
        const std::string from = "https://i.svc.test/media/";
        const auto at = post.find(from);
        return post.replace(at, post.find(".jpg", at) + 4 - at, big);
    };
    // The post at the typed address, owned by harbour_views, with its media on nginx.
    const std::string typed =
        R"({"graphql":{"shortcode_media":{"id":"77","shortcode":"Rm1","display_url":")" + big +
        R"(","taken_at_timestamp":1577865905,"owner":{"id":"314","username":"harbour_views"}}}})";
    fake_.setRoutes({route("/p/Rm1/", {FakeAnswer::ok(typed)}), route("/harbour_views/", {html(userPage("314"))}),
                     feed({feedPage({onNginx(node("78", 1577865906))}, "")}), media("/pic/*")});
    const auto run = parse("https://www.svc.test/p/Rm1/");
    EXPECT_EQ(run->codes, std::vector<Code>{Code::Success});
    EXPECT_EQ(downloaded(*run), (std::vector<std::string>{"77_314", "78_314", "harbour_views_profilepic"}))
        << "the typed post is remembered and imported with its owner's posts";
    EXPECT_EQ(std::count(run->events.begin(), run->events.end(), "name harbour_views 0"), 1);
    EXPECT_EQ(nginx.requests().size(), 4u) << "thumbnail and photo of both posts";

    for (const std::string name : {"2020-01-01 09.05.05 77_314", "2020-01-01 09.05.06 78_314"}) {
        SCOPED_TRACE(name);
        const std::string photo = folder("harbour_views/" + name + ".jpg");
        // The thumbnail: 300 pixels high (the scaler truncates the width).
        const auto thumb =
            runProcess({"exiftool", "-s3", "-ImageHeight", folder("harbour_views/.thumb.nimbra/" + name + ".jpg")});
        // 800 pixels high scaled to 300.
        EXPECT_EQ(thumb.output, "300\n") << thumb.errors;
        // The photo: tagged with its owner, its time the post's.
        const auto tags = runProcess({"exiftool", "-s3", "-Artist", "-ImageWidth", photo});
        EXPECT_EQ(tags.output, "harbour_views\n640\n") << tags.errors;
        const auto time = runProcess({"stat", "-c", "%Y", photo});
        // The file's modification time is the post's taken-at: 1577865905 for 77, 1577865906 for
        // 78.
        EXPECT_EQ(time.output, name.find("77_") != std::string::npos ? "1577865905\n" : "1577865906\n");
    }
}

TEST_F(ParseProcessOnTheWire, FetchesAnswerAddressesOnlyOverHttpsFromThePublicWeb)
{
    // A media server on loopback (allowed: the proxy is on loopback too)
    // that sends its picture on to the link-local metadata address.
    TempDir served;
    TestCertificates& certificates = fake_.certificates();
    if (!fs::exists(certificates.cert("localhost")))
        certificates.makeLeaf("localhost", "ca", "DNS:localhost,IP:127.0.0.1");
    const NginxFileServer nginx(served.path().string(), "4m", &certificates);
    // Only 59, https on the service's media host, is expected to download; 58 reaches the loopback
    // server, which answers with a redirect.
    const std::vector<std::pair<std::string, std::string>> posts{
        {"51", "http://169.254.169.254/latest/meta-data/a.jpg"},
        {"52", "https://169.254.169.254/b.jpg"},
        {"53", "https://10.11.12.13/c.jpg"},
        {"54", "https://2852039166/d.jpg"},
        {"55", "https://[::ffff:10.0.0.1]/e.jpg"},
        {"56", "http://i.svc.test/media/56.jpg"},
        {"57", "file:///etc/passwd"},
        {"58", nginx.url("/redirect/http/169.254.169.254/latest/meta-data/")},
        {"59", "https://i.svc.test/media/59.jpg"},
    };
    std::vector<std::string> nodes;
    // taken_at is "15778659" followed by the id: post 51 gives 1577865951.
    for (const auto& [id, address] : posts)
        nodes.push_back(R"({"node":{"id":")" + id + R"(","shortcode":"s)" + id + R"(","display_url":")" + address +
                        R"(","is_video":false,"taken_at_timestamp":15778659)" + id + "}}");
    fake_.setRoutes({route("/harbour_views/", {html(userPage("314"))}), feed({feedPage(nodes, "")}),
                     media("/media/*"), media("/pic/*")});
    const auto run = parse("harbour_views");
    EXPECT_EQ(run->codes, std::vector<Code>{Code::Success});
    EXPECT_EQ(downloaded(*run), (std::vector<std::string>{"59_314", "harbour_views_profilepic"}));
    EXPECT_TRUE(fake_.refused().empty()) << "asked the proxy for a refused address";
    // The http address on the right host is refused too.
    EXPECT_EQ(count(run->requests, "/media/56.jpg"), 0);
    EXPECT_EQ(count(run->requests, "/media/59.jpg"), 2) << "its thumbnail and its photo";
    // The loopback server was asked (thumbnail, then photo); none of its
    // redirects was followed (the case runs under strace).
    for (const std::string& line : nginx.requests(2))
        EXPECT_EQ(line, "GET /redirect/http/169.254.169.254/latest/meta-data/ 302");
    // One warning, at level 2, for the refused addresses of the page.
    EXPECT_EQ(library_.logged(2, "", "[InstagramParseProcess] addresses of the answers refused"), 1);
    core_->Shutdown();
    // 58 is recorded though not downloaded: its address passed, its redirect was not followed.
    EXPECT_EQ(sqlite(database(), "SELECT instagram_id FROM photos ORDER BY instagram_id;"),
              "58_314\n59_314\nharbour_views_profilepic\n")
        << "only a post with an address of the public web is recorded";
}

TEST_F(ParseProcessOnTheWire, ALibraryWithoutThumbnailsMakesNoThumbnailFolder)
{
    // A fresh core with thumbnails turned off.
    reopen({}, true);
    fake_.setRoutes({route("/harbour_views/", {html(userPage("314"))}), feed({feedPage({node("81", 1577865901)}, "")}),
                     media("/media/*"), media("/pic/*")});
    const auto run = parse("harbour_views");
    EXPECT_EQ(run->codes, std::vector<Code>{Code::Success});
    EXPECT_TRUE(fs::exists(folder("harbour_views/2020-01-01 09.05.01 81_314.jpg")));
    EXPECT_FALSE(fs::exists(folder("harbour_views/.thumb.nimbra")));
}

// Also run with LANG and LC_ALL unset (an entry of its own): names in another
// script must not depend on the locale.
TEST_F(ParseProcessOnTheWire, ImportsACyrillicHashtag)
{
    // A hashtag spelled in UTF-8 bytes outside ASCII.
    const std::string sunset = "\xd0\xb7\xd0\xb0\xd0\xba\xd0\xb0\xd1\x82";
    // The library itself in a folder of that script: made, loaded, backed up.
    const std::string library = library_.temp.file("\xd0\xb1\xd0\xb8\xd0\xb1\xd0\xbb\xd0\xb8\xd0\xbe");
    reopen({}, false, orvane::utf8_to_wstring(library));
    // The database's backup exists beside it after the load.
    EXPECT_TRUE(fs::exists(library + "/.nimbra.sqlite.backup"));
    const std::string tagFeed =
        R"({"data":{"hashtag":{"edge_hashtag_to_media":{"count":1,"page_info":{"has_next_page":false,)"
        R"("end_cursor":""},"edges":[)" +
        node("91", 1577865901) + R"(]}}},"status":"ok"})";
    // A wildcard tag route, so the tag page is gone whatever form the encoded name takes in the
    // address.
    fake_.setRoutes({route("/explore/tags/*", {html("gone", 404)}), feed({tagFeed}), media("/media/*")});
    const auto run = parse("#" + sunset);
    EXPECT_EQ(run->codes, std::vector<Code>{Code::Success});
    EXPECT_EQ(downloaded(*run), std::vector<std::string>{"91_" + sunset});
    const auto found =
        runProcess({"find", library_.temp.path().string(), "-name", "2020-01-01 09.05.01 91_" + sunset + ".jpg"});
    // The photo lies in the library, in the folder named # plus the tag.
    EXPECT_NE(found.output.find(library + "/#" + sunset + "/2020-01-01"), std::string::npos)
        << found.output << found.errors;
}

TEST_F(ParseProcessOnTheWire, TakesReceiverContentFirstAndLetsTheReceiverDecideARunWithoutPages)
{
    // A viewer name and a session set before any case.
    core_->resetUserName("viewer.one");
    core_->setSessionId("fixture-session-7");
    const FakeAnswer reels = FakeAnswer::ok(
        R"({"data":{"reels_media":[{"id":"r1","items":[{"id":"s1","__typename":"GraphStoryImage",)"
        R"("taken_at_timestamp":1600000000,"display_url":"https://i.svc.test/media/s1.jpg",)"
        R"("display_resources":[{"src":"https://i.svc.test/media/s1.jpg","config_width":64,"config_height":80}],)"
        R"("owner":{"id":"314","username":"harbour_views"}}]}]}})");
    // Each filter adds one kind to the feed; storiesOnly keeps stories and turns photos and videos
    // off.
    SubscriptionFilter withStories = photosAndVideos();
    withStories.downloadStories = true;
    SubscriptionFilter storiesOnly = withStories;
    storiesOnly.downloadPhotos = storiesOnly.downloadVideos = false;
    SubscriptionFilter withHighlights = photosAndVideos();
    withHighlights.downloadHighlights = true;
    SubscriptionFilter withTagged = photosAndVideos();
    withTagged.downloadTaggedPosts = true;
    // The highlight reel list, then the reel's items.
    const FakeAnswer highlightList =
        FakeAnswer::ok(R"({"data":{"user":{"edge_highlight_reels":{"edges":[{"node":{"id":"h1","title":"Reel"}}]}}}})");
    const FakeAnswer highlightReel = FakeAnswer::ok(
        R"({"data":{"reels_media":[{"id":"h1","items":[{"id":"hl1","__typename":"GraphStoryImage",)"
        R"("taken_at_timestamp":1600000000,"display_url":"https://i.svc.test/media/hl1.jpg",)"
        R"("display_resources":[{"src":"https://i.svc.test/media/hl1.jpg","config_width":64,"config_height":80}],)"
        R"("owner":{"id":"314","username":"harbour_views"}}]}]}})");
    const FakeAnswer taggedPage = FakeAnswer::ok(
        R"({"data":{"user":{"edge_user_to_photos_of_you":{"count":1,"page_info":{"has_next_page":false,)"
        R"("end_cursor":null},"edges":[)" + node("t1", 1600000001) + "]}}}}");
    const struct {
        const char* name;
        SubscriptionFilter filter;
        std::vector<FakeAnswer> graphql;   // the receiver's answer, then the pages
        Code code;
        std::vector<std::string> downloaded;
    } cases[] = {
        {"stories, then the pages", withStories, {reels, FakeAnswer::ok(feedPage({node("6", 1577865902)}, ""))},
         Code::Success, {"6_314", "harbour_views_profilepic", "s1_314"}},
        {"highlights, then the pages", withHighlights,
         {highlightList, highlightReel, FakeAnswer::ok(feedPage({node("6", 1577865902)}, ""))}, Code::Success,
         {"6_314", "harbour_views_profilepic", "hl1_314"}},
        {"tagged posts, then the pages", withTagged,
         {taggedPage, FakeAnswer::ok(feedPage({node("6", 1577865902)}, ""))}, Code::Success,
         {"6_314", "harbour_views_profilepic", "t1_314"}},
        // No page is read: the unreadable stories answer is the run's outcome.
        {"stories only, unreadable", storiesOnly, {FakeAnswer::ok("<html>fixture</html>")}, Code::EmptyResult,
         {"harbour_views_profilepic"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All graphql answers share one route, served in turn: first the kind's answers, then the
        // feed page.
        fake_.setRoutes({route("/harbour_views/", {html(userPage("314"))}), route("/graphql/query/", c.graphql),
                         media("/media/*"), media("/pic/*")});
        const auto run = parse("harbour_views", c.filter);
        EXPECT_EQ(run->codes, std::vector<Code>{c.code});
        EXPECT_EQ(downloaded(*run), c.downloaded);
        // One graphql request per answer: none extra and none left unasked.
        EXPECT_EQ(count(run->requests, "/graphql/"), int(c.graphql.size()));
        // The source is removed between cases; the files checked after the loop remain.
        core_->remove(core_->getUsers()->search("harbour_views", Subscription::User, c.filter));
    }
    // 1600000000 falls in summer time, so its items are named 14.26.40, and 1600000001 gives
    // 14.26.41.
    EXPECT_TRUE(fs::exists(folder("harbour_views/story/2020-09-13 14.26.40 s1_314.jpg")));
    EXPECT_TRUE(fs::exists(folder("harbour_views/highlights/2020-09-13 14.26.40 hl1_314.jpg")));
    EXPECT_TRUE(fs::exists(folder("harbour_views/tagged/2020-09-13 14.26.41 t1_314.jpg")));
}
