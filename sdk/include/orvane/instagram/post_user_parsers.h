#pragma once
// Reading a post or a user out of the text of a JSON answer. A name with
// the suffix V2, or without a suffix over a std::string, parses the whole
// text into a tree and runs the tree reader (tree_readers.h). These forms
// return true and throw the JSON library's parse error for a text that is
// not one well-formed JSON value (or one nesting deeper than 512 levels),
// and the refusal of a value that is not an object; the record is then
// unchanged.
//
// A name with the suffix V1, and every form over text and length, streams
// (orvane/jsmn/parser.h): it throws nothing and returns false for a text
// that is cut off, no JSON, empty, or anything but one object or array
// with blanks around it (a bare scalar, a page of HTML after the value). The streaming post reader replaces the
// record (by an empty one on false unless keepExisting); the streaming user
// reader reads into the record and keeps the fields the text does not name.
//
//     InstagramElementDescription post;
//     parseElementJson(R"({"shortcode":"abc","is_video":false})", post);
//     post.permalink;   // "https://<web host>/p/abc/"

#include "orvane/instagram/descriptions.h"

#include <string>
#include <vector>

namespace orvane::instagram {

bool parseElementJson(const std::string& json, InstagramElementDescription& post);
bool parseElementJson(const std::string& json, InstagramElementDescription& post, bool keepExisting,
                      bool thumbnailFromDisplay);
bool parseElementJsonV2(const std::string& json, InstagramElementDescription& post);
// keepExisting and thumbnailFromDisplay as for from_json (tree_readers.h).
bool parseElementJsonV2(const std::string& json, InstagramElementDescription& post, bool keepExisting,
                        bool thumbnailFromDisplay);

bool parseElementJsonV1(const std::string& json, InstagramElementDescription& post);
bool parseElementJson(const char* json, int length, InstagramElementDescription& post);
bool parseElementJsonEx(const char* json, int length, InstagramElementDescription& post, bool keepExisting,
                        bool thumbnailFromDisplay);
bool parseElementJsonExV1(const std::string& json, InstagramElementDescription& post, bool keepExisting,
                          bool thumbnailFromDisplay);
// The streaming post reader. Carousel members are read from their own
// nodes, the owner with the streaming user reader.
bool parseElementJsonGraphql(const char* json, int length, InstagramElementDescription& post, bool keepExisting,
                             bool thumbnailFromDisplay);

// The whole record is replaced by the user read.
bool parseUserJson(const std::string& json, UserDescription& user);
bool parseUserJsonV2(const std::string& json, UserDescription& user);
// The same, and the posts of the answer's "edge_owner_to_timeline_media"
// replace `posts` when it has one.
bool parseUserJson(const std::string& json, UserDescription& user, std::vector<InstagramElementDescription>& posts);
bool parseUserJsonV2(const std::string& json, UserDescription& user,
                     std::vector<InstagramElementDescription>& posts);

// Streaming: the fields the text names are read into `user`; the form with
// posts appends the first 12 nodes of collections whose key ends in "media".
bool parseUserJsonV1(const std::string& json, UserDescription& user);
bool parseUserJsonV1(const std::string& json, UserDescription& user, std::vector<InstagramElementDescription>& posts);
bool parseUserJson(const char* json, int length, UserDescription& user);
bool parseUserJson(const char* json, int length, UserDescription& user,
                   std::vector<InstagramElementDescription>& posts);

} // namespace orvane::instagram
