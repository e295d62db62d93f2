#pragma once
// The GraphQL requests of the content receivers (a source's stories, a
// user's list of highlight reels, the items of up to three reels, one page
// of tagged posts) and the turning of their answers into post records.
//
//     auto request = SubscriptionContentReceiverHelper::storiesRequest(info, settings);
//     // GET https://<web host>/graphql/query/?query_hash=...&variables=%7B%22reel_ids%22...
//
// The builders set no session header or cookie: the performer's session
// adds them. Nothing is sent and nothing is kept; any thread.

#include "orvane/http/http_records.h"
#include "orvane/instagram/descriptions.h"
#include "orvane/instagram2/source_records.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace orvane::instagram {
class InternalSettigns;
}

namespace orvane::instagram2::SubscriptionContentReceiverHelper {

using Settings = boost::shared_ptr<orvane::instagram::InternalSettigns>;
using Posts = std::vector<orvane::instagram::InstagramElementDescription>;
using StoryItems = std::vector<orvane::instagram::InstagramStoryElementDescription>;

orvane::http::HttpSimpleRequest storiesRequest(const SubscripriptionInfo& info, const Settings& settings);
orvane::http::HttpSimpleRequest allHighlightsInfoRequest(const SubscripriptionInfo& info, const Settings& settings);
orvane::http::HttpSimpleRequest nextHighlightsPackRequest(const SubscripriptionInfo& info, const Settings& settings,
                                                          const std::vector<std::string>& reelIds);
// "after" only when the cursor is not empty.
orvane::http::HttpSimpleRequest taggedPostsRequest(const SubscripriptionInfo& info, const Settings& settings,
                                                   const std::string& cursor);

// Appends the items as posts marked as stories (highlights); an item's
// title becomes the post's caption.
void fillStories(const StoryItems& items, Posts& posts);
void fillHighlights(const StoryItems& items, Posts& posts);
// Appends copies marked as tagged posts, carousel members too.
void fillTaggedPosts(const Posts& tagged, Posts& posts);

} // namespace orvane::instagram2::SubscriptionContentReceiverHelper
