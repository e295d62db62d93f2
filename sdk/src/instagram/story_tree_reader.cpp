// Tree reader of a story or highlight item: its largest picture and its
// largest video among the item's resources.
#include "instagram/tree_access.h"
#include "orvane/instagram/tree_readers.h"

#include <algorithm>

namespace orvane::instagram {

namespace {

using tree::member;
using tree::present;

// One candidate resource of a story item.
struct MediaStoryElement {
    std::string url;
    int width = 0;
    int height = 0;

    int longerSide() const { return std::max(width, height); }
};

// A side from its key, else from its "config_" key; 0 when neither reads.
int side(const nlohmann::json& value, const char* key, const char* configKey)
{
    const nlohmann::json* found = member(value, key);
    const int size = found ? json::asInt32(*found).value_or(0) : 0;
    if (size != 0)
        return size;
    const nlohmann::json* config = member(value, configKey);
    return config ? json::asInt32(*config).value_or(0) : 0;
}

MediaStoryElement readResource(const nlohmann::json& value)
{
    tree::requireObject(value, "MediaStoryElement");
    MediaStoryElement resource;
    tree::readText(value, "url", resource.url);
    if (resource.url.empty())
        tree::readText(value, "src", resource.url);
    resource.width = side(value, "width", "config_width");
    resource.height = side(value, "height", "config_height");
    return resource;
}

// The resources of a list by their longer side, ascending; of equal sides
// the one later in the answer stays later, so the last is the best.
std::vector<MediaStoryElement> readResources(const nlohmann::json& value, const char* key)
{
    std::vector<MediaStoryElement> resources;
    const nlohmann::json* list = present(value, key);
    if (!list)
        return resources;
    // A list that is a single scalar reads as one resource and is refused.
    for (const auto& item : *list)
        resources.push_back(readResource(item));
    std::stable_sort(resources.begin(), resources.end(),
                     [](const auto& a, const auto& b) { return a.longerSide() < b.longerSide(); });
    return resources;
}

} // namespace

void from_json(const nlohmann::json& value, InstagramStoryElementDescription& out)
{
    tree::requireObject(value, "InstagramStoryElementDescription");
    InstagramStoryElementDescription story;
    tree::readText(value, "id", story.id);
    tree::readInt64(value, "taken_at_timestamp", story.takenAt);
    tree::readInt64(value, "expiring_at_timestamp", story.expiringAt);
    if (const nlohmann::json* owner = present(value, "owner")) {
        tree::readText(*owner, "username", story.ownerUsername);
        tree::readText(*owner, "id", story.ownerId);
    }

    const auto pictures = readResources(value, "display_resources");
    const auto videos = readResources(value, "video_resources");
    if (!pictures.empty()) {
        story.isVideo = false;
        story.mediaUrl = pictures.back().url;
        story.displayUrl = story.mediaUrl;
    }
    if (story.displayUrl.empty() && present(value, "display_url"))
        tree::readText(value, "display_url", story.displayUrl);
    tree::readText(value, "__typename", story.typeName);
    if (!videos.empty()) {
        story.isVideo = true;
        story.videoUrl = videos.back().url;
        story.mediaUrl = story.videoUrl;
        tree::readDouble(value, "video_duration", story.videoDuration);
    }
    out = std::move(story);
}

} // namespace orvane::instagram
