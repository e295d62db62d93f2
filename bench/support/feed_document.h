#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>

namespace framory::bench {

// A user-posts answer of the photo service of at least `bytes` bytes:
// {"data":{"user":{..., "edge_owner_to_timeline_media":{"count", "page_info",
// "edges":[{"node": post}, ...]}}}, "status":"ok"}. Each post has an owner,
// a location, two caption edges with escapes and non-ASCII text, thumbnail
// resources and counts; every tenth post is a carousel of three members.
std::string feedDocument(std::size_t bytes);

// Its user made into a source object, as a profile page carries it: the
// posts' nodes under "media" ("count", "page_info", "nodes").
std::string sourceObjectDocument(std::size_t bytes);

// Where the posts stand in it.
constexpr const char* kFeedEdgePath = "/data/user/edge_owner_to_timeline_media";

// Caption bytes of the posts of an edge object as the readers join them:
// the texts of each post's caption edges, one line feed between two.
std::size_t feedCaptionBytes(const nlohmann::json& edgeObject);

} // namespace framory::bench
