// Importing a source into the photo library: N posts (100 and 500) in pages
// of 50 from the fake photo service, each post's 640x800 JFIF thumbnail and
// 1080x1350 photo from nginx's rate-limited path (2 MiB/s per connection, as
// a CDN paces them), reached through the fake's CONNECT tunnel. The peer, in
// the same run through the same proxy and CA: one curl fetching the source
// page, the pages, the profile picture and the thumbnails one after another
// while a second curl fetches the photos five at a time (the import's own
// transfer order). Best of three, alternating. Target: import wall at most
// 1.2 x the peer's at N = 500; peak RSS after N = 500 at most 16 MiB above
// the peak after N = 100.
#include "orvane/instagram2/application_context.h"
#include "orvane/instagram2/photo.h"
#include "orvane/instagram2/subscription_filter.h"
#include "orvane/log2.h"
#include "support/bench_support.h"
#include "support/fake_photo_service.h"
#include "support/loopback_peers.h"
#include "support/nginx_file_server.h"
#include "support/temp_dir.h"
#include "support/test_service_hosts.h"

#include <boost/filesystem/operations.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using orvane::instagram2::ApplicationContext;
using framory::test::FakeAnswer;
using framory::test::FakePhotoService;
using framory::test::FakeRoute;

constexpr int kPageSize = 50;
constexpr std::int64_t kNewest = 1700000000;
const char kSource[] = "harbour_views";

// A JPEG of `width` x `height` as cjpeg makes it at quality 85: a gradient
// under a little noise, so that it compresses about as a photo does
// (~100 KB at 640x800, ~290 KB at 1080x1350).
void makeJpeg(const std::string& path, int width, int height)
{
    std::string pixels = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 27) - 16;
            for (const int base : {x * 255 / width, y * 255 / height, 128})
                pixels += char(std::clamp(base + noise / 2, 0, 255));
        }
    const std::string ppm = path + ".ppm";
    std::ofstream(ppm, std::ios::binary) << pixels;
    framory::bench::timePeer("cjpeg -quality 85 -outfile '" + path + "' '" + ppm + "' && rm '" + ppm + "'");
}

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What the service and the CDN hold for a source of `posts` posts.
class Source {
public:
    Source(const framory::test::NginxFileServer& nginx, int posts) : nginx_(nginx), posts_(posts) {}

    int posts() const { return posts_; }
    int pages() const { return (posts_ + kPageSize - 1) / kPageSize; }
    // Distinct addresses of one file each: nothing can be served twice.
    std::string thumbnail(int post) const { return nginx_.url("/slow/thumb.jpg?p=" + std::to_string(post)); }
    std::string photo(int post) const { return nginx_.url("/slow/photo.jpg?p=" + std::to_string(post)); }
    std::string profilePicture() const { return nginx_.url("/slow/photo.jpg?p=profile"); }

    std::vector<FakeRoute> routes() const
    {
        const std::string userPage =
            R"(<html><script>window._sharedData = {"entry_data":{"ProfilePage":[{"graphql":{"user":{"id":"314",)"
            R"("is_private":false,"followed_by_viewer":false,"profile_pic_url":")" +
            profilePicture() + R"(","media":{"count":)" + std::to_string(posts_) +
            R"(,"page_info":{"has_next_page":false,"end_cursor":""},"nodes":[]}}}}]}};</script></html>)";
        FakeRoute source;
        source.host = "www.svc.test";
        source.path = std::string("/") + kSource + "/";
        source.answers = {FakeAnswer::ok(userPage, "text/html")};
        FakeRoute feed;
        feed.host = "www.svc.test";
        feed.path = "/graphql/query/";
        for (int page = 0; page < pages(); ++page)
            feed.answers.push_back(FakeAnswer::ok(feedPage(page)));
        return {source, feed};
    }

private:
    std::string feedPage(int page) const
    {
        std::string edges;
        const int end = std::min(posts_, (page + 1) * kPageSize);
        for (int post = page * kPageSize; post < end; ++post) {
            const std::string id = std::to_string(1000 + post);
            edges += (edges.empty() ? "" : ",") + std::string(R"({"node":{"id":")") + id + R"(","shortcode":"s)" +
                     id + R"(","__typename":"GraphImage","is_video":false,"display_url":")" + photo(post) +
                     R"(","thumbnail_src":")" + thumbnail(post) + R"(","taken_at_timestamp":)" +
                     std::to_string(kNewest - post) + "}}";
        }
        const bool more = page + 1 < pages();
        return R"({"data":{"user":{"edge_owner_to_timeline_media":{"count":)" + std::to_string(posts_) +
               R"(,"page_info":{"has_next_page":)" + (more ? "true" : "false") + R"(,"end_cursor":")" +
               (more ? "c" + std::to_string(page + 1) : "") + R"("},"edges":[)" + edges + R"(]}}},"status":"ok"})";
    }

    const framory::test::NginxFileServer& nginx_;
    int posts_;
};

// One import of the source into a new library in `folder`; its wall time
// from the parse call to the final code (the library's load is untimed).
double importOnce(const Source& source, const std::string& folder)
{
    FakePhotoService& fake = FakePhotoService::instance();
    fake.setRoutes(source.routes());
    ApplicationContext::Settings settings;
    settings.connection.hosts = framory::test::testServiceHosts();
    settings.connection.proxy = fake.proxy();
    const auto library = ApplicationContext::create(fs::path(folder).wstring(), false, settings);
    std::promise<ApplicationContext::ErrorCode> loaded;
    library->load({{}, [&loaded](ApplicationContext::ErrorCode code) { loaded.set_value(code); }});
    if (loaded.get_future().get() != ApplicationContext::Success) {
        std::fprintf(stderr, "library_import: the library did not load\n");
        std::exit(1);
    }
    orvane::instagram2::SubscriptionFilter filter;
    filter.downloadStories = filter.downloadHighlights = filter.downloadTaggedPosts = false;
    std::atomic<int> downloaded{0};
    std::promise<ApplicationContext::ErrorCode> finished;
    ApplicationContext::LoadUserCallback callback;
    callback.photoDownloaded = [&downloaded](const boost::shared_ptr<orvane::instagram2::Photo>&) { ++downloaded; };
    callback.loadFinished = [&finished](ApplicationContext::ErrorCode code) { finished.set_value(code); };
    const double seconds = framory::bench::timeSeconds([&] {
        library->parse(kSource, filter, callback);
        const ApplicationContext::ErrorCode code = finished.get_future().get();
        if (code != ApplicationContext::Success) {
            std::fprintf(stderr, "library_import: the import ended with %d\n", int(code));
            std::exit(1);
        }
    });
    library->Shutdown();
    // Every post and the profile picture, and nothing asked beyond them.
    framory::bench::requireSame("downloads", std::to_string(downloaded.load()), std::to_string(source.posts() + 1));
    framory::bench::requireSame("unanswered requests", std::to_string(fake.unmatched().size()), "0");
    return seconds;
}

// The peer's command line: the serial curl (source page, pages, profile
// picture, thumbnails) beside the parallel one (photos), into `folder`.
std::string peerCommand(const Source& source, const std::string& folder)
{
    std::ofstream serial(folder + "/serial.cfg");
    std::ofstream photos(folder + "/photos.cfg");
    const auto entry = [](std::ofstream& config, const std::string& url, const std::string& output) {
        config << "url = \"" << url << "\"\noutput = \"" << output << "\"\n";
    };
    entry(serial, std::string("https://www.svc.test/") + kSource + "/", folder + "/source.html");
    entry(serial, source.profilePicture(), folder + "/profile.jpg");
    for (int page = 0; page < source.pages(); ++page) {
        entry(serial, "https://www.svc.test/graphql/query/?after=c" + std::to_string(page),
              folder + "/page" + std::to_string(page) + ".json");
        for (int post = page * kPageSize; post < std::min(source.posts(), (page + 1) * kPageSize); ++post) {
            entry(serial, source.thumbnail(post), folder + "/t" + std::to_string(post) + ".jpg");
            entry(photos, source.photo(post), folder + "/p" + std::to_string(post) + ".jpg");
        }
    }
    FakePhotoService& fake = FakePhotoService::instance();
    const std::string curl = "curl -sS --fail -x http://127.0.0.1:" + std::to_string(fake.port()) + " --cacert '" +
                             fake.caFile() + "' ";
    return "cd '" + folder + "' && { " + curl + "-K serial.cfg & serial=$!; " + curl +
           "--parallel --parallel-max 5 -K photos.cfg && wait $serial; }";
}

std::size_t filesIn(const std::string& folder, const std::string& prefix)
{
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0 && entry.path().extension() == ".jpg")
            ++count;
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    framory::test::TempDir folder;
    // The application's own log setting: records below debug cost nothing.
    orvane::Log2::init(folder.path().string(), "bench", orvane::severity::debug);
    FakePhotoService& fake = FakePhotoService::instance();
    framory::test::TestCertificates& certificates = fake.certificates();
    certificates.makeLeaf("localhost", "ca", "DNS:localhost,IP:127.0.0.1");
    const std::string www = folder.file("www");
    fs::create_directories(www);
    makeJpeg(www + "/thumb.jpg", 640, 800);
    makeJpeg(www + "/photo.jpg", 1080, 1350);
    framory::test::NginxFileServer nginx(www, "2m", &certificates);
    std::printf("thumbnail %ju bytes, photo %ju bytes\n", std::uintmax_t(fs::file_size(www + "/thumb.jpg")),
                std::uintmax_t(fs::file_size(www + "/photo.jpg")));

    const std::string ours = folder.file("ours");
    const std::string peer = folder.file("peer");
    const auto fresh = [](const std::string& target) {
        fs::remove_all(target);
        fs::create_directories(target);
        framory::bench::timePeer("sync");
    };
    const int sizes[] = {100, 500};
    double ratios[2] = {0, 0};
    long rss[2] = {0, 0};
    for (int size = 0; size < 2; ++size) {
        // bench_library_import [posts…] runs only the sizes named (for perf).
        if (argc > 1 && std::find(argv + 1, argv + argc, std::to_string(sizes[size])) == argv + argc)
            continue;
        const Source source(nginx, sizes[size]);
        // Alternating sides, best of three each; set-up untimed.
        double bestOurs = 1e300, bestPeer = 1e300;
        for (int round = 0; round < 6; ++round) {
            const bool oursNow = (round % 2 == 0) == (round / 2 % 2 == 0);
            double seconds = 0;
            if (oursNow) {
                fresh(ours);
                seconds = importOnce(source, ours);
            } else {
                fresh(peer);
                fake.setRoutes(source.routes());
                seconds = framory::bench::timePeer(peerCommand(source, peer));
            }
            std::printf("  n%d %s %.3f s\n", source.posts(), oursNow ? "ours" : "curl", seconds);
            std::fflush(stdout);
            (oursNow ? bestOurs : bestPeer) = std::min(oursNow ? bestOurs : bestPeer, seconds);
        }
        rss[size] = peakRssKiB();
        // The same photos on both sides, the profile picture included (ours
        // in the source's folder, the peer's p<n>.jpg and profile.jpg).
        framory::bench::requireSame("photos", std::to_string(filesIn(ours + "/" + kSource, "")),
                                    std::to_string(filesIn(peer, "p")));
        ratios[size] = bestOurs / bestPeer;
        std::printf("n%d: ours %.3f s, curl %.3f s, ratio %.3f, peak RSS %.1f MiB\n", source.posts(), bestOurs,
                    bestPeer, ratios[size], rss[size] / 1024.0);
    }
    const double growth = (rss[1] - rss[0]) / 1024.0;
    std::printf("library_import: ratio %.3f (n100 %.3f, n500 %.3f, rss +%.1f MiB)\n", ratios[1], ratios[0], ratios[1],
                growth);
    return ratios[1] <= 1.2 && growth <= 16 ? 0 : 1;
}
