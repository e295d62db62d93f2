#pragma once
// Reading the paging state, the status part, places, hashtags, the top-search
// answer and user lists out of the text of a JSON answer.
//
// The forms named V2, and those without a suffix over a std::string, parse
// the whole text into a tree and run the tree readers (tree_readers.h):
// they return true and throw the JSON library's parse error for a text
// that is not one well-formed JSON value (or one nesting deeper than 512
// levels), leaving the records unchanged. The forms named V1, and those
// over text and length, stream (orvane/jsmn/parser.h): they throw nothing
// and return false for a text that is cut off, no JSON, empty, or anything
// but one object or array with blanks around it. The place
// and hashtag readers stream under every name; the user-list reader is a
// tree reader only.
//
//     StatusDescription status;
//     parseStatusJson(R"({"status":"OK","message":"Unauthorized"})", status);
//     *status.isOk && *status.isLoggedOut;   // both true

#include "orvane/instagram/descriptions.h"

#include <string>
#include <vector>

namespace orvane::instagram {

// Reads one "page_info" object; `count`, `isOk` and `message` end absent.
// The whole record is replaced, by an empty one when the streaming form
// returns false.
bool parsePageInfo(const std::string& json, PageInfoDescription& pageInfo);
bool parsePageInfoV2(const std::string& json, PageInfoDescription& pageInfo);
bool parsePageInfoV1(const std::string& json, PageInfoDescription& pageInfo);
bool parsePageInfo(const char* json, int length, PageInfoDescription& pageInfo);

// Reads "status", "message", "checkpoint_url", "redirect_url", "result"
// and "spam" of the answer's outermost object. The tree forms replace the
// record; the streaming forms read into it, leave fields the text does not
// name (or names with a null) as they were, and do not read "spam".
bool parseStatusJson(const std::string& json, StatusDescription& status);
bool parseStatusJsonV2(const std::string& json, StatusDescription& status);
bool parseStatusJsonV1(const std::string& json, StatusDescription& status);
bool parseStatusJson(const char* json, int length, StatusDescription& status);

// A place object of the top search ({"title", "subtitle", "location":
// {"pk", "name", "lat", ...}}); the identifier comes from "pk" only. The
// whole record is replaced, by an empty one for a text that is not JSON.
bool parsePlaceJson(const std::string& json, PlaceDescription& place);
bool parsePlaceJson(const char* json, int length, PlaceDescription& place);

// A hashtag object ("name", "id", "media_count" as a decimal integer). The
// whole record is replaced, by an empty one for a text that is not JSON.
bool parseTagJson(const std::string& json, TagDescription& tag);
bool parseTagJson(const char* json, int length, TagDescription& tag);

// The top-search answer: the entries of its "users", "places" and
// "hashtags" arrays, kept when their user name, identifier or name is not
// empty. The tree forms clear the three lists first, read each entry's
// "position" as its rank and drop an entry they cannot read; the streaming
// forms append and read no rank.
bool parseSearhResponseJson(const std::string& json, std::vector<PlaceDescription>& places,
                            std::vector<UserDescription>& users, std::vector<TagDescription>& hashtags);
bool parseSearhResponseJsonV2(const std::string& json, std::vector<PlaceDescription>& places,
                              std::vector<UserDescription>& users, std::vector<TagDescription>& hashtags);
bool parseSearhResponseJsonV1(const std::string& json, std::vector<PlaceDescription>& places,
                              std::vector<UserDescription>& users, std::vector<TagDescription>& hashtags);
bool parseSearhResponseJson(const char* json, int length, std::vector<PlaceDescription>& places,
                            std::vector<UserDescription>& users, std::vector<TagDescription>& hashtags);

// A user-list answer: the users of the last "edge_follow",
// "edge_followed_by" or "edge_liked_by" member met in a depth-first walk,
// its "page_info" and "count" (absent when it is no number or boolean),
// and the answer's "status" as the paging record's `isOk`. Tree only;
// lists and paging are written as they are met.
bool parseUsersJson(const std::string& json, std::vector<UserDescription>& users, PageInfoDescription& pageInfo);
// The same; the kind of list takes no part.
bool searchUsersParseJson(const std::string& json, SearchUsersType kind, PageInfoDescription& pageInfo,
                          std::vector<UserDescription>& users);

} // namespace orvane::instagram
