// Tree readers of a user and of a list of users. Several facts have an
// older and a newer key; the first present key of a chain is read, and
// when it has the wrong type the field stays absent (the later keys are not
// tried).
#include "instagram/tree_access.h"
#include "orvane/instagram/tree_readers.h"

#include <initializer_list>

namespace orvane::instagram {

namespace {

using tree::present;

// Returns the first key of `keys`, in the order given, that is present (held with a value other
// than null). For {"following", "followed_by_viewer"}, a null "following" falls through to
// "followed_by_viewer". Returns null when no key is present.
const nlohmann::json* firstPresent(const nlohmann::json& value, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (const nlohmann::json* found = present(value, key))
            return found;
    }
    return nullptr;
}

// Sets `field` only when the conversion accepts the value. Otherwise the field keeps what it had.
template <typename T, typename Convert>
void assign(boost::optional<T>& field, const nlohmann::json& value, Convert convert)
{
    if (auto converted = convert(value))
        field = *converted;
}

// A chain whose last link is a key of the "friendship_status" object.
void readBoolChain(const nlohmann::json& value, std::initializer_list<const char*> keys,
                   const nlohmann::json* friendship, const char* friendshipKey, boost::optional<bool>& field)
{
    // The friendship object is consulted only when no key of the chain is present at all. A
    // present key of the wrong type leaves the field absent, and the friendship key is not tried.
    if (const nlohmann::json* found = firstPresent(value, keys))
        assign(field, *found, json::asBool);
    else if (friendship)
        tree::readBool(*friendship, friendshipKey, field);
}

} // namespace

// Builds a fresh record and assigns it to `out` only at the end. A value that is not an object
// therefore throws from requireObject and leaves `out` untouched. Fields missing from the tree
// stay default instead of keeping the values `out` had.
void from_json(const nlohmann::json& value, UserDescription& out)
{
    tree::requireObject(value, "UserDescription");
    UserDescription user;
    tree::readText(value, "username", user.username);
    tree::readText(value, "full_name", user.fullName);
    tree::readText(value, "biography", user.biography);
    tree::readText(value, "external_url", user.externalUrl);
    tree::readText(value, "profile_pic_id", user.profilePicId);
    tree::readText(value, "profile_pic_url", user.profilePicUrl);
    tree::readText(value, "profile_pic_url_hd", user.profilePicUrlHd);
    tree::readText(value, "byline", user.byline);
    tree::readText(value, "social_context", user.socialContext);
    tree::readText(value, "search_social_context", user.searchSocialContext);

    tree::readBool(value, "follows_viewer", user.followsViewer);
    tree::readBool(value, "is_verified", user.isVerified);
    tree::readBool(value, "blocked_by_viewer", user.blockedByViewer);

    // When "edge_owner_to_timeline_media" is present, only its "count" is read, even if it has
    // none. "media_count" is read only when the edge is absent or null.
    if (const nlohmann::json* media = present(value, "edge_owner_to_timeline_media"))
        tree::readUInt64(*media, "count", user.mediaCount);
    else
        tree::readUInt64(value, "media_count", user.mediaCount);

    if (const nlohmann::json* follow = present(value, "edge_follow"))
        tree::readUInt64(*follow, "count", user.followingCount);
    else
        tree::readUInt64(value, "following_count", user.followingCount);

    const nlohmann::json* friendship = present(value, "friendship_status");
    readBoolChain(value, {"following", "followed_by_viewer"}, friendship, "following", user.followedByViewer);
    readBoolChain(value, {"is_private"}, friendship, "is_private", user.isPrivate);
    readBoolChain(value, {"requested_by_viewer", "outgoing_request"}, friendship, "outgoing_request",
                  user.requestedByViewer);

    // Here the flat key comes first and the edge object second, the reverse of the media and
    // following counts.
    if (const nlohmann::json* followers = present(value, "follower_count"))
        assign(user.followerCount, *followers, json::asUInt64);
    else if (const nlohmann::json* followedBy = present(value, "edge_followed_by"))
        tree::readUInt64(*followedBy, "count", user.followerCount);

    if (const nlohmann::json* mutual = present(value, "mutual_followers_count"))
        assign(user.mutualFollowersCount, *mutual, json::asInt32);
    else if (const nlohmann::json* mutualFollowers = present(value, "mutual_followers"))
        tree::readInt32(*mutualFollowers, "additional_count", user.mutualFollowersCount);

    // A numeric identifier gives no text.
    tree::readText(value, present(value, "id") ? "id" : "pk", user.id);

    out = std::move(user);
}

// A missing or null "edges" member empties `out`. A value that is not an object has no members, so
// it also empties `out`. Otherwise readEdgeNodes replaces `out` with the nodes it could read.
void from_json(const nlohmann::json& value, std::vector<UserDescription>& out)
{
    const nlohmann::json* edges = present(value, "edges");
    if (!edges) {
        out.clear();
        return;
    }
    tree::readEdgeNodes(*edges, out);
}

} // namespace orvane::instagram
