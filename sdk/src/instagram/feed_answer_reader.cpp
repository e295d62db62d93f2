// The tree forms of the feed answer reader: the collection walk with its
// table of kinds, the stories and highlights answers.
#include "ORVRegexImpl.h"
#include "instagram/collection_tree.h"
#include "instagram/tree_access.h"
#include "json/bounded_parse.h"
#include "orvane/ascii_case.h"
#include "orvane/instagram/feed_answers.h"
#include "orvane/json.h"

#include <array>

namespace orvane::instagram {

namespace {

using tree::member;

// Pairs an answer key with the collection kind it is filed under.
struct NamedCollection {
    const char* key;
    SearchPhotosType kind;
};

// Tested in this order; the keys match in any letter case.
constexpr std::array<NamedCollection, 9> kNamedCollections{{
    {"edge_hashtag_to_top_posts", TagTopPosts},
    {"edge_hashtag_to_media", TagPosts},
    {"edge_location_to_top_posts", LocationTopPosts},
    {"edge_location_to_media", LocationPosts},
    {"edge_web_feed_timeline", FeedTimeline},
    {"edge_owner_to_timeline_media", UserPosts},
    {"edge_saved_media", SavedPosts},
    {"edge_media_collections", MediaCollections},
    {"edge_user_to_photos_of_you", TaggedPosts},
}};

boost::optional<SearchPhotosType> collectionKind(const std::string& key)
{
    // The named keys are tried first, so edge_owner_to_timeline_media gives UserPosts even though
    // it also has the edge_...media form.
    for (const NamedCollection& named : kNamedCollections) {
        if (asciiIEquals(key, named.key))
            return named.kind;
    }
    // Any other key of that form falls back to OtherMedia. Every other key gives none.
    if (isKeyEdgeMedia(key))
        return OtherMedia;
    return boost::none;
}

// Records one collection unless its kind is there already. A "count" that
// is no number or boolean leaves the count absent: one odd optional member
// must not lose the page.
void addMedia(const nlohmann::json& collection, const SearchPhotosType& kind, PostCollections& collections)
{
    // The first collection of a kind that the walk meets wins, and later ones of that kind are
    // skipped.
    if (collections.count(kind) != 0)
        return;
    PageInfoDescription pageInfo;
    // Without page_info, the defaults of PageInfoDescription stand.
    if (const nlohmann::json* paging = member(collection, "page_info"))
        from_json(*paging, pageInfo);
    if (const nlohmann::json* count = member(collection, "count"))
        pageInfo.count = json::asInt32(*count);
    std::vector<InstagramElementDescription> posts;
    from_json(collection, posts);
    collections.emplace(kind, std::make_pair(std::move(posts), std::move(pageInfo)));
}

void collectMedia(const nlohmann::json& answer, PostCollections& collections)
{
    // The callback answers true for a key that names no collection and false once it has recorded
    // one; iterate_recursive decides from that answer what to visit next.
    json::iterate_recursive(answer, [&collections](const std::string& key, const nlohmann::json& value) {
        const auto kind = collectionKind(key);
        if (!kind)
            return true;
        addMedia(value, *kind, collections);
        return false;
    });
}

// null, [] and {} list no reel.
bool listsNoReel(const nlohmann::json& reels)
{
    // A scalar other than null is not in this set, so it reaches the reel loop.
    return reels.is_null() || (reels.is_structured() && reels.empty());
}

const nlohmann::json& reelsOf(const nlohmann::json& answer)
{
    // Each at throws when its member is missing, so an answer without data or reels_media fails
    // the call rather than reading as no stories.
    return answer.at("data").at("reels_media");
}

void readStoryItems(const std::string& text, std::vector<InstagramStoryElementDescription>& stories)
{
    const nlohmann::json answer = json::parseBounded(text);
    const nlohmann::json& reels = reelsOf(answer);
    if (listsNoReel(reels))
        return;
    std::vector<InstagramStoryElementDescription> read;
    // Iterating an object walks its member values, so a reels_media object is read like an array.
    for (const nlohmann::json& reel : reels) {
        const std::string reelId = json::tryGet(reel, "id", "");
        // A reel without items throws from at.
        for (const nlohmann::json& item : reel.at("items")) {
            InstagramStoryElementDescription story;
            from_json(item, story);
            story.reelId = reelId;
            read.push_back(std::move(story));
        }
    }
    // Stories are collected in a local list and moved out only after every reel has read, so a
    // throw leaves the caller's list as it was.
    stories = std::move(read);
}

} // namespace

bool isKeyEdgeMedia(const std::string& key)
{
    // The cheap test first: nearly every key of an answer fails it.
    if (key.size() < 10 || key.compare(0, 5, "edge_") != 0 || key.compare(key.size() - 5, 5, "media") != 0)
        return false;
    static const boost::regex pattern = regex_detail::compile<char>(std::string("edge_[^\"]*media"), ECMAScript);
    // regex_match must cover the whole key, so a key with a double quote between edge_ and media
    // fails.
    return boost::regex_match(key, pattern, regex_detail::ecmaMatch(match_default));
}

bool parseMediaJson(const std::string& text, PostCollections& collections)
{
    // The tree is cut while it is parsed to the keys that collectionKind knows. Failures arrive
    // only as exceptions, so the result is always true.
    collectMedia(parseCollectionTree(text, [](const std::string& key) { return collectionKind(key).has_value(); }),
                 collections);
    return true;
}

bool parseMediaJson(const std::string& text, const SearchPhotosType& kind,
                    std::vector<InstagramElementDescription>& posts, PageInfoDescription& pageInfo)
{
    PostCollections collections;
    parseMediaJson(text, collections);
    const auto found = collections.find(kind);
    // When no collection of the asked kind was found, false is returned and posts and pageInfo are
    // left untouched.
    if (found == collections.end())
        return false;
    posts = std::move(found->second.first);
    pageInfo = std::move(found->second.second);
    return true;
}

void parseStoriesJson(const std::string& text, std::vector<InstagramStoryElementDescription>& stories)
{
    readStoryItems(text, stories);
}

void parseHighlightsJson(const std::string& text, std::vector<InstagramStoryElementDescription>& stories)
{
    readStoryItems(text, stories);
}

void parseStoriesRecentViewTime(const std::string& text, boost::optional<long long>& viewTime)
{
    const nlohmann::json answer = json::parseBounded(text);
    const nlohmann::json& reels = reelsOf(answer);
    if (listsNoReel(reels))
        return;
    // The first array element, the member with the smallest key, or a
    // scalar itself.
    const nlohmann::json& reel = *reels.begin();
    const nlohmann::json* seen = member(reel, "seen");
    if (!seen)
        return;
    // A seen value that asInt64 cannot read leaves viewTime as it was.
    if (const auto time = json::asInt64(*seen))
        viewTime = *time;
}

void parseHighlightsInfoJson(const std::string& text, std::vector<HighlightInfoDescription>& highlights)
{
    const nlohmann::json answer = json::parseBounded(text);
    // Every step uses at, so a missing member throws and highlights is left unchanged.
    const nlohmann::json& edges = answer.at("data").at("user").at("edge_highlight_reels").at("edges");
    std::vector<HighlightInfoDescription> read;
    for (const nlohmann::json& edge : edges) {
        const nlohmann::json& node = edge.at("node");
        HighlightInfoDescription highlight{json::tryGet(node, "id", ""), json::tryGet(node, "title", "")};
        // A highlight without an id is dropped; a missing title gives an empty one.
        if (!highlight.id.empty())
            read.push_back(std::move(highlight));
    }
    highlights = std::move(read);
}

} // namespace orvane::instagram
