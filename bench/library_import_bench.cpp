// Importing a source of 200 posts into the photo library as the library page
// does (photos only) from the fake photo service, its media from nginx over
// TLS through the fake's CONNECT tunnel. The source is what a user's looks
// like: pages of 12, a carousel of three photos every 20 posts (its items
// carry no thumbnail address of their own), a video every 40 (its address
// only on its post page), 640x800 thumbnails and 1080x1350 photos.
//
// Twice: on plain loopback, and behind a proxy that adds a network's round
// trip (30 ms before each new connection is joined, 30 ms on every answer:
// a proxy's reply, a TLS handshake's, an HTTP response). The peer, in the
// same run through the same proxies and CA: curl fetching the very URLs the
// import fetched (the fake's and nginx's logs of the first import), one
// after another over one kept-alive connection per host (curl -K). Best of
// three, alternating. Target behind the delays: at most 2.0 x the peer's
// wall; peak RSS at most 16 MiB above the peak of the first import (memory
// must not climb import after import; the first import's own working set,
// above the RSS before it, is printed beside it).
#include "orvane/instagram2/application_context.h"
#include "orvane/instagram2/photo.h"
#include "orvane/instagram2/subscription_filter.h"
#include "orvane/log2.h"
#include "orvane/orvane_initialize.h"
#include "support/bench_support.h"
#include "support/fake_photo_service.h"
#include "support/loopback_peers.h"
#include "support/nginx_file_server.h"
#include "support/proxy_peers.h"
#include "support/temp_dir.h"
#include "support/test_service_hosts.h"

#include <boost/filesystem/operations.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using orvane::instagram2::ApplicationContext;
using framory::test::FakeAnswer;
using framory::test::FakePhotoService;
using framory::test::FakeRoute;

constexpr int kPosts = 200;
constexpr int kPageSize = 12;
constexpr int kCarouselItems = 3;
constexpr std::int64_t kNewest = 1700000000;
const char kSource[] = "harbour_views";

bool isCarousel(int post) { return post % 20 == 3; }
bool isVideo(int post) { return post % 40 == 7; }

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

long currentRssKiB()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Resident pages of mapped files: mostly the code of the libraries an import
// runs for the first time, which the growth counts too.
long fileRssKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
        long kib = 0;
        if (key == "RssFile:" && status >> kib)
            return kib;
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// Set when the first import has ended: the base of the growth.
long peakAfterFirstImportKiB = 0;

std::string loadAverage()
{
    std::string one, five, fifteen;
    std::ifstream("/proc/loadavg") >> one >> five >> fifteen;
    return "load " + one + " " + five + " " + fifteen;
}

// What the service and the CDN hold for the source.
class Source {
public:
    explicit Source(const framory::test::NginxFileServer& nginx) : nginx_(nginx) {}

    static int pages() { return (kPosts + kPageSize - 1) / kPageSize; }
    // Photos the import stores: the profile picture, every photo post and
    // every carousel item; no video.
    static int photos()
    {
        int count = 1;
        for (int post = 0; post < kPosts; ++post)
            count += isVideo(post) ? 0 : isCarousel(post) ? kCarouselItems : 1;
        return count;
    }
    // Distinct addresses of one file each: nothing can be served twice.
    std::string thumbnail(int post) const { return nginx_.url("/thumb.jpg?p=" + std::to_string(post)); }
    std::string photo(const std::string& name) const { return nginx_.url("/photo.jpg?p=" + name); }

    std::vector<FakeRoute> routes() const
    {
        const std::string userPage =
            R"(<html><script>window._sharedData = {"entry_data":{"ProfilePage":[{"graphql":{"user":{"id":"314",)"
            R"("is_private":false,"followed_by_viewer":false,"profile_pic_url":")" +
            photo("profile") + R"(","media":{"count":)" + std::to_string(kPosts) +
            R"(,"page_info":{"has_next_page":false,"end_cursor":""},"nodes":[]}}}}]}};</script></html>)";
        std::vector<FakeRoute> routes(2);
        routes[0].host = "www.svc.test";
        routes[0].path = std::string("/") + kSource + "/";
        routes[0].answers = {FakeAnswer::ok(userPage, "text/html")};
        routes[1].host = "www.svc.test";
        routes[1].path = "/graphql/query/";
        for (int page = 0; page < pages(); ++page)
            routes[1].answers.push_back(FakeAnswer::ok(feedPage(page)));
        // A video's post page, which gives its address.
        for (int post = 0; post < kPosts; ++post) {
            if (!isVideo(post))
                continue;
            FakeRoute video;
            video.host = "www.svc.test";
            video.path = "/p/s" + id(post) + "/";
            video.answers = {FakeAnswer::ok(R"({"graphql":{"shortcode_media":{"id":")" + id(post) +
                                            R"(","__typename":"GraphVideo","is_video":true,"video_url":")" +
                                            photo("video" + id(post)) + R"("}}})")};
            routes.push_back(video);
        }
        return routes;
    }

private:
    static std::string id(int post) { return std::to_string(1000 + post); }

    std::string node(int post) const
    {
        std::string fields = R"("id":")" + id(post) + R"(","shortcode":"s)" + id(post) + R"(","display_url":")" +
                             photo(id(post)) + R"(","thumbnail_src":")" + thumbnail(post) +
                             R"(","taken_at_timestamp":)" + std::to_string(kNewest - post);
        if (isVideo(post))
            return R"({"node":{)" + fields + R"(,"__typename":"GraphVideo","is_video":true}})";
        if (!isCarousel(post))
            return R"({"node":{)" + fields + R"(,"__typename":"GraphImage","is_video":false}})";
        std::string children;
        for (int item = 0; item < kCarouselItems; ++item) {
            const std::string name = id(post) + "c" + std::to_string(item);
            children += (item ? "," : "") + std::string(R"({"node":{"id":")") + name + R"(","display_url":")" +
                        photo(name) + R"(","is_video":false}})";
        }
        return R"({"node":{)" + fields +
               R"(,"__typename":"GraphSidecar","is_video":false,"edge_sidecar_to_children":{"edges":[)" + children +
               "]}}}";
    }

    std::string feedPage(int page) const
    {
        std::string edges;
        const int end = std::min(kPosts, (page + 1) * kPageSize);
        for (int post = page * kPageSize; post < end; ++post)
            edges += (edges.empty() ? "" : ",") + node(post);
        const bool more = page + 1 < pages();
        return R"({"data":{"user":{"edge_owner_to_timeline_media":{"count":)" + std::to_string(kPosts) +
               R"(,"page_info":{"has_next_page":)" + (more ? "true" : "false") + R"(,"end_cursor":")" +
               (more ? "c" + std::to_string(page + 1) : "") + R"("},"edges":[)" + edges + R"(]}}},"status":"ok"})";
    }

    const framory::test::NginxFileServer& nginx_;
};

// One import of the source into a new library in `folder` through the proxy
// on `proxyPort`; its wall time from the parse call to the final code (the
// library's load is untimed).
double importOnce(const Source& source, const std::string& folder, int proxyPort)
{
    FakePhotoService& fake = FakePhotoService::instance();
    fake.setRoutes(source.routes());
    ApplicationContext::Settings settings;
    settings.connection.hosts = framory::test::testServiceHosts();
    settings.connection.proxy = fake.proxy();
    settings.connection.proxy->port = std::to_string(proxyPort);
    const auto library = ApplicationContext::create(fs::path(folder).wstring(), false, settings);
    std::promise<ApplicationContext::ErrorCode> loaded;
    library->load({{}, [&loaded](ApplicationContext::ErrorCode code) { loaded.set_value(code); }});
    if (loaded.get_future().get() != ApplicationContext::Success) {
        std::fprintf(stderr, "library_import: the library did not load\n");
        std::exit(1);
    }
    orvane::instagram2::SubscriptionFilter filter;
    filter.downloadVideos = false;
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
    if (peakAfterFirstImportKiB == 0)
        peakAfterFirstImportKiB = peakRssKiB();
    framory::bench::requireSame("downloads", std::to_string(downloaded.load()), std::to_string(Source::photos()));
    framory::bench::requireSame("unanswered requests", std::to_string(fake.unmatched().size()), "0");
    return seconds;
}

// The addresses an import fetched, in the order they were asked for within
// each server: the service's (from the fake's log) and the media (from
// nginx's log lines since `nginxBefore`).
std::vector<std::string> fetchedUrls(const framory::test::NginxFileServer& nginx, std::size_t nginxBefore)
{
    std::vector<std::string> urls;
    for (const auto& request : FakePhotoService::instance().requests())
        urls.push_back(request.url);
    const std::vector<std::string> lines = nginx.requests();
    for (std::size_t line = nginxBefore; line < lines.size(); ++line) {
        // "GET /photo.jpg?p=1003 200"
        const std::size_t path = lines[line].find(' ') + 1;
        urls.push_back(nginx.url(lines[line].substr(path, lines[line].rfind(' ') - path)));
    }
    return urls;
}

// curl fetching `urls` one after another through the proxy on `proxyPort`,
// each into a file of `folder`.
std::string peerCommand(const std::vector<std::string>& urls, const std::string& folder, int proxyPort)
{
    std::ofstream config(folder + "/urls.cfg");
    for (std::size_t index = 0; index < urls.size(); ++index)
        config << "url = \"" << urls[index] << "\"\noutput = \"" << folder << "/f" << index << "\"\n";
    return "curl -sS --fail -x http://127.0.0.1:" + std::to_string(proxyPort) + " --cacert '" +
           FakePhotoService::instance().caFile() + "' -K '" + folder + "/urls.cfg'";
}

struct Figures {
    double ours = 0;
    double peer = 0;
    std::size_t requests = 0;
};

Figures measure(const char* name, const Source& source, const framory::test::NginxFileServer& nginx,
                const std::string& work, int proxyPort)
{
    const std::string ours = work + "/ours";
    const std::string peer = work + "/peer";
    const auto fresh = [](const std::string& target) {
        fs::remove_all(target);
        fs::create_directories(target);
        framory::bench::timePeer("sync");
    };
    FakePhotoService& fake = FakePhotoService::instance();
    std::vector<std::string> urls;
    Figures best{1e300, 1e300, 0};
    // Alternating sides, best of three each; set-up untimed. Ours comes
    // first: the peer fetches what it fetched.
    for (int round = 0; round < 6; ++round) {
        const bool oursNow = (round % 2 == 0) == (round / 2 % 2 == 0);
        double seconds = 0;
        if (oursNow) {
            fresh(ours);
            const std::size_t nginxBefore = nginx.requests().size();
            seconds = importOnce(source, ours, proxyPort);
            if (urls.empty())
                urls = fetchedUrls(nginx, nginxBefore);
        } else {
            fresh(peer);
            fake.setRoutes(source.routes());
            seconds = framory::bench::timePeer(peerCommand(urls, peer, proxyPort));
        }
        std::printf("  %s %s %.3f s\n", name, oursNow ? "ours" : "curl", seconds);
        std::fflush(stdout);
        (oursNow ? best.ours : best.peer) = std::min(oursNow ? best.ours : best.peer, seconds);
    }
    best.requests = urls.size();
    std::printf("%s: ours %.3f s, curl %.3f s, ratio %.3f, %zu requests (%s)\n", name, best.ours, best.peer,
                best.ours / best.peer, best.requests, loadAverage().c_str());
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    orvane::orvane_initialize();   // as the application starts
    // bench_library_import loopback (or delayed) runs that scenario alone (for perf).
    const auto runs = [&](const std::string& scenario) {
        return argc < 2 || std::find(argv + 1, argv + argc, scenario) != argv + argc;
    };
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
    framory::test::DelayingProxy network(fake.port(), 30, 30);
    const Source source(nginx);
    std::printf("%d posts, %d photos; thumbnail %ju bytes, photo %ju bytes\n", kPosts, Source::photos(),
                std::uintmax_t(fs::file_size(www + "/thumb.jpg")), std::uintmax_t(fs::file_size(www + "/photo.jpg")));

    const long rssBefore = currentRssKiB();
    const long filesBefore = fileRssKiB();
    Figures loopback, delayed;
    if (runs("loopback"))
        loopback = measure("loopback", source, nginx, folder.path().string(), fake.port());
    if (runs("delayed"))
        delayed = measure("30 ms", source, nginx, folder.path().string(), network.port());
    const double firstImport = (peakAfterFirstImportKiB - rssBefore) / 1024.0;
    const double growth = (peakRssKiB() - peakAfterFirstImportKiB) / 1024.0;
    const double fileGrowth = (fileRssKiB() - filesBefore) / 1024.0;
    const double ratio = delayed.ours / delayed.peer;
    std::printf("library_import: ratio %.3f (30 ms round trip: ours %.3f s, curl %.3f s; loopback: ours %.3f s, "
                "curl %.3f s, ratio %.3f; rss +%.1f MiB after the first import, which took +%.1f MiB, of it mapped "
                "files +%.1f MiB)\n",
                ratio, delayed.ours, delayed.peer, loopback.ours, loopback.peer, loopback.ours / loopback.peer,
                growth, firstImport, fileGrowth);
    return ratio <= 2.0 && growth <= 16 ? 0 : 1;
}
