// Ranged file download against curl, both fetching from one nginx on a free
// loopback port: a 1 GiB file over plain HTTP, over TLS 1.2 with one cipher
// for both, and resumed from 512 MiB (our file stream with an offset against
// curl -C). Each case alternates the two sides, best of three. Memory: the
// peak RSS after a 64 MiB download against the peak after the 1 GiB ones.
// Arguments name the cases to run (plain, tls, resume); none runs all.

#include "orvane/http/http_context.h"
#include "orvane/http/http_downloader_multi.h"
#include "orvane/log2.h"
#include "support/bench_support.h"
#include "support/loopback_peers.h"
#include "support/nginx_file_server.h"
#include "support/temp_dir.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orvane::http;

constexpr std::uint64_t bigSize = std::uint64_t(1) << 30;
constexpr std::uint64_t smallSize = std::uint64_t(64) << 20;
constexpr std::uint64_t resumeAt = std::uint64_t(512) << 20;
// Both sides and the server agree on this TLS 1.2 suite.
const char cipher[] = "ECDHE-RSA-AES128-GCM-SHA256";

// One download through the ranged downloader into `path`, from `start`
// (the file keeps its first `start` bytes); aborts the benchmark unless it
// completes.
void download(HttpApplicationContext& context, const std::string& url, const std::string& path, std::uint64_t start)
{
    // Shared with the callback: a transfer still finishing may report once
    // more after the downloader is gone.
    auto outcome = std::make_shared<std::promise<DownloadFileEvent>>();
    auto reported = std::make_shared<bool>(false);
    auto downloader = CreateDownloaderMulti(
        context, url, {}, {}, CreateFileStream(path, start),
        [outcome, reported](DownloadFileEvent event) {
            if (event == DownloadFileEvent::Downloading || event == DownloadFileEvent::Paused || *reported)
                return;
            *reported = true;
            outcome->set_value(event);
        },
        {}, start, MaxUint64);
    const DownloadFileEvent event = outcome->get_future().get();
    downloader.reset();
    if (event != DownloadFileEvent::Completed) {
        std::fprintf(stderr, "download of %s ended with event %d\n", url.c_str(), static_cast<int>(event));
        std::exit(1);
    }
}

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string sha256(const std::string& path)
{
    return framory::bench::peerOutput("sha256sum -b '" + path + "' | cut -d' ' -f1");
}

} // namespace

int main(int argc, char** argv)
{
    framory::test::TempDir folder;
    // The application's own log setting: records below debug cost nothing.
    orvane::Log2::init(folder.path().string(), "bench", orvane::severity::debug);
    const std::string www = folder.file("www");
    std::system(("mkdir -p '" + www + "'").c_str());
    framory::bench::makeRandomFile(www + "/big.bin", bigSize);
    framory::bench::makeRandomFile(www + "/small.bin", smallSize);
    const std::string expected = sha256(www + "/big.bin");

    framory::test::TestCertificates certificates;
    setenv("SSL_CERT_FILE", certificates.ca().c_str(), 1);
    framory::test::NginxFileServer plain(www, "1m");
    framory::test::NginxFileServer tls(www, "1m", &certificates, cipher);
    const std::string plainUrl = plain.url("");
    const std::string tlsUrl = tls.url("");

    HttpApplicationContext context;
    const std::string ours = folder.file("ours.bin");
    const std::string peer = folder.file("curl.bin");

    // Flat memory: the first download sets the peak of a 64 MiB transfer.
    download(context, plainUrl + "/small.bin", ours, 0);
    const long smallRss = peakRssKiB();

    struct Case {
        const char* name;
        std::function<void()> ours;
        std::string curl;
        // Before every run, untimed: what the target holds when it starts.
        std::function<std::string(const std::string& target)> prepare;
    };
    // A fresh file, and no dirty pages of the other side's run still being
    // written back while this one is timed.
    const auto fresh = [](const std::string& target) { return "rm -f '" + target + "' && sync"; };
    // The first 512 MiB of the resource (a whole copy when there is none yet).
    const auto half = [&](const std::string& target) {
        return "{ [ -f '" + target + "' ] || cp '" + www + "/big.bin' '" + target + "'; } && truncate -s " +
               std::to_string(resumeAt) + " '" + target + "' && sync";
    };
    const std::string curl = "curl -sS --fail -o '" + peer + "' ";
    const Case cases[] = {
        {"plain", [&] { download(context, plainUrl + "/big.bin", ours, 0); }, curl + "'" + plainUrl + "/big.bin'",
         fresh},
        {"tls", [&] { download(context, tlsUrl + "/big.bin", ours, 0); },
         curl + "--cacert '" + certificates.ca() + "' --tlsv1.2 --tls-max 1.2 --ciphers " + cipher + " '" + tlsUrl +
             "/big.bin'",
         fresh},
        {"resume", [&] { download(context, plainUrl + "/big.bin", ours, resumeAt); },
         curl + "-C " + std::to_string(resumeAt) + " '" + plainUrl + "/big.bin'", half},
    };
    double worst = 0;
    std::string summary;
    for (const Case& test : cases) {
        // bench_http_download [case…] runs only the cases named.
        if (argc > 1 && std::find(argv + 1, argv + argc, std::string(test.name)) == argv + argc)
            continue;
        // Alternating sides, best of three each.
        double bestOurs = 1e300, bestPeer = 1e300;
        for (int round = 0; round < 6; ++round) {
            const bool oursNow = (round % 2 == 0) == (round / 2 % 2 == 0);
            framory::bench::timePeer(test.prepare(oursNow ? ours : peer));
            const double seconds =
                oursNow ? framory::bench::timeSeconds(test.ours) : framory::bench::timePeer(test.curl);
            std::printf("  %s %s %.3f s\n", test.name, oursNow ? "ours" : "curl", seconds);
            (oursNow ? bestOurs : bestPeer) = std::min(oursNow ? bestOurs : bestPeer, seconds);
        }
        framory::bench::requireSame(std::string(test.name) + " download sha256", sha256(ours), expected);
        framory::bench::requireSame(std::string(test.name) + " curl sha256", sha256(peer), expected);
        const double ratio = bestOurs / bestPeer;
        worst = std::max(worst, ratio);
        std::printf("%s: ours %.3f s, curl %.3f s, ratio %.3f\n", test.name, bestOurs, bestPeer, ratio);
        char part[64];
        std::snprintf(part, sizeof part, "%s%s %.3f", summary.empty() ? "" : ", ", test.name, ratio);
        summary += part;
    }
    const long bigRss = peakRssKiB();
    std::printf("peak RSS: %.1f MiB after 64 MiB, %.1f MiB after 1 GiB\n", smallRss / 1024.0, bigRss / 1024.0);
    std::printf("http_download: ratio %.3f (%s, rss +%.1f MiB)\n", worst, summary.c_str(),
                (bigRss - smallRss) / 1024.0);
    return (bigRss - smallRss) < 16 * 1024 ? 0 : 1;
}
