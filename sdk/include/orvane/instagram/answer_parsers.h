#pragma once
// Reading the paging state and the status part out of the text of a JSON
// answer. The forms named V2, and those without a suffix over a
// std::string, parse the whole text into a tree and run the tree readers
// (tree_readers.h): they return true, replace the whole record, and throw
// the JSON library's parse error for a text that is not one well-formed
// JSON value (or one nesting deeper than 512 levels), leaving the record
// unchanged.
//
//     StatusDescription status;
//     parseStatusJson(R"({"status":"OK","message":"Unauthorized"})", status);
//     *status.isOk && *status.isLoggedOut;   // both true

#include "orvane/instagram/descriptions.h"

#include <string>

namespace orvane::instagram {

// Reads one "page_info" object; `count`, `isOk` and `message` end absent.
bool parsePageInfo(const std::string& json, PageInfoDescription& pageInfo);
bool parsePageInfoV2(const std::string& json, PageInfoDescription& pageInfo);

// Reads "status", "message", "checkpoint_url", "redirect_url", "result"
// and "spam" of the answer's outermost object.
bool parseStatusJson(const std::string& json, StatusDescription& status);
bool parseStatusJsonV2(const std::string& json, StatusDescription& status);

} // namespace orvane::instagram
