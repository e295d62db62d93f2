#include "orvane/instagram2/parse_process_texts.h"

#include "orvane/encoding.h"
#include "orvane/instagram2/subscription.h"

#include <boost/filesystem/path.hpp>

#include <ctime>

namespace orvane::instagram2 {

std::wstring createFileName(const orvane::instagram::InstagramElementDescription& post)
{
    std::string name;
    if (post.takenAt) {
        const std::time_t time = static_cast<std::time_t>(*post.takenAt);
        std::tm local{};
        char text[64] = {};
        if (localtime_r(&time, &local) && std::strftime(text, sizeof text, "%Y-%m-%d %H.%M.%S ", &local) > 0)
            name = text;
    }
    name += post.id;
    return utf8_to_wstring(name);
}

bool isSafePostId(const std::string& id)
{
    if (id.empty() || id.size() > kMaxPostIdBytes || id.front() == '.')
        return false;
    for (const char c : id) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '-' || c == '.';
        if (!allowed)
            return false;
    }
    return true;
}

bool liesInside(const std::wstring& folder, const std::wstring& path)
{
    const boost::filesystem::path root = boost::filesystem::path(folder).lexically_normal();
    const boost::filesystem::path relative = boost::filesystem::path(path).lexically_normal().lexically_relative(root);
    if (relative.empty() || relative == ".")
        return false;
    for (const auto& part : relative) {
        if (part == "..")
            return false;
    }
    return true;
}

std::string subscriptionIdentifier(const SubscripriptionInfo& info)
{
    switch (info.type) {
    case Subscription::User:
        return info.name;
    case Subscription::Tag:
        return "#" + info.name;
    case Subscription::Location:
        return "loc:" + info.name;
    case Subscription::Saved:
        return "saved:" + info.name;
    default:
        return std::string();
    }
}

std::string formatFilter(const SubscriptionFilter& filter)
{
    std::string parts;
    const auto add = [&parts](const std::string& part) {
        if (!parts.empty())
            parts += "; ";
        parts += part;
    };
    if (filter.fromDateTime >= 0)
        add("from date: " + std::to_string(filter.fromDateTime));
    if (filter.toDateTime >= 0)
        add("to date: " + std::to_string(filter.toDateTime));
    if (filter.downloadPhotos)
        add("photos");
    if (filter.downloadVideos)
        add("videos");
    if (filter.downloadStories)
        add("stories");
    if (filter.downloadHighlights)
        add("highlights");
    if (filter.downloadTaggedPosts)
        add("tagged");
    return parts.empty() ? std::string() : "filter: [" + parts + "]";
}

} // namespace orvane::instagram2
