// Tree readers of a post (with its carousel members, owner, location and
// comments), a list of posts, a comment, a list of comments and a post's
// location reference.
#include "instagram/post_sets.h"
#include "instagram/tree_access.h"
#include "orvane/instagram/tree_readers.h"

namespace orvane::instagram {

namespace {

using tree::member;
using tree::present;

// The comment count and the comments of one comment edge object; an empty
// list keeps the comments read before.
void readCommentEdge(const nlohmann::json& edge, InstagramElementDescription& post)
{
    tree::readInt32(edge, "count", post.commentCount);
    std::vector<CommentDescription> comments;
    // The list overload below clears the local vector when "edges" is missing, so a missing list
    // reaches the check below as empty.
    from_json(edge, comments);
    // Only a non-empty list replaces the comments, so a later comment edge without items keeps
    // those read from an earlier edge.
    if (!comments.empty())
        post.comments = std::move(comments);
}

// The caption parts of "edge_media_to_caption", joined by "\n"; an item
// without a node still adds its line break.
void readCaption(const nlohmann::json& value, std::string& caption)
{
    const nlohmann::json* captionEdge = present(value, "edge_media_to_caption");
    const nlohmann::json* edges = captionEdge ? present(*captionEdge, "edges") : nullptr;
    if (!edges)
        return;
    std::string joined;
    tree::forEachItem(*edges, [&joined](const nlohmann::json& item) {
        // The separator goes in only once text has been gathered, so items "a", an item with no
        // node, then "b" give "a\n\nb", while a leading empty item adds nothing.
        if (!joined.empty())
            joined += '\n';
        const nlohmann::json* node = present(item, "node");
        const nlohmann::json* text = node ? member(*node, "text") : nullptr;
        if (text && text->is_string())
            joined += text->get_ref<const std::string&>();
    });
    // When no item has text the caption keeps its earlier value, which matters when keepExisting
    // started from the old post.
    if (!joined.empty())
        caption = std::move(joined);
}

} // namespace

void from_json(const nlohmann::json& value, InstagramElementDescription& out, bool keepExisting,
               bool thumbnailFromDisplay)
{
    tree::requireObject(value, "InstagramElementDescription");
    // keepExisting starts from a copy of out, so keys absent from value keep their old fields. The
    // work is done on a copy and assigned only at the end, so a throw from a nested reader leaves
    // out unchanged.
    InstagramElementDescription post = keepExisting ? out : InstagramElementDescription();

    tree::readText(value, "__typename", post.typeName);
    // The key replaces the members whatever its value; without it they stay.
    if (const nlohmann::json* children = member(value, "edge_sidecar_to_children")) {
        std::vector<InstagramElementDescription> members;
        from_json(*children, members);
        post.children = std::move(members);
    }
    tree::readText(value, "id", post.id);
    tree::readText(value, "display_url", post.displayUrl);
    tree::readText(value, "thumbnail_src", post.thumbnailUrl);
    tree::readText(value, "video_url", post.videoUrl);

    tree::readBool(value, "is_video", post.isVideo);
    tree::readInt32(value, "video_view_count", post.videoViewCount);
    tree::readBool(value, "comments_disabled", post.commentsDisabled);
    tree::readInt64(value, "taken_at_timestamp", post.takenAt);
    tree::readBool(value, "viewer_has_liked", post.viewerHasLiked);

    // Only an object replaces the location; any other value keeps the earlier one.
    if (const nlohmann::json* location = member(value, "location"); location && location->is_object()) {
        SimpleLocation place;
        from_json(*location, place);
        post.location = std::move(place);
    }

    // "edge_media_preview_like" is preferred; "edge_liked_by" is read only when the preview is
    // absent.
    if (const nlohmann::json* preview = present(value, "edge_media_preview_like"))
        tree::readInt32(*preview, "count", post.likeCount);
    else if (const nlohmann::json* likedBy = present(value, "edge_liked_by"))
        tree::readInt32(*likedBy, "count", post.likeCount);

    // "code" wins over "shortcode" when both are present.
    if (present(value, "code"))
        tree::readText(value, "code", post.shortcode);
    else
        tree::readText(value, "shortcode", post.shortcode);

    // The full comment edge is read first; a parent-comment edge or, failing that, a preview edge
    // is read after it and so overrides the count, and also the comments when it has any.
    if (const nlohmann::json* comments = present(value, "edge_media_to_comment"))
        readCommentEdge(*comments, post);
    if (const nlohmann::json* parents = present(value, "edge_media_to_parent_comment"))
        readCommentEdge(*parents, post);
    else if (const nlohmann::json* preview = present(value, "edge_media_preview_comment"))
        readCommentEdge(*preview, post);

    // The owner's id and username are read straight from the owner value; a full UserDescription
    // is read only when that value is an object.
    if (const nlohmann::json* owner = present(value, "owner")) {
        tree::readText(*owner, "id", post.ownerId);
        tree::readText(*owner, "username", post.ownerUsername);
        if (owner->is_object()) {
            UserDescription user;
            from_json(*owner, user);
            post.owner = std::move(user);
        }
    }

    if (const nlohmann::json* dimensions = present(value, "dimensions")) {
        tree::readInt32(*dimensions, "width", post.width);
        tree::readInt32(*dimensions, "height", post.height);
    }

    readCaption(value, post.caption);

    // Runs after every field is read, so the permalink uses the final shortcode and the set marks
    // reach the members read above.
    completePost(post, thumbnailFromDisplay);

    out = std::move(post);
}

void from_json(const nlohmann::json& value, InstagramElementDescription& post)
{
    // A plain read starts from an empty post and never copies the display address into an empty
    // thumbnail.
    from_json(value, post, false, false);
}

void from_json(const nlohmann::json& value, std::vector<InstagramElementDescription>& posts)
{
    // "edges": null counts as a key that holds no items.
    const nlohmann::json* edges = member(value, "edges");
    if (!edges) {
        posts.clear();
        return;
    }
    // Unlike the comment list reader, which uses present, a null "edges" reaches readEdgeNodes
    // instead of clearing the list.
    tree::readEdgeNodes(*edges, posts);
}

void from_json(const nlohmann::json& value, CommentDescription& out)
{
    tree::requireObject(value, "CommentDescription");
    CommentDescription comment;
    if (const nlohmann::json* replies = present(value, "edge_threaded_comments"))
        comment.replies = json::Tree(*replies);
    tree::readText(value, "id", comment.id);
    tree::readText(value, "text", comment.text);
    // "created_time" is preferred; "created_at" is read only without it.
    if (present(value, "created_time"))
        tree::readInt64(value, "created_time", comment.createdAt);
    else
        tree::readInt64(value, "created_at", comment.createdAt);

    // The author is taken from the first present of "from", "user" and "owner"; without any, the
    // author fields stay empty.
    const nlohmann::json* author = present(value, "from");
    if (!author)
        author = present(value, "user");
    if (!author)
        author = present(value, "owner");
    if (author) {
        tree::readText(*author, "id", comment.authorId);
        tree::readText(*author, "username", comment.authorUsername);
        // "profile_pic_url" is preferred, else "profile_picture" is read.
        tree::readText(*author, present(*author, "profile_pic_url") ? "profile_pic_url" : "profile_picture",
                       comment.authorProfilePicUrl);
    }
    out = std::move(comment);
}

void from_json(const nlohmann::json& value, std::vector<CommentDescription>& comments)
{
    const nlohmann::json* edges = present(value, "edges");
    if (!edges) {
        comments.clear();
        return;
    }
    tree::readEdgeNodes(*edges, comments);
}

void from_json(const nlohmann::json& value, SimpleLocation& out)
{
    tree::requireObject(value, "SimpleLocation");
    SimpleLocation location;
    tree::readText(value, "id", location.id);
    tree::readText(value, "name", location.name);
    tree::readText(value, "slug", location.slug);
    out = std::move(location);
}

} // namespace orvane::instagram
