#pragma once
// Readers of parsed answers (nlohmann::json trees) into the records of
// descriptions.h. The JSON library finds them as from_json, so
// value.get<UserDescription>() and json::tryGet work on the records too.
//
// Each reader builds a new record and moves it into its output at the end;
// a key that is missing or of the wrong type leaves its field as a new
// record has it, and never stops the reader. A record reader given a value
// that is not an object throws the library's parse error 114, with the text
// "[json.exception.parse_error.114] parse error: For UserDescription parsing
// JSON must be an object" (and likewise for the other record names); the
// list, paging, status, activity-feed and profile readers accept any value.
//
//     auto answer = nlohmann::json::parse(text);
//     InstagramElementDescription post;
//     from_json(answer["graphql"]["shortcode_media"], post);

#include "orvane/instagram/descriptions.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace orvane::instagram {

void from_json(const nlohmann::json& value, UserDescription& user);
// The "node" of each item of "edges"; items that cannot be read are left out.
void from_json(const nlohmann::json& value, std::vector<UserDescription>& users);

// keepExisting: start from `post` instead of an empty record, so keys
// missing from `value` keep its fields. thumbnailFromDisplay: an empty
// thumbnail address takes the display address at the end.
void from_json(const nlohmann::json& value, InstagramElementDescription& post, bool keepExisting,
               bool thumbnailFromDisplay);
void from_json(const nlohmann::json& value, InstagramElementDescription& post);
void from_json(const nlohmann::json& value, std::vector<InstagramElementDescription>& posts);

// Reads "has_previous_page", "has_next_page", "start_cursor", "end_cursor";
// every other field ends absent.
void from_json(const nlohmann::json& value, PageInfoDescription& pageInfo);
void from_json(const nlohmann::json& value, StatusDescription& status);

void from_json(const nlohmann::json& value, CommentDescription& comment);
void from_json(const nlohmann::json& value, std::vector<CommentDescription>& comments);

void from_json(const nlohmann::json& value, PlaceDescription& place);
void from_json(const nlohmann::json& value, TagDescription& tag);
void from_json(const nlohmann::json& value, SimpleLocation& location);

// A story or highlight item with its largest picture and video resources.
void from_json(const nlohmann::json& value, InstagramStoryElementDescription& story);
void from_json(const nlohmann::json& value, ActivityFeedDescription& feed);
void from_json(const nlohmann::json& value, std::vector<ActivityElementDescription>& elements);
void from_json(const nlohmann::json& value, ActivityElementDescription& element);
void from_json(const nlohmann::json& value, ProfileInfoDescription& profile);

// The kind of checkpoint challenge in a page's shared-data JSON
// ("entry_data"."Challenge"[0]."challengeType"); empty when there is none or
// the text is no JSON. Never throws.
std::string parseChallengeType(const std::string& json);

} // namespace orvane::instagram
