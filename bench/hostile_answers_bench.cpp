// Hostile answers of the size the transport passes (64 MiB): a feed page of
// {"node":{}} items read by the posts page job's reader, and a profile page
// whose source object lists {} nodes, cut and read as the source page job
// does. The peer is nlohmann::json::parse of the same JSON text. Each side
// runs once in a child of its own on one core, so that its memory peak is
// its own; ours stays under 200 MiB whatever the text.
#include "orvane/instagram/feed_answers.h"
#include "orvane/instagram/service_hosts.h"
#include "support/bench_support.h"
#include "support/user_page_read.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kAnswerBytes = 64u << 20;

// `head`, then `item` and "," until the text is `kAnswerBytes` long, then
// `tail`; how many items it lists goes to `items`.
std::string repeated(const std::string& head, const std::string& item, const std::string& tail, std::size_t& items)
{
    std::string text = head;
    text.reserve(kAnswerBytes + item.size() + tail.size());
    items = 0;
    while (text.size() + item.size() + tail.size() < kAnswerBytes) {
        text += item;
        text += ',';
        ++items;
    }
    text.back() = ' ';
    return text + tail;
}

} // namespace

int main()
{
    orvane::instagram::ServiceHosts::configure({"www.svc.test", "svc.test", "i.svc.test"});
    const int processor = framory::bench::allowedProcessors().front();
    std::size_t feedItems = 0, nodes = 0;
    const std::string feed = repeated(R"({"data":{"user":{"edge_owner_to_timeline_media":{"count":1,)"
                                      R"("page_info":{"has_next_page":false,"end_cursor":null},"edges":[)",
                                      R"({"node":{}})", "]}}},\"status\":\"ok\"}", feedItems);
    const std::string shared = repeated(R"({"entry_data":{"ProfilePage":[{"graphql":{"user":{"id":"314",)"
                                        R"("username":"harbour_views","media":{"count":1,"nodes":[)",
                                        "{}", "]}}}}]}}", nodes);
    const std::string page = "<html><script>window._sharedData = " + shared + ";</script></html>";

    const auto ourFeed = framory::bench::costInChild(
        [&] {
            std::vector<orvane::instagram::InstagramElementDescription> posts;
            orvane::instagram::PageInfoDescription paging;
            if (!orvane::instagram::parseMediaJson(feed, orvane::instagram::UserPosts, posts, paging) || !posts.empty())
                std::abort();
        },
        processor);
    const auto peerFeed = framory::bench::costInChild(
        [&] {
            const nlohmann::json tree = nlohmann::json::parse(feed);
            if (tree.at("data").at("user").at("edge_owner_to_timeline_media").at("edges").size() != feedItems)
                std::abort();
        },
        processor);
    const auto ourPage = framory::bench::costInChild(
        [&] {
            if (framory::bench::readUserPage(page).posts != 0)
                std::abort();
        },
        processor);
    const auto peerPage = framory::bench::costInChild(
        [&] {
            const nlohmann::json tree = nlohmann::json::parse(shared);
            if (tree.at("entry_data").at("ProfilePage").at(0).at("graphql").at("user").at("media").at("nodes").size() !=
                nodes)
                std::abort();
        },
        processor);

    std::printf("feed page of %zu empty items (%.1f MiB): ours %.2f s, +%.0f MiB; nlohmann::json::parse %.2f s, "
                "+%.0f MiB\n",
                feedItems, feed.size() / 1048576.0, ourFeed.seconds, ourFeed.peakMiB, peerFeed.seconds,
                peerFeed.peakMiB);
    std::printf("profile page of %zu empty nodes (%.1f MiB): ours %.2f s, +%.0f MiB; nlohmann::json::parse %.2f s, "
                "+%.0f MiB\n",
                nodes, page.size() / 1048576.0, ourPage.seconds, ourPage.peakMiB, peerPage.seconds, peerPage.peakMiB);
    const double ours = std::max(ourFeed.peakMiB, ourPage.peakMiB);
    const double peer = std::max(peerFeed.peakMiB, peerPage.peakMiB);
    std::printf("hostile_answers: ratio %.3f (ours %.0f MiB, peer %.0f MiB)\n", ours / peer, ours, peer);
}
