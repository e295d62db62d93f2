// The streaming post and user readers, which read each other's records: a
// post's owner with the user reader, a profile's first posts with the post
// reader. Values are picked by dotted path (orvane/jsmn/parser.h); paths
// compare in ASCII without regard to letter case.
#include "instagram/post_sets.h"
#include "instagram/streaming_conversions.h"
#include "instagram/streaming_source.h"
#include "orvane/instagram/feed_answers.h"
#include "orvane/instagram/post_user_parsers.h"
#include "orvane/jsmn/numeric_value.h"
#include "orvane/jsmn/parser.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace orvane::instagram {

namespace {

using jsmn::JsonValue;
using namespace std::string_view_literals;

// A profile answer gives at most this many posts to the streaming user reader.
constexpr int kMaxProfilePosts = 12;

// True when the path equals any of the candidates, letter case aside; this lets one field take
// several spellings of its path.
bool pathIs(const std::string& path, std::initializer_list<std::string_view> candidates)
{
    for (const std::string_view candidate : candidates) {
        if (asciiIEquals(path, candidate))
            return true;
    }
    return false;
}

// A number read as int, with 0 passed to numericValue as the value for text it cannot read.
int intValue(const JsonValue& value)
{
    return jsmn::numericValue<int>(value.text, 0);
}

// Which field of a post a path sets; None leaves the value unread.
enum class PostRow {
    None,
    Caption,
    Shortcode,
    Width,
    Height,
    Id,
    TakenAt,
    OwnerUsername,
    OwnerId,
    LocationId,
    LocationName,
    LocationSlug,
    LikeCount,
    ViewerHasLiked,
    CommentCount,
    IsVideo,
    Thumbnail,
    Display,
    Video,
    VideoViews,
    CommentsDisabled,
};

struct PostPath {
    std::string_view path;
    PostRow row;
};

// The rows compared whole (letter case aside); no path stands twice.
constexpr PostPath kPostPaths[] = {
    {"root.edge_media_to_caption.edges.node.text"sv, PostRow::Caption},
    {"root.code"sv, PostRow::Shortcode},
    {"root.shortcode"sv, PostRow::Shortcode},
    {"root.dimensions.width"sv, PostRow::Width},
    {"root.dimensions.height"sv, PostRow::Height},
    {"root.id"sv, PostRow::Id},
    {"root.date"sv, PostRow::TakenAt},
    {"root.created_time"sv, PostRow::TakenAt},
    {"root.taken_at_timestamp"sv, PostRow::TakenAt},
    {"root.owner.username"sv, PostRow::OwnerUsername},
    {"root.owner.id"sv, PostRow::OwnerId},
    {"root.location.id"sv, PostRow::LocationId},
    {"root.location.name"sv, PostRow::LocationName},
    {"root.location.slug"sv, PostRow::LocationSlug},
    {"root.edge_media_preview_like.count"sv, PostRow::LikeCount},
    {"root.edge_liked_by.count"sv, PostRow::LikeCount},
    {"root.viewer_has_liked"sv, PostRow::ViewerHasLiked},
    {"root.edge_media_to_comment.count"sv, PostRow::CommentCount},
    {"root.is_video"sv, PostRow::IsVideo},
    {"root.thumbnail_src"sv, PostRow::Thumbnail},
    {"root.display_src"sv, PostRow::Display},
    {"root.display_url"sv, PostRow::Display},
    {"root.video_url"sv, PostRow::Video},
    {"root.video_views"sv, PostRow::VideoViews},
    {"root.video_view_count"sv, PostRow::VideoViews},
    {"root.comments_disabled"sv, PostRow::CommentsDisabled},
};

// Which path lengths the table holds: most values of a post (resources,
// sizes, members of the owner) are passed over on their length alone.
constexpr std::uint64_t postPathLengths()
{
    // Bit n is set when some table path is n characters long: "root.id", 7 characters, sets bit 7.
    std::uint64_t lengths = 0;
    for (const PostPath& entry : kPostPaths)
        lengths |= std::uint64_t(1) << entry.path.size();
    return lengths;
}

// sizeof counts the terminator, so this keeps the longest table path at 63 characters or fewer and
// every shift of the mask below 64.
static_assert(sizeof("root.edge_media_to_caption.edges.node.text") <= 64, "path lengths fit the mask");

PostRow postRow(const std::string& path)
{
    // Paths of 64 characters or more are refused before the shift, which would otherwise reach
    // past the width of the mask. A path whose length no entry has returns None without a single
    // comparison, and the rest are scanned in table order.
    if (path.size() >= 64 || ((postPathLengths() >> path.size()) & 1) == 0)
        return PostRow::None;
    for (const PostPath& entry : kPostPaths) {
        if (asciiIEquals(path, entry.path))
            return entry.row;
    }
    return PostRow::None;
}

// One value of a post: the row its path names sets its field; a later
// value of the same field overwrites an earlier one.
void readPostValue(const std::string& path, const JsonValue& value, InstagramElementDescription& post,
                   std::string& caption)
{
    // The location is created only when one of its members is read, so a post without location
    // members keeps none.
    const auto location = [&post]() -> SimpleLocation& {
        if (!post.location)
            post.location = SimpleLocation();
        return *post.location;
    };
    // __typename is matched by its ending, before the table and apart from it.
    if (asciiIEndsWith(path, "root.__typename"sv)) {
        readStreamText(value, post.typeName);
        return;
    }
    switch (postRow(path)) {
    case PostRow::None:
        break;
    case PostRow::Caption:
        // Caption pieces join with newlines in the order they are read, and nulls are skipped:
        // pieces "a" and "b" give "a\nb". readPostStream stores the joined text afterwards.
        if (value.isNull())
            break;
        if (!caption.empty())
            caption += '\n';
        caption += value.text;
        break;
    case PostRow::Shortcode:
        readStreamText(value, post.shortcode);
        break;
    case PostRow::Width:
        post.width = intValue(value);
        break;
    case PostRow::Height:
        post.height = intValue(value);
        break;
    case PostRow::Id:
        readStreamText(value, post.id);
        break;
    case PostRow::TakenAt:
        // Three paths set the time, and the last one read wins. A time that is not a whole decimal
        // sets none, even over an earlier good one.
        post.takenAt = timeValue(value.text);
        break;
    case PostRow::OwnerUsername:
        readStreamText(value, post.ownerUsername);
        break;
    case PostRow::OwnerId:
        readStreamText(value, post.ownerId);
        break;
    case PostRow::LocationId:
        readStreamText(value, location().id);
        break;
    case PostRow::LocationName:
        readStreamText(value, location().name);
        break;
    case PostRow::LocationSlug:
        readStreamText(value, location().slug);
        break;
    case PostRow::LikeCount:
        post.likeCount = intValue(value);
        break;
    case PostRow::ViewerHasLiked:
        // Any text other than "true", letter case aside, gives false.
        post.viewerHasLiked = equalsTrue(value.text);
        break;
    case PostRow::CommentCount:
        post.commentCount = intValue(value);
        break;
    case PostRow::IsVideo:
        post.isVideo = equalsTrue(value.text);
        break;
    case PostRow::Thumbnail:
        readStreamText(value, post.thumbnailUrl);
        break;
    case PostRow::Display:
        readStreamText(value, post.displayUrl);
        break;
    case PostRow::Video:
        readStreamText(value, post.videoUrl);
        break;
    case PostRow::VideoViews:
        post.videoViewCount = intValue(value);
        break;
    case PostRow::CommentsDisabled:
        // Unlike the two flags above, this one goes through jsmn::boolValue.
        post.commentsDisabled = jsmn::boolValue(value.text);
        break;
    }
}

// A text field of the user table takes "" for a null.
void readUserText(const boost::optional<std::string>& value, std::string& field)
{
    field = value.value_or(std::string());
}

// The first matching branch sets its field. A field named by several paths takes whichever of them
// comes last in the answer.
void readUserValue(const std::string& path, const boost::optional<std::string>& value, UserDescription& user)
{
    using jsmn::boolValue;
    using jsmn::numericValue;
    if (pathIs(path, {"root.username"sv})) {
        readUserText(value, user.username);
    } else if (pathIs(path, {"root.profile_pic_url"sv})) {
        readUserText(value, user.profilePicUrl);
    } else if (pathIs(path, {"root.profile_pic_url_hd"sv})) {
        readUserText(value, user.profilePicUrlHd);
    } else if (pathIs(path, {"root.full_name"sv})) {
        readUserText(value, user.fullName);
    } else if (pathIs(path, {"root.id"sv, "root.pk"sv})) {
        readUserText(value, user.id);
    } else if (pathIs(path, {"root.biography"sv})) {
        readUserText(value, user.biography);
    } else if (pathIs(path, {"root.external_url"sv})) {
        readUserText(value, user.externalUrl);
    } else if (pathIs(path, {"root.followed_by.count"sv, "root.follower_count"sv, "root.edge_followed_by.count"sv})) {
        user.followerCount = numericValue<std::uint64_t>(value);
    } else if (pathIs(path, {"root.follows.count"sv, "root.edge_follow.count"sv})) {
        user.followingCount = numericValue<std::uint64_t>(value);
    } else if (pathIs(path, {"root.requested_by_viewer"sv, "root.outgoing_request"sv})) {
        user.requestedByViewer = boolValue(value);
    } else if (pathIs(path, {"root.media.count"sv, "root.edge_owner_to_timeline_media.count"sv})) {
        user.mediaCount = numericValue<std::uint64_t>(value);
    } else if (pathIs(path, {"root.follows_viewer"sv})) {
        user.followsViewer = boolValue(value);
    } else if (pathIs(path, {"root.followed_by_viewer"sv, "root.following"sv})) {
        user.followedByViewer = boolValue(value);
    } else if (pathIs(path, {"root.is_private"sv})) {
        user.isPrivate = boolValue(value);
    } else if (pathIs(path, {"root.mutual_followers.additional_count"sv})) {
        // The low 32 bits of the 64-bit count.
        const auto count = numericValue<std::uint64_t>(value);
        // A count of 4294967301, which is 2^32 plus 5, gives 5; a count that does not read stays
        // none.
        user.mutualFollowersCount = count ? boost::make_optional(static_cast<std::int32_t>(
                                                static_cast<std::uint32_t>(*count)))
                                          : boost::none;
    } else if (pathIs(path, {"root.byline"sv})) {
        readUserText(value, user.byline);
    } else if (pathIs(path, {"root.search_social_context"sv})) {
        readUserText(value, user.searchSocialContext);
    } else if (pathIs(path, {"root.social_context"sv})) {
        readUserText(value, user.socialContext);
    } else if (pathIs(path, {"root.profile_pic_id"sv})) {
        readUserText(value, user.profilePicId);
    } else if (pathIs(path, {"root.is_verified"sv})) {
        user.isVerified = boolValue(value);
    }
}

} // namespace

// With keepExisting the record starts as a copy of out, so fields the text lacks keep their
// values; otherwise it starts empty. Values go through readPostValue. Objects ending in
// edge_sidecar_to_children.edges.node become children, each read into an empty record, and
// root.owner is read by the user reader.
bool readPostStream(const StreamSource& source, InstagramElementDescription& out, bool keepExisting,
                    bool thumbnailFromDisplay)
{
    InstagramElementDescription post = keepExisting ? out : InstagramElementDescription();
    std::string caption;
    // The reader's offsets count from the source's text, so a nested object is found at text +
    // start.
    const char* text = source.text();
    jsmn::ParseJsonResponse reader(
        [&post, &caption](const std::string& path, const JsonValue& value) {
            readPostValue(path, value, post, caption);
        },
        [&post, &reader, text](const std::string& path, int start, int end) {
            const StreamSource object(reader, text + start, end - start);
            if (asciiIEndsWith(path, "edge_sidecar_to_children.edges.node"sv)) {
                InstagramElementDescription child;
                readPostStream(object, child, false, false);
                // A child is appended whether or not its parse succeeded.
                post.children.push_back(std::move(child));
            } else if (asciiIEndsWith(path, "root.owner"sv)) {
                UserDescription owner;
                std::vector<InstagramElementDescription> dropped;
                // The owner is kept only when its parse succeeds, and its own posts are discarded.
                if (readUserStream(object, owner, dropped))
                    post.owner = std::move(owner);
            }
        });
    const bool parsed = source.run(reader);

    // An empty caption leaves post.caption as it was, so with keepExisting an earlier caption
    // survives an answer that has none.
    if (!caption.empty())
        post.caption = std::move(caption);
    // completePost runs and out is written even when the parse failed, so out holds what was read;
    // the returned flag tells the caller.
    completePost(post, thumbnailFromDisplay);
    out = std::move(post);
    return parsed;
}

// Every element wrapper below ends here. The plain and V1 forms always start from an empty record
// and pass thumbnailFromDisplay as false.
bool parseElementJsonGraphql(const char* text, int length, InstagramElementDescription& post, bool keepExisting,
                             bool thumbnailFromDisplay)
{
    return readPostStream(StreamSource(text, length), post, keepExisting, thumbnailFromDisplay);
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

// Writes into user itself, so fields the text lacks keep their old values. Up to kMaxProfilePosts
// nodes ending in media.edges.node are read as posts and appended, and the count is per call.
// Unlike parseMediaJson, no check for empty nodes or isPost drops any of them.
bool readUserStream(const StreamSource& source, UserDescription& user, std::vector<InstagramElementDescription>& posts)
{
    int postsRead = 0;
    const char* text = source.text();
    jsmn::ParseJsonResponseEx reader(
        [&user](const std::string& path, const boost::optional<std::string>& value) {
            readUserValue(path, value, user);
        },
        [&posts, &postsRead, &reader, text](const std::string& path, int start, int end) {
            if (postsRead >= kMaxProfilePosts || !asciiIEndsWith(path, "media.edges.node"sv))
                return;
            InstagramElementDescription post;
            readPostStream(StreamSource(reader, text + start, end - start), post, false, false);
            posts.push_back(std::move(post));
            ++postsRead;
        });
    return source.run(reader);
}

bool parseUserJson(const char* text, int length, UserDescription& user,
                   std::vector<InstagramElementDescription>& posts)
{
    return readUserStream(StreamSource(text, length), user, posts);
}

// The profile's posts are read and then discarded.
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

// This overload reads through parseUserJsonV2, not through the streaming reader.
bool parseUserJson(const std::string& text, UserDescription& user, std::vector<InstagramElementDescription>& posts)
{
    return parseUserJsonV2(text, user, posts);
}

// The user and the posts come from two separate reads of the same text, and neither result is
// checked; the call returns true whatever they report.
bool parseUserJsonV2(const std::string& text, UserDescription& user, std::vector<InstagramElementDescription>& posts)
{
    parseUserJsonV2(text, user);
    PageInfoDescription dropped;
    parseMediaJson(text, UserPosts, posts, dropped);
    return true;
}

} // namespace orvane::instagram
