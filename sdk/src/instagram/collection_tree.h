#pragma once
// The tree of a feed answer cut down to its post collections while it is
// parsed: the members on the way to each collection and, in a collection,
// its "page_info", its "count" and those items of its "edges" whose "node"
// names a post (an id, display or video address), at most
// orvane::instagram::kMaxPostsPerPage of them. Everything else is parsed
// and dropped, and the tree stops growing at kMaxTreeValues values, so a
// hostile answer of millions of empty items costs what is kept, not a tree
// of the whole text. Keys, the later of two equal keys and the order of
// what is kept are as in the whole tree: a walk of the cut tree finds the
// collections a walk of the whole tree would.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <string>

namespace orvane::instagram {

constexpr std::size_t kMaxTreeValues = 500000;

// Throws the JSON library's parse error where nlohmann::json::parse would,
// and error 101 for nesting deeper than json::max_nesting_depth.
nlohmann::json parseCollectionTree(const std::string& text,
                                   const std::function<bool(const std::string&)>& isCollectionKey);

} // namespace orvane::instagram
