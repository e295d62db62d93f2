/*
 * Builds the GraphQL GET requests that subscription receivers send, and turns parsed answers into
 * posts. Each request takes its query parameter from client settings, its JSON variables from a
 * JsonWriter and its Referer from the subscription's page, and gets one fixed set of browser-like
 * headers. Stories and highlights share one reels query and differ only in which id lists are
 * filled. Highlights first need the reel list from allHighlightsInfoRequest and are then fetched
 * pack by pack with nextHighlightsPackRequest. The fill functions append converted items to an
 * existing list and mark each one as a story, a highlight or a tagged post.
 */
#include "orvane/instagram2/subscription_content_receiver_helper.h"

#include "json/json_writer.h"
#include "orvane/http/http_utils.h"
#include "orvane/instagram/internal_settings.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/subscription.h"

#include <boost/format.hpp>

#include <sstream>

namespace orvane::instagram2::SubscriptionContentReceiverHelper {

namespace {

using orvane::details::JsonWriter;
using orvane::instagram::ServiceHosts;

// The query parameter goes in as the settings give it (checked by the
// caller's settings); the variables are percent-encoded.
std::string requestUrl(const std::string& query, const std::string& variables)
{
    return (boost::format("https://%1%/graphql/query/?%2%&variables=%3%") % ServiceHosts::current().webHost % query %
            orvane::http::UrlEncode(variables))
        .str();
}

// User "alice" gives <origin>/alice/, a location uses both its id and its slug, and any other type
// gets the site root. Names are inserted without encoding.
std::string requestReferer(const SubscripriptionInfo& info)
{
    const std::string root = ServiceHosts::current().webOrigin() + "/";
    switch (info.type) {
    case Subscription::User: return root + info.name + "/";
    case Subscription::Tag: return root + "explore/tags/" + info.name + "/";
    case Subscription::Location: return root + "explore/locations/" + info.id + "/" + info.slug + "/";
    default: return root;
    }
}

// Every request built in this file goes through here, so the headers are identical for all of them
// and only the URL and Referer vary.
orvane::http::HttpSimpleRequest graphqlRequest(const std::string& query, const std::string& variables,
                                               const std::string& referer)
{
    orvane::http::HttpSimpleRequest request;
    request.url = requestUrl(query, variables);
    auto& headers = request.headers;
    headers.SetHeader("Pragma", "no-cache");
    headers.SetHeader("Accept-Language", "en-US");
    // No "br": the transport cannot decode brotli.
    headers.SetHeader("Accept-Encoding", "gzip, deflate");
    headers.SetHeader("User-Agent", NimbraCore::kUserAgent);
    headers.SetHeader("Accept", "*/*");
    headers.SetHeader("Cache-Control", "no-cache");
    headers.SetHeader("X-Requested-With", "XMLHttpRequest");
    headers.SetHeader("Referer", referer);
    return request;
}

void writeStrings(JsonWriter& writer, const std::string& key, const std::vector<std::string>& values)
{
    // Values are written with an empty key while the array object is in scope, so they become
    // elements of the array named key. An empty vector still writes the key with an empty array.
    JsonWriter::JsonArray array(writer, key);
    for (const std::string& value : values)
        writer.write("", value);
}

// The variables of a reels request: the stories of a source, or the items
// of highlight reels.
std::string reelsVariables(const std::vector<std::string>& reelIds, const std::vector<std::string>& tagNames,
                           const std::vector<std::string>& locationIds,
                           const std::vector<std::string>& highlightReelIds, bool precomposedOverlay)
{
    // The inner block ends the writer's life before out.str() is read, so anything the writer
    // emits on destruction is included in the string.
    std::ostringstream out;
    {
        JsonWriter writer(out, true);
        // All four lists are always written, and the ones that do not apply are written as empty
        // arrays.
        writeStrings(writer, "reel_ids", reelIds);
        writeStrings(writer, "tag_names", tagNames);
        writeStrings(writer, "location_ids", locationIds);
        writeStrings(writer, "highlight_reel_ids", highlightReelIds);
        writer.write("precomposed_overlay", precomposedOverlay);
        writer.write("show_story_viewer_list", true);
        writer.write("story_viewer_fetch_count", 50);
        writer.write("story_viewer_cursor", "");
        writer.write("stories_video_dash_manifest", false);
    }
    return out.str();
}

// For example, a User subscription with id "42" gives {"42"} for the User call and {} for the Tag
// and Location calls.
std::vector<std::string> onlyFor(const SubscripriptionInfo& info, Subscription::Type type, const std::string& value)
{
    return info.type == type ? std::vector<std::string>{value} : std::vector<std::string>{};
}

// The story's displayUrl becomes the post's thumbnailUrl, its mediaUrl becomes displayUrl, and its
// title becomes the caption. The isStory and isHighlight flags are left to the callers.
orvane::instagram::InstagramElementDescription convert(const orvane::instagram::InstagramStoryElementDescription& item)
{
    orvane::instagram::InstagramElementDescription post;
    post.id = item.id;
    post.caption = item.title;
    post.isVideo = item.isVideo;
    post.takenAt = item.takenAt;
    post.ownerUsername = item.ownerUsername;
    post.ownerId = item.ownerId;
    post.thumbnailUrl = item.displayUrl;
    post.displayUrl = item.mediaUrl;
    post.videoUrl = item.videoUrl;
    post.typeName = item.typeName;
    return post;
}

// Children are marked too, so every item of a multi-item post keeps the flag.
void markTagged(orvane::instagram::InstagramElementDescription& post)
{
    post.isTaggedPost = true;
    for (auto& child : post.children)
        child.isTaggedPost = true;
}

} // namespace

orvane::http::HttpSimpleRequest storiesRequest(const SubscripriptionInfo& info, const Settings& settings)
{
    // Only the list matching the subscription's type is filled, and highlight ids stay empty with
    // overlay false. A Tag sends its name, which is why an empty id passes the check in start.
    const std::string variables =
        reelsVariables(onlyFor(info, Subscription::User, info.id), onlyFor(info, Subscription::Tag, info.name),
                       onlyFor(info, Subscription::Location, info.id), {}, false);
    return graphqlRequest(settings->getReceiveStoriesHighlightsContentQuery(), variables, requestReferer(info));
}

// Only user_id identifies the source, so this request is meaningful only for User subscriptions.
// The highlights receiver sends it only for those.
orvane::http::HttpSimpleRequest allHighlightsInfoRequest(const SubscripriptionInfo& info, const Settings& settings)
{
    std::ostringstream out;
    {
        JsonWriter writer(out, true);
        writer.write("user_id", info.id);
        writer.write("include_chaining", true);
        writer.write("include_reel", true);
        writer.write("include_suggested_users", false);
        writer.write("include_logged_out_extras", false);
        writer.write("include_highlight_reels", true);
        writer.write("include_related_profiles", false);
        writer.write("include_live_status", false);
    }
    return graphqlRequest(settings->getReceiveAllHighlightsInfoQuery(), out.str(), requestReferer(info));
}

orvane::http::HttpSimpleRequest nextHighlightsPackRequest(const SubscripriptionInfo& info, const Settings& settings,
                                                          const std::vector<std::string>& reelIds)
{
    // This uses the same query as stories, but only highlight_reel_ids is filled and
    // precomposed_overlay is true.
    return graphqlRequest(settings->getReceiveStoriesHighlightsContentQuery(),
                          reelsVariables({}, {}, {}, reelIds, true), requestReferer(info));
}

orvane::http::HttpSimpleRequest taggedPostsRequest(const SubscripriptionInfo& info, const Settings& settings,
                                                   const std::string& cursor)
{
    // The first page is requested with an empty cursor and so has no "after" key. Later pages pass
    // the cursor taken from the previous answer. The page size comes from settings, and the
    // Referer is always the user's tagged page.
    std::ostringstream out;
    {
        JsonWriter writer(out, true);
        writer.write("id", info.id);
        writer.write("first", settings->getTaggedPostsPageSize());
        if (!cursor.empty())
            writer.write("after", cursor);
    }
    return graphqlRequest(settings->getTaggedPostsQuery(), out.str(),
                          ServiceHosts::current().webOrigin() + "/" + info.name + "/tagged/");
}

void fillStories(const StoryItems& items, Posts& posts)
{
    // Items are appended to posts, which is not cleared, so stories can join elements collected
    // earlier.
    for (const auto& item : items) {
        posts.push_back(convert(item));
        posts.back().isStory = true;
    }
}

void fillHighlights(const StoryItems& items, Posts& posts)
{
    for (const auto& item : items) {
        posts.push_back(convert(item));
        posts.back().isHighlight = true;
    }
}

void fillTaggedPosts(const Posts& tagged, Posts& posts)
{
    // Each post is copied before it is marked, so the tagged input is left unchanged.
    for (const auto& post : tagged) {
        posts.push_back(post);
        markTagged(posts.back());
    }
}

} // namespace orvane::instagram2::SubscriptionContentReceiverHelper
