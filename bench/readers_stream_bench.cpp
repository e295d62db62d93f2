// The streaming feed reader over a 1 MB feed answer (ours) against
// nlohmann::json::parse of the same text (the peer): reading the posts
// without a tree should cost no more than building the tree alone. Also
// printed: the tree feed reader (parse and collection walk) and the
// streaming user reader over the profile object. Both sides must see the
// same posts and caption bytes.
#include "orvane/instagram/feed_answers.h"
#include "orvane/instagram/post_user_parsers.h"
#include "orvane/instagram/service_hosts.h"
#include "support/bench_support.h"
#include "support/feed_document.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

using namespace orvane::instagram;

namespace {

size_t captionBytes(const std::vector<InstagramElementDescription>& posts)
{
    size_t bytes = 0;
    for (const auto& post : posts)
        bytes += post.caption.size();
    return bytes;
}

} // namespace

int main()
{
    ServiceHosts::configure({"www.svc.test", "svc.test", "i.svc.test"});
    const std::string text = framory::bench::feedDocument(1 << 20);
    const int length = static_cast<int>(text.size());

    std::vector<InstagramElementDescription> streamed;
    nlohmann::json peerTree;
    const auto stream = framory::bench::bestOfAlternating(
        [&] {
            streamed.clear();
            PageInfoDescription paging;
            if (!parseMediaJson(text.data(), length, streamed, paging))
                std::abort();
        },
        [&] { peerTree = nlohmann::json::parse(text); });

    std::vector<InstagramElementDescription> treePosts;
    const auto tree = framory::bench::bestOfAlternating(
        [&] {
            PageInfoDescription paging;
            if (!parseMediaJson(text, UserPosts, treePosts, paging))
                std::abort();
        },
        [&] { peerTree = nlohmann::json::parse(text); });

    const auto& peerEdges = peerTree.at(nlohmann::json::json_pointer(framory::bench::kFeedEdgePath));
    const std::string peerPosts = std::to_string(peerEdges.at("edges").size());
    const std::string peerCaptions = std::to_string(framory::bench::feedCaptionBytes(peerEdges));
    framory::bench::requireSame("posts", std::to_string(streamed.size()), peerPosts);
    framory::bench::requireSame("caption bytes", std::to_string(captionBytes(streamed)), peerCaptions);
    framory::bench::requireSame("tree posts", std::to_string(treePosts.size()), peerPosts);
    framory::bench::requireSame("tree caption bytes", std::to_string(captionBytes(treePosts)), peerCaptions);

    // The profile object alone, as the user-info job hands it over.
    const std::string profile = peerTree.at("data").at("user").dump();
    UserDescription user;
    std::vector<InstagramElementDescription> profilePosts;
    const double userSeconds = framory::bench::timeSeconds([&] {
        for (int round = 0; round < 3; ++round) {
            profilePosts.clear();
            parseUserJson(profile.data(), static_cast<int>(profile.size()), user, profilePosts);
        }
    }) / 3;
    framory::bench::requireSame("profile posts", std::to_string(profilePosts.size()), "12");

    const double streamMs = stream.ours * 1000;
    const double treeMs = tree.ours * 1000;
    const double parseMs = std::min(stream.peer, tree.peer) * 1000;
    std::printf("%zu bytes, %zu caption bytes\n", text.size(), captionBytes(streamed));
    std::printf("tree parseMediaJson: ratio %.3f (tree %.2f ms, parse %.2f ms)\n", treeMs / parseMs, treeMs, parseMs);
    std::printf("streaming user reader: %.2f ms over a %zu-byte profile object, %zu posts\n", userSeconds * 1000,
                profile.size(), profilePosts.size());
    std::printf("readers_stream: ratio %.3f (stream %.2f ms, tree %.2f ms, parse %.2f ms, %zu posts)\n",
                streamMs / parseMs, streamMs, treeMs, parseMs, streamed.size());
}
