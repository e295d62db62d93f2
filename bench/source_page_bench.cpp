// The source page reader over a 1 MB source object (ours) against
// nlohmann::json::parse of the same text (the peer): the reader keeps paths
// and cuts each post out, which should cost about what building the tree
// alone costs. Both sides must see the same posts.
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram2/page_reader.h"
#include "orvane/instagram2/subscription.h"
#include "support/bench_support.h"
#include "support/feed_document.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

int main()
{
    orvane::instagram::ServiceHosts::configure({"www.svc.test", "svc.test", "i.svc.test"});
    const std::string text = framory::bench::sourceObjectDocument(1 << 20);

    std::vector<orvane::instagram::InstagramElementDescription> posts;
    nlohmann::json peerTree;
    const auto timing = framory::bench::bestOfAlternating(
        [&] {
            posts.clear();
            orvane::instagram2::PageInfo page;
            orvane::instagram2::SubscripriptionInfo info;
            info.type = orvane::instagram2::Subscription::User;
            if (!orvane::instagram2::parse_json_response2(text, posts, page, info) || info.id.empty())
                std::abort();
        },
        [&] { peerTree = nlohmann::json::parse(text); });
    framory::bench::requireSame("posts", std::to_string(posts.size()),
                                std::to_string(peerTree.at("media").at("nodes").size()));

    const double oursMs = timing.ours * 1000;
    const double peerMs = timing.peer * 1000;
    std::printf("%zu bytes, %zu posts\n", text.size(), posts.size());
    std::printf("source_page: ratio %.3f (reader %.2f ms, parse %.2f ms)\n", oursMs / peerMs, oursMs, peerMs);
}
