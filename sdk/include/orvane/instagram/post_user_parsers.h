#pragma once
// Reading a post or a user out of the text of a JSON answer. A name with
// the suffix V2, or without a suffix over a std::string, parses the whole
// text into a tree and runs the tree reader (tree_readers.h). These forms
// return true and throw the JSON library's parse error for a text that is
// not one well-formed JSON value (or one nesting deeper than 512 levels),
// and the refusal of a value that is not an object; the record is then
// unchanged.
//
//     InstagramElementDescription post;
//     parseElementJson(R"({"shortcode":"abc","is_video":false})", post);
//     post.permalink;   // "https://<web host>/p/abc/"

#include "orvane/instagram/descriptions.h"

#include <string>

namespace orvane::instagram {

bool parseElementJson(const std::string& json, InstagramElementDescription& post);
bool parseElementJson(const std::string& json, InstagramElementDescription& post, bool keepExisting,
                      bool thumbnailFromDisplay);
bool parseElementJsonV2(const std::string& json, InstagramElementDescription& post);
// keepExisting and thumbnailFromDisplay as for from_json (tree_readers.h).
bool parseElementJsonV2(const std::string& json, InstagramElementDescription& post, bool keepExisting,
                        bool thumbnailFromDisplay);

// The whole record is replaced by the user read.
bool parseUserJson(const std::string& json, UserDescription& user);
bool parseUserJsonV2(const std::string& json, UserDescription& user);

} // namespace orvane::instagram
