#pragma once
// Reading the post collections of a feed answer (a GraphQL list query, or a
// profile, hashtag or location page), the story items of a reels answer and
// a user's list of highlight reels.
//
// A collection is recognised by its key: the named keys below in any letter
// case, and any other key of the form edge_<...>media (letter case kept) as
// OtherMedia. The tree forms keep, for each kind, the first collection met
// in a depth-first walk (object members in ascending key order) and never
// look inside a collection for another one.
//
//     std::vector<InstagramElementDescription> posts;
//     PageInfoDescription paging;
//     if (parseMediaJson(answer, TagPosts, posts, paging)) ...   // "edge_hashtag_to_media"
//
// The streaming form (over text and length) reads the nodes and paging state
// of every collection whose key ends in "media", appending in text order.

#include "orvane/instagram/descriptions.h"

#include <boost/optional.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvane::instagram {

// At most one collection per kind: its posts in answer order and its paging
// state ("page_info" and "count").
using PostCollections =
    std::map<SearchPhotosType, std::pair<std::vector<InstagramElementDescription>, PageInfoDescription>>;

// Tree forms. Throw the JSON library's parse error for a text that is not
// one well-formed JSON value, leaving the outputs unchanged.
//
// Adds every collection of the answer whose kind `collections` lacks;
// returns true.
bool parseMediaJson(const std::string& json, PostCollections& collections);
// True when the answer holds a collection of the kind: its posts and paging
// state then replace `posts` and `pageInfo`; false leaves both unchanged.
bool parseMediaJson(const std::string& json, const SearchPhotosType& kind,
                    std::vector<InstagramElementDescription>& posts, PageInfoDescription& pageInfo);

// Streaming forms: append the nodes of every collection whose key ends in
// "media" and read each one's "page_info" into `pageInfo`. False, with both
// outputs unchanged, for a text that is cut off, no JSON or empty.
bool parseMediaJson(const char* json, int length, std::vector<InstagramElementDescription>& posts,
                    PageInfoDescription& pageInfo);
bool parseMediaJsonV1(const std::string& json, std::vector<InstagramElementDescription>& posts,
                      PageInfoDescription& pageInfo);

// The whole key is "edge_", any characters but '"', then "media"; letter
// case counts.
bool isKeyEdgeMedia(const std::string& key);

// The story items of every reel of data.reels_media, each with its reel's
// id; an answer that lists no reel (null, [] or {}) leaves `stories` as it
// was. Throws the JSON library's errors for a text that is no JSON, a
// missing "data", "reels_media" or "items", or an item that is no object;
// `stories` is then unchanged.
void parseStoriesJson(const std::string& json, std::vector<InstagramStoryElementDescription>& stories);
// The same for highlight reels, whose answer has the same form.
void parseHighlightsJson(const std::string& json, std::vector<InstagramStoryElementDescription>& stories);

// The "seen" time of the first reel, when it has one that is a number (not
// a boolean); otherwise `viewTime` keeps its value. Throws as above for a
// text that is no JSON or lacks "data" or "reels_media".
void parseStoriesRecentViewTime(const std::string& json, boost::optional<long long>& viewTime);

// The highlight reels of data.user.edge_highlight_reels.edges: each node's
// "id" and "title"; a node without a text "id" is left out. Throws as above
// when a step of that path is missing; `highlights` is then unchanged.
void parseHighlightsInfoJson(const std::string& json, std::vector<HighlightInfoDescription>& highlights);

} // namespace orvane::instagram
