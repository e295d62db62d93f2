// The post-list tree reader over a 1 MB feed answer: nlohmann::json::parse
// plus the reader on the posts' edge object (ours), against
// nlohmann::json::parse of the same text alone (the peer). Reading the
// records should cost little beside building the tree. Both sides must see
// the same posts and caption bytes.
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram/tree_readers.h"
#include "support/bench_support.h"
#include "support/feed_document.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

using orvane::instagram::InstagramElementDescription;

int main()
{
    orvane::instagram::ServiceHosts::configure({"www.svc.test", "svc.test", "i.svc.test"});
    const std::string text = framory::bench::feedDocument(1 << 20);
    const nlohmann::json::json_pointer edgePath(framory::bench::kFeedEdgePath);

    std::vector<InstagramElementDescription> posts;
    // Both sides keep their tree past the timed call, so each round frees
    // the tree of the round before alike (a tree dropped inside the call is
    // as costly to free as to build).
    nlohmann::json ourTree;
    nlohmann::json peerTree;
    const auto timings = framory::bench::bestOfAlternating(
        [&] {
            ourTree = nlohmann::json::parse(text);
            from_json(ourTree.at(edgePath), posts);
        },
        [&] { peerTree = nlohmann::json::parse(text); });

    size_t ourCaptionBytes = 0;
    for (const auto& post : posts)
        ourCaptionBytes += post.caption.size();
    const auto& peerEdges = peerTree.at(edgePath);
    framory::bench::requireSame("posts", std::to_string(posts.size()), std::to_string(peerEdges.at("edges").size()));
    framory::bench::requireSame("caption bytes", std::to_string(ourCaptionBytes),
                                std::to_string(framory::bench::feedCaptionBytes(peerEdges)));

    const double ours = timings.ours * 1000;
    const double parse = timings.peer * 1000;
    std::printf("%zu bytes\n", text.size());
    std::printf("readers_tree: ratio %.3f (ours %.2f ms, parse %.2f ms, %zu posts)\n", ours / parse, ours, parse,
                posts.size());
}
