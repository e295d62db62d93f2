// A 60 MB profile page, most of it the page's own script data, read as the
// source page job reads it (the script object found and the source object
// cut on the page's bytes, then the source object read) beside
// nlohmann::json::parse of the same script object (the peer). Each run goes
// in a child of its own on one core; the best of 3 alternating runs counts,
// and the memory peak above what the child held before.
#include "orvane/instagram/service_hosts.h"
#include "support/bench_support.h"
#include "support/feed_document.h"
#include "support/user_page_read.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kPageBytes = 60'000'000;

} // namespace

int main()
{
    orvane::instagram::ServiceHosts::configure({"www.svc.test", "svc.test", "i.svc.test"});
    const int processor = framory::bench::allowedProcessors().front();
    const std::string user = framory::bench::sourceObjectDocument(1 << 20);
    const std::size_t expectedPosts = nlohmann::json::parse(user).at("media").at("nodes").size();

    // The script data: the page's strings and settings first (text with
    // escapes and non-ASCII characters), the source object last.
    std::string shared = R"({"config":{"strings":{)";
    for (std::size_t i = 0; shared.size() + user.size() < kPageBytes; ++i)
        shared += "\"s" + std::to_string(i) +
                  R"(":"Gr\u00fc\u00dfe aus K\u00f6ln ✓ — <b>Fotos</b> \"teilen\" und Sammlungen öffnen",)";
    shared.back() = '}';
    shared += R"(},"entry_data":{"ProfilePage":[{"graphql":{"user":)" + user + "}}]}}";
    const std::string page = "<!DOCTYPE html><html><head><title>harbour_views</title></head><body>"
                             "<script type=\"text/javascript\">window._sharedData = " +
                             shared + ";</script></body></html>";

    framory::bench::ChildCost ours{1e300, 0}, peer{1e300, 0};
    const auto keepBest = [](framory::bench::ChildCost& best, const framory::bench::ChildCost& run) {
        best.seconds = std::min(best.seconds, run.seconds);
        best.peakMiB = std::max(best.peakMiB, run.peakMiB);
    };
    const auto readPage = [&] {
        const framory::bench::UserPageRead read = framory::bench::readUserPage(page);
        if (!read.read || read.posts != expectedPosts || read.id.empty())
            std::abort();
    };
    const auto parseScript = [&] {
        const nlohmann::json tree = nlohmann::json::parse(shared);
        if (tree.at("entry_data").at("ProfilePage").at(0).at("graphql").at("user").at("media").at("nodes").size() !=
            expectedPosts)
            std::abort();
    };
    for (int round = 0; round < 3; ++round) {
        if (round % 2 == 0) {
            keepBest(ours, framory::bench::costInChild(readPage, processor));
            keepBest(peer, framory::bench::costInChild(parseScript, processor));
        } else {
            keepBest(peer, framory::bench::costInChild(parseScript, processor));
            keepBest(ours, framory::bench::costInChild(readPage, processor));
        }
    }
    std::printf("%.1f MB page, %.1f MB script object, %zu posts: ours +%.0f MiB, nlohmann::json::parse +%.0f MiB\n",
                page.size() / 1e6, shared.size() / 1e6, expectedPosts, ours.peakMiB, peer.peakMiB);
    framory::bench::report("large_page", ours.seconds, peer.seconds);
}
