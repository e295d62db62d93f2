/*
 * Stateless text and path helpers for a parse. They build a file name from a post's time and id,
 * accept only post ids made of ASCII letters, digits, '_', '-', '.' or well-formed UTF-8 from
 * U+00A0, test that a path lies strictly below a folder, and render a subscription's identifier
 * and filter for logs.
 */
#include "orvane/instagram2/parse_process_texts.h"

#include "orvane/encoding.h"
#include "orvane/instagram2/subscription.h"

#include "files/path_text.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <ctime>

namespace orvane::instagram2 {

// With takenAt set, the name starts with the local time as year-month-day hour.minute.second and a
// space, then the id. An unset or unconvertible time leaves the id alone.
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

namespace {

// The length of the well-formed UTF-8 sequence of a character from U+00A0
// on that starts at `at`; 0 for anything else (overlong forms, surrogates,
// C1 controls, cut sequences).
std::size_t utf8SequenceLength(const std::string& text, std::size_t at)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    std::uint32_t point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u)
            return 0;
        point = (point << 6) | (byte(at + i) & 0x3Fu);
    }
    // Overlong forms fail against the least code point each length may carry: E0 80 80 decodes to
    // 0, below 0x800. The 0xA0 floor drops C2 80 to C2 9F, and F4 90 80 80 decodes to 0x110000,
    // past the last code point.
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point < 0xA0 || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

bool isSafePostId(const std::string& id)
{
    // The limit counts bytes, not characters. Rejecting a leading dot also rules out the names .
    // and ..
    if (id.empty() || id.size() > kMaxPostIdBytes || id.front() == '.')
        return false;
    for (std::size_t at = 0; at < id.size();) {
        const auto c = static_cast<unsigned char>(id[at]);
        if (c < 0x80) {
            const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                 c == '_' || c == '-' || c == '.';
            if (!allowed)
                return false;
            ++at;
            continue;
        }
        // Other scripts' letters (a hashtag's name becomes part of its posts'
        // ids): well-formed UTF-8 beyond the control range, which holds no
        // separator of a path.
        const std::size_t length = utf8SequenceLength(id, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

bool liesInside(const std::wstring& folder, const std::wstring& path)
{
    const boost::filesystem::path root = files::toPath(folder).lexically_normal();
    const boost::filesystem::path relative = files::toPath(path).lexically_normal().lexically_relative(root);
    // Normalization is only lexical, so links are not followed. The folder itself gives '.', and a
    // path on another root gives an empty result; both count as outside. With folder /a/b, the
    // path /a/b/c/../d gives d, while /a/bc gives ../bc.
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
    // The prefixes are the ones ParseQueryAsync::resolveTyped strips. Any other type gives an
    // empty string.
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
    // A negative date counts as unset. fromDateTime 100 with photos and videos gives filter: [from
    // date: 100; photos; videos], and nothing set gives an empty string.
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
