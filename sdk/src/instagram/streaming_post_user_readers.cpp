// The streaming post and user readers, which read each other's records: a
// post's owner with the user reader, a profile's first posts with the post
// reader. Values are picked by dotted path (orvane/jsmn/parser.h); paths
// compare in ASCII without regard to letter case.
#include "instagram/post_sets.h"
#include "instagram/streaming_conversions.h"
#include "orvane/instagram/feed_answers.h"
#include "orvane/instagram/post_user_parsers.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/jsmn/numeric_value.h"
#include "orvane/jsmn/parser.h"

#include <cstdint>
#include <initializer_list>

namespace orvane::instagram {

namespace {

using jsmn::JsonValue;

// A profile answer gives at most this many posts to the streaming user reader.
constexpr int kMaxProfilePosts = 12;

bool pathIs(const std::string& path, std::initializer_list<const char*> candidates)
{
    for (const char* candidate : candidates) {
        if (asciiIEquals(path, candidate))
            return true;
    }
    return false;
}

int intValue(const JsonValue& value)
{
    return jsmn::numericValue<int>(value.text, 0);
}

// Rows of the post table; true when the path was one of them.
bool readPostValue(const std::string& path, const JsonValue& value, InstagramElementDescription& post,
                   std::string& caption)
{
    const auto location = [&post]() -> SimpleLocation& {
        if (!post.location)
            post.location = SimpleLocation();
        return *post.location;
    };
    if (asciiIEndsWith(path, "root.__typename")) {
        readStreamText(value, post.typeName);
    } else if (pathIs(path, {"root.edge_media_to_caption.edges.node.text"})) {
        if (value.isNull())
            return true;
        if (!caption.empty())
            caption += '\n';
        caption += value.text;
    } else if (pathIs(path, {"root.code", "root.shortcode"})) {
        readStreamText(value, post.shortcode);
    } else if (pathIs(path, {"root.dimensions.width"})) {
        post.width = intValue(value);
    } else if (pathIs(path, {"root.dimensions.height"})) {
        post.height = intValue(value);
    } else if (pathIs(path, {"root.id"})) {
        readStreamText(value, post.id);
    } else if (pathIs(path, {"root.date", "root.created_time", "root.taken_at_timestamp"})) {
        post.takenAt = timeValue(value.text);
    } else if (pathIs(path, {"root.owner.username"})) {
        readStreamText(value, post.ownerUsername);
    } else if (pathIs(path, {"root.owner.id"})) {
        readStreamText(value, post.ownerId);
    } else if (pathIs(path, {"root.location.id"})) {
        readStreamText(value, location().id);
    } else if (pathIs(path, {"root.location.name"})) {
        readStreamText(value, location().name);
    } else if (pathIs(path, {"root.location.slug"})) {
        readStreamText(value, location().slug);
    } else if (pathIs(path, {"root.edge_media_preview_like.count", "root.edge_liked_by.count"})) {
        post.likeCount = intValue(value);
    } else if (pathIs(path, {"root.viewer_has_liked"})) {
        post.viewerHasLiked = equalsTrue(value.text);
    } else if (pathIs(path, {"root.edge_media_to_comment.count"})) {
        post.commentCount = intValue(value);
    } else if (pathIs(path, {"root.is_video"})) {
        post.isVideo = equalsTrue(value.text);
    } else if (pathIs(path, {"root.thumbnail_src"})) {
        readStreamText(value, post.thumbnailUrl);
    } else if (pathIs(path, {"root.display_src", "root.display_url"})) {
        readStreamText(value, post.displayUrl);
    } else if (pathIs(path, {"root.video_url"})) {
        readStreamText(value, post.videoUrl);
    } else if (pathIs(path, {"root.video_views", "root.video_view_count"})) {
        post.videoViewCount = intValue(value);
    } else if (pathIs(path, {"root.comments_disabled"})) {
        post.commentsDisabled = jsmn::boolValue(value.text);
    } else {
        return false;
    }
    return true;
}

// A text field of the user table takes "" for a null.
void readUserText(const boost::optional<std::string>& value, std::string& field)
{
    field = value.value_or(std::string());
}

void readUserValue(const std::string& path, const boost::optional<std::string>& value, UserDescription& user)
{
    using jsmn::boolValue;
    using jsmn::numericValue;
    if (pathIs(path, {"root.username"})) {
        readUserText(value, user.username);
    } else if (pathIs(path, {"root.profile_pic_url"})) {
        readUserText(value, user.profilePicUrl);
    } else if (pathIs(path, {"root.profile_pic_url_hd"})) {
        readUserText(value, user.profilePicUrlHd);
    } else if (pathIs(path, {"root.full_name"})) {
        readUserText(value, user.fullName);
    } else if (pathIs(path, {"root.id", "root.pk"})) {
        readUserText(value, user.id);
    } else if (pathIs(path, {"root.biography"})) {
        readUserText(value, user.biography);
    } else if (pathIs(path, {"root.external_url"})) {
        readUserText(value, user.externalUrl);
    } else if (pathIs(path, {"root.followed_by.count", "root.follower_count", "root.edge_followed_by.count"})) {
        user.followerCount = numericValue<std::uint64_t>(value);
    } else if (pathIs(path, {"root.follows.count", "root.edge_follow.count"})) {
        user.followingCount = numericValue<std::uint64_t>(value);
    } else if (pathIs(path, {"root.requested_by_viewer", "root.outgoing_request"})) {
        user.requestedByViewer = boolValue(value);
    } else if (pathIs(path, {"root.media.count", "root.edge_owner_to_timeline_media.count"})) {
        user.mediaCount = numericValue<std::uint64_t>(value);
    } else if (pathIs(path, {"root.follows_viewer"})) {
        user.followsViewer = boolValue(value);
    } else if (pathIs(path, {"root.followed_by_viewer", "root.following"})) {
        user.followedByViewer = boolValue(value);
    } else if (pathIs(path, {"root.is_private"})) {
        user.isPrivate = boolValue(value);
    } else if (pathIs(path, {"root.mutual_followers.additional_count"})) {
        // The low 32 bits of the 64-bit count.
        const auto count = numericValue<std::uint64_t>(value);
        user.mutualFollowersCount = count ? boost::make_optional(static_cast<std::int32_t>(
                                                static_cast<std::uint32_t>(*count)))
                                          : boost::none;
    } else if (pathIs(path, {"root.byline"})) {
        readUserText(value, user.byline);
    } else if (pathIs(path, {"root.search_social_context"})) {
        readUserText(value, user.searchSocialContext);
    } else if (pathIs(path, {"root.social_context"})) {
        readUserText(value, user.socialContext);
    } else if (pathIs(path, {"root.profile_pic_id"})) {
        readUserText(value, user.profilePicId);
    } else if (pathIs(path, {"root.is_verified"})) {
        user.isVerified = boolValue(value);
    }
}

} // namespace

bool parseElementJsonGraphql(const char* text, int length, InstagramElementDescription& out, bool keepExisting,
                             bool thumbnailFromDisplay)
{
    InstagramElementDescription post = keepExisting ? out : InstagramElementDescription();
    std::string caption;
    jsmn::ParseJsonResponse reader(
        [&post, &caption](const std::string& path, const JsonValue& value) {
            readPostValue(path, value, post, caption);
        },
        [&post, text](const std::string& path, int start, int end) {
            if (asciiIEndsWith(path, "edge_sidecar_to_children.edges.node")) {
                InstagramElementDescription child;
                parseElementJsonGraphql(text + start, end - start, child, false, false);
                post.children.push_back(std::move(child));
            } else if (asciiIEndsWith(path, "root.owner")) {
                UserDescription owner;
                if (parseUserJson(text + start, end - start, owner))
                    post.owner = std::move(owner);
            }
        });
    const bool parsed = reader.parse(text, length);

    if (!caption.empty())
        post.caption = std::move(caption);
    if (!post.shortcode.empty())
        post.permalink = ServiceHosts::current().permalink(post.shortcode);
    if (!post.videoUrl.empty() && post.displayUrl.empty())
        post.displayUrl = post.videoUrl;
    if (thumbnailFromDisplay && post.thumbnailUrl.empty())
        post.thumbnailUrl = post.displayUrl;
    if (!post.children.empty())
        markAsSet(post);
    out = std::move(post);
    return parsed;
}

bool parseElementJsonV1(const std::string& text, InstagramElementDescription& post)
{
    return parseElementJsonGraphql(text.data(), streamLength(text), post, false, false);
}

bool parseElementJson(const char* text, int length, InstagramElementDescription& post)
{
    return parseElementJsonGraphql(text, length, post, false, false);
}

bool parseElementJsonEx(const char* text, int length, InstagramElementDescription& post, bool keepExisting,
                        bool thumbnailFromDisplay)
{
    return parseElementJsonGraphql(text, length, post, keepExisting, thumbnailFromDisplay);
}

bool parseElementJsonExV1(const std::string& text, InstagramElementDescription& post, bool keepExisting,
                          bool thumbnailFromDisplay)
{
    return parseElementJsonGraphql(text.data(), streamLength(text), post, keepExisting,
                                   thumbnailFromDisplay);
}

bool parseUserJson(const char* text, int length, UserDescription& user,
                   std::vector<InstagramElementDescription>& posts)
{
    int postsRead = 0;
    jsmn::ParseJsonResponseEx reader(
        [&user](const std::string& path, const boost::optional<std::string>& value) {
            readUserValue(path, value, user);
        },
        [&posts, &postsRead, text](const std::string& path, int start, int end) {
            if (postsRead >= kMaxProfilePosts || !asciiIEndsWith(path, "media.edges.node"))
                return;
            InstagramElementDescription post;
            parseElementJson(text + start, end - start, post);
            posts.push_back(std::move(post));
            ++postsRead;
        });
    return reader.parse(text, length);
}

bool parseUserJson(const char* text, int length, UserDescription& user)
{
    std::vector<InstagramElementDescription> dropped;
    return parseUserJson(text, length, user, dropped);
}

bool parseUserJsonV1(const std::string& text, UserDescription& user)
{
    return parseUserJson(text.data(), streamLength(text), user);
}

bool parseUserJsonV1(const std::string& text, UserDescription& user, std::vector<InstagramElementDescription>& posts)
{
    return parseUserJson(text.data(), streamLength(text), user, posts);
}

bool parseUserJson(const std::string& text, UserDescription& user, std::vector<InstagramElementDescription>& posts)
{
    return parseUserJsonV2(text, user, posts);
}

bool parseUserJsonV2(const std::string& text, UserDescription& user, std::vector<InstagramElementDescription>& posts)
{
    parseUserJsonV2(text, user);
    PageInfoDescription dropped;
    parseMediaJson(text, UserPosts, posts, dropped);
    return true;
}

} // namespace orvane::instagram
