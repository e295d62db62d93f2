// Tree readers of the activity feed and its entries, of the signed-in
// user's profile settings, and of the challenge type of a page.
#include "instagram/tree_access.h"
#include "json/bounded_parse.h"
#include "orvane/instagram/tree_readers.h"
#include "orvane/json.h"

#include <boost/algorithm/string/split.hpp>

namespace orvane::instagram {

namespace {

using tree::member;
using tree::present;

// Reads a numeric member as a double. An absent key, or a value that json::asDouble yields nothing
// for, gives 0, so a missing timestamp reads as 0 and does not fail the record.
double number(const nlohmann::json& value, const char* key)
{
    const nlohmann::json* found = member(value, key);
    return found ? json::asDouble(*found).value_or(0) : 0;
}

// The comment of an entry with a text: an entry "<a>_<b>_<c>" names the
// comment <b>; the acting user is its author.
CommentDescription entryComment(const ActivityElementDescription& entry, std::string text)
{
    CommentDescription comment;
    comment.text = std::move(text);
    std::vector<std::string> parts;
    // token_compress_on merges runs of underscores into one split. So "1__2_3" still gives
    // {"1","2","3"} and the comment id "2". An id such as "1_2" gives two parts, and the id is
    // left at its default.
    boost::algorithm::split(parts, entry.id, [](char c) { return c == '_'; }, boost::algorithm::token_compress_on);
    if (parts.size() == 3)
        comment.id = parts[1];
    // The author fields are copied only when the entry carries a user; without one they keep their
    // defaults.
    if (entry.user) {
        comment.authorUsername = entry.user->username;
        comment.authorId = entry.user->id;
        comment.authorProfilePicUrl = entry.user->profilePicUrl;
    }
    return comment;
}

} // namespace

// The feed is built in a local and moved into `out` last. The entries list is all-or-nothing: a
// throw from any element reader is caught here and leaves an empty list.
void from_json(const nlohmann::json& value, ActivityFeedDescription& out)
{
    ActivityFeedDescription feed;
    feed.timestamp = number(value, "timestamp");
    if (const nlohmann::json* entries = member(value, "edge_web_activity_feed")) {
        try {
            from_json(*entries, feed.elements);
        } catch (const std::exception&) {
            feed.elements.clear();   // one entry that cannot be read drops the list
        }
    }
    // Set even when "edge_web_activity_feed" is absent or its list was dropped. It marks that a
    // feed answer was read, not that it holds entries.
    feed.loaded = true;
    out = std::move(feed);
}

// Items without a "node" are skipped silently. A throw from the element reader, such as a
// non-object node, leaves this function before `out` is assigned, so `out` keeps its old value.
void from_json(const nlohmann::json& value, std::vector<ActivityElementDescription>& out)
{
    std::vector<ActivityElementDescription> elements;
    if (const nlohmann::json* edges = present(value, "edges")) {
        tree::forEachItem(*edges, [&elements](const nlohmann::json& item) {
            if (const nlohmann::json* node = present(item, "node")) {
                ActivityElementDescription element;
                from_json(*node, element);   // a refusal leaves the whole list unread
                elements.push_back(std::move(element));
            }
        });
    }
    out = std::move(elements);
}

void from_json(const nlohmann::json& value, ActivityElementDescription& out)
{
    // Checked before any field is read, so a non-object node throws and no partial entry is built.
    tree::requireObject(value, "ActivityElementDescription");
    ActivityElementDescription entry;
    tree::readText(value, "id", entry.id);
    tree::readText(value, "__typename", entry.typeName);
    // An absent "type" keeps the default. A present value that asInt32 cannot read becomes 0.
    if (const nlohmann::json* type = member(value, "type"))
        entry.type = json::asInt32(*type).value_or(0);
    entry.timestamp = number(value, "timestamp");
    json::tryGet(value, "user", entry.user);
    // The post is read only when "media" is an object; any other value leaves entry.media unset.
    if (const nlohmann::json* media = member(value, "media"); media && media->is_object()) {
        InstagramElementDescription post;
        from_json(*media, post, false, false);
        entry.media = std::move(post);
    }
    std::string text;
    tree::readText(value, "text", text);
    // The comment is built last because entryComment reads entry.id and entry.user, which must
    // already be filled. An empty or absent text creates no comment.
    if (!text.empty())
        entry.comment = entryComment(entry, std::move(text));
    out = std::move(entry);
}

void from_json(const nlohmann::json& value, ProfileInfoDescription& out)
{
    ProfileInfoDescription profile;
    tree::readText(value, "first_name", profile.firstName);
    tree::readText(value, "last_name", profile.lastName);
    tree::readText(value, "email", profile.email);
    tree::readBool(value, "is_email_confirmed", profile.isEmailConfirmed);
    tree::readBool(value, "is_phone_confirmed", profile.isPhoneConfirmed);
    tree::readText(value, "username", profile.username);
    tree::readText(value, "phone_number", profile.phoneNumber);
    tree::readInt32(value, "gender", profile.gender);
    tree::readText(value, "biography", profile.biography);
    tree::readText(value, "external_url", profile.externalUrl);
    tree::readBool(value, "chaining_enabled", profile.chainingEnabled);
    tree::readBool(value, "presence_disabled", profile.presenceDisabled);
    tree::readBool(value, "business_account", profile.businessAccount);
    tree::readBool(value, "usertag_review_enabled", profile.usertagReviewEnabled);
    tree::readText(value, "custom_gender", profile.customGender);
    tree::readText(value, "trusted_username", profile.trustedUsername);
    tree::readInt32(value, "trust_days", profile.trustDays);
    out = std::move(profile);
}

// Every failure gives "": a parse error, a missing "entry_data" or "Challenge", an empty
// "Challenge", or a "challengeType" that is absent or not a string. Exceptions thrown inside are
// caught here.
std::string parseChallengeType(const std::string& text)
{
    try {
        const nlohmann::json root = json::parseBounded(text);
        const nlohmann::json* entryData = member(root, "entry_data");
        const nlohmann::json* challenge = entryData ? member(*entryData, "Challenge") : nullptr;
        if (!challenge || challenge->empty())   // null, [] and {} are empty
            return {};
        // The first array element, the member with the smallest key, or a
        // scalar itself.
        const nlohmann::json& first = *challenge->begin();
        const nlohmann::json* type = member(first, "challengeType");
        // Only a string is returned; a numeric challengeType also yields "".
        return (type && type->is_string()) ? type->get<std::string>() : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace orvane::instagram
