#pragma once
// The records in which the photo-service client holds what the service
// answers: InstagramElementDescription (a post or carousel member),
// UserDescription, SimpleLocation, CommentDescription, PlaceDescription,
// TagDescription, PageInfoDescription, StatusDescription,
// InstagramStoryElementDescription, HighlightInfoDescription,
// ProfileInfoDescription, ActivityFeedDescription, ActivityElementDescription,
// and the kinds SearchPhotosType and SearchUsersType.
//
// Plain values: a copy owns copies of every nested record, list and tree.
// Optional facts are absent until a reader finds a usable value; absent and
// present-but-false differ. Texts are UTF-8 as the service sent them; times
// are Unix seconds.

#include "orvane/json_tree.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::instagram {

struct UserDescription {
    std::string username;
    std::string id;
    std::string fullName;
    std::string profilePicUrl;
    std::string profilePicId;
    std::string profilePicUrlHd;
    std::string biography;
    boost::optional<std::uint64_t> mediaCount;
    std::string externalUrl;
    boost::optional<std::uint64_t> followerCount;
    boost::optional<std::uint64_t> followingCount;
    boost::optional<bool> followedByViewer;
    boost::optional<bool> requestedByViewer;
    boost::optional<bool> followsViewer;
    boost::optional<bool> isPrivate;
    boost::optional<bool> isVerified;
    boost::optional<bool> blockedByViewer;
    boost::optional<std::int32_t> mutualFollowersCount;
    std::string byline;
    std::string socialContext;
    std::string searchSocialContext;
    // Rank in a top-search answer.
    boost::optional<std::uint64_t> position;
};

// Where a post was made.
struct SimpleLocation {
    std::string id;
    std::string name;
    std::string slug;
};

struct CommentDescription {
    std::string id;
    boost::optional<std::int64_t> createdAt;
    std::string text;
    std::string authorUsername;
    std::string authorId;
    std::string authorProfilePicUrl;
    // The answer's "edge_threaded_comments" object, unread; null when none.
    json::Tree replies;
};

// One post or media item: a photo, a video, a carousel post ("GraphSidecar")
// or one of its members; also a story or highlight item made into a post.
struct InstagramElementDescription {
    std::string shortcode;
    std::string id;
    boost::optional<std::int32_t> width;
    boost::optional<std::int32_t> height;
    // Several caption parts are joined with "\n".
    std::string caption;
    boost::optional<bool> isVideo;
    boost::optional<std::int64_t> takenAt;
    std::string ownerUsername;
    std::string ownerId;
    boost::optional<SimpleLocation> location;
    std::string thumbnailUrl;
    // Never empty while videoUrl is not: a video without a picture shows
    // its own address.
    std::string displayUrl;
    std::string videoUrl;
    // https://<web host>/p/<shortcode>/
    std::string permalink;
    // The members of a carousel post, in the service's order.
    std::vector<InstagramElementDescription> children;
    std::string typeName;
    // Set by the fetch jobs, never by the readers.
    boost::optional<bool> isStory;
    boost::optional<bool> isHighlight;
    boost::optional<bool> isTaggedPost;
    // A carousel post or a member of one.
    boost::optional<bool> inSet;
    boost::optional<bool> isProfilePic;
    boost::optional<std::int32_t> likeCount;
    boost::optional<bool> viewerHasLiked;
    boost::optional<std::int32_t> commentCount;
    boost::optional<std::int32_t> videoViewCount;
    boost::optional<bool> commentsDisabled;
    boost::optional<UserDescription> owner;
    // Often only a preview of the comments.
    boost::optional<std::vector<CommentDescription>> comments;
};

// A place of the top search.
struct PlaceDescription {
    std::string title;
    std::string subtitle;
    std::string name;
    // Decimal text; empty when the answer gave no number.
    std::string facebookPlacesId;
    std::string address;
    // The same kind of identifier as SimpleLocation::id.
    std::string id;
    std::string city;
    boost::optional<double> lat;
    boost::optional<double> lng;
    boost::optional<std::uint64_t> position;
};

// A hashtag of the top search or of a hashtag page.
struct TagDescription {
    // Without "#".
    std::string name;
    // Decimal text; empty when the answer gave no number.
    std::string id;
    std::string subtitle;
    boost::optional<std::int64_t> mediaCount;
    boost::optional<std::uint64_t> position;
};

// The paging state of one page of a list answer.
struct PageInfoDescription {
    boost::optional<bool> hasPreviousPage;
    boost::optional<bool> hasNextPage;
    boost::optional<std::string> startCursor;
    // The next page is asked for "after" it.
    boost::optional<std::string> endCursor;
    // Items in the whole collection, when the answer gave it.
    boost::optional<std::int32_t> count;
    // The list answer's status flag and message, written by the user-list
    // reader; the paging readers leave both absent.
    boost::optional<bool> isOk;
    boost::optional<std::string> message;
};

// The status part of a JSON answer.
struct StatusDescription {
    // The status text equals "ok" ignoring case; absent without one.
    boost::optional<bool> isOk;
    // Present and true for the messages "unauthorized" and "login_required"
    // in any case; absent otherwise.
    boost::optional<bool> isLoggedOut;
    std::string message;
    std::string checkpointUrl;
    std::string redirectUrl;
    std::string result;
    boost::optional<bool> isSpam;
};

// One item of a user's stories or of a highlight reel.
struct InstagramStoryElementDescription {
    // Set by the stories answer reader only.
    std::string reelId;
    std::string id;
    std::string typeName;
    // Present once the resource lists were seen.
    boost::optional<bool> isVideo;
    boost::optional<std::int64_t> takenAt;
    boost::optional<std::int64_t> expiringAt;
    // Seconds.
    boost::optional<double> videoDuration;
    std::string ownerUsername;
    std::string ownerId;
    // What to download: the video for a video, else the picture.
    std::string mediaUrl;
    // The largest video resource.
    std::string videoUrl;
    // The largest picture resource, else the item's own display address.
    std::string displayUrl;
    // Empty as read; the highlights job puts its reel's title here.
    std::string title;
};

// One highlight reel of a user's list of reels.
struct HighlightInfoDescription {
    std::string id;
    std::string title;
};

// The profile settings of the signed-in user.
struct ProfileInfoDescription {
    std::string firstName;
    std::string lastName;
    std::string email;
    boost::optional<bool> isEmailConfirmed;
    boost::optional<bool> isPhoneConfirmed;
    std::string username;
    std::string phoneNumber;
    boost::optional<std::int32_t> gender;
    std::string biography;
    std::string externalUrl;
    boost::optional<bool> chainingEnabled;
    boost::optional<bool> presenceDisabled;
    boost::optional<bool> businessAccount;
    boost::optional<bool> usertagReviewEnabled;
    std::string customGender;
    std::string trustedUsername;
    boost::optional<std::int32_t> trustDays;
};

// One entry of the activity feed.
struct ActivityElementDescription {
    std::string id;
    // 0 when the answer gave none.
    double timestamp = 0;
    std::int32_t type = 0;
    std::string typeName;
    // Who acted.
    boost::optional<UserDescription> user;
    // The post concerned.
    boost::optional<InstagramElementDescription> media;
    // A comment activity's text, with the acting user as author.
    boost::optional<CommentDescription> comment;
};

// The signed-in user's activity feed.
struct ActivityFeedDescription {
    double timestamp = 0;
    std::vector<ActivityElementDescription> elements;
    // True once a reader filled the record, even without entries.
    bool loaded = false;
};

// Kinds of post collection, named after the key a collection stands under
// in an answer.
enum SearchPhotosType : int {
    OtherMedia = 0,        // "edge_" ... "media"
    UserPosts = 1,         // "edge_owner_to_timeline_media"
    TagPosts = 2,          // "edge_hashtag_to_media"
    LocationPosts = 3,     // "edge_location_to_media"
    SavedPosts = 4,        // "edge_saved_media"
    MediaCollections = 5,  // "edge_media_collections"
    FeedTimeline = 6,      // "edge_web_feed_timeline"
    TagTopPosts = 7,       // "edge_hashtag_to_top_posts"
    LocationTopPosts = 8,  // "edge_location_to_top_posts"
    TaggedPosts = 9,       // "edge_user_to_photos_of_you"
};

// Kinds of user list.
enum SearchUsersType : int {
    Following = 1,   // "edge_follow"
    Followers = 2,   // "edge_followed_by"
};

} // namespace orvane::instagram
