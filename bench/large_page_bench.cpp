// A 60 MB profile page, most of it the page's own script data, read as the
// source page job reads it (the script object found and the source object
// cut on the page's bytes, then the source object read) beside
// nlohmann::json::parse of the same script object (the peer). Each run goes
// in a child of its own on one core; the best of 3 alternating runs counts,
// and the memory peak above what the child held before.
#include "orvane/instagram/page_extractors.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram2/page_reader.h"
#include "orvane/instagram2/subscription.h"
#include "support/bench_support.h"
#include "support/feed_document.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kPageBytes = 60'000'000;

// The feed answer's user made into a source object: its posts under
// "media.nodes", as a profile page carries them.
nlohmann::json sourceObject()
{
    const nlohmann::json feed = nlohmann::json::parse(framory::bench::feedDocument(1 << 20));
    nlohmann::json source = feed.at("data").at("user");
    const nlohmann::json& edge = source.at("edge_owner_to_timeline_media");
    nlohmann::json nodes = nlohmann::json::array();
    for (const auto& item : edge.at("edges"))
        nodes.push_back(item.at("node"));
    source["media"] = {{"count", edge.at("count")}, {"page_info", edge.at("page_info")}, {"nodes", nodes}};
    source.erase("edge_owner_to_timeline_media");
    return source;
}

} // namespace

int main()
{
    orvane::instagram::ServiceHosts::configure({"www.svc.test", "svc.test", "i.svc.test"});
    const int processor = framory::bench::allowedProcessors().front();
    const nlohmann::json source = sourceObject();
    const std::size_t expectedPosts = source.at("media").at("nodes").size();

    // The script data: the page's strings and settings first (text with
    // escapes and non-ASCII characters), the source object last.
    const std::string user = source.dump();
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
        using namespace orvane::instagram;
        const std::string object(objectBehindKeyIn(windowSharedDataIn(page), "user"));
        std::vector<InstagramElementDescription> posts;
        orvane::instagram2::PageInfo paging;
        orvane::instagram2::SubscripriptionInfo info;
        info.type = orvane::instagram2::Subscription::User;
        if (!orvane::instagram2::parse_json_response2(object, posts, paging, info) || posts.size() != expectedPosts ||
            info.id.empty())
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
