#pragma once
// The texts a parse process derives from what it reads: the name of a
// downloaded media file, whether a post id may name a file, the form in
// which a query names a source, and the filter as the log shows it.
//
//     createFileName(post);                  // L"2020-01-01 09.05.03 7_1" (local time)
//     isSafePostId("../x");                  // false: the post is skipped
//     subscriptionIdentifier(info);          // "#sunset", "loc:1234", "saved:x", "harbour_views"

#include "orvane/instagram/descriptions.h"
#include "orvane/instagram2/source_records.h"
#include "orvane/instagram2/subscription_filter.h"

#include <string>

namespace orvane::instagram2 {

// Ids longer than this never name a file.
constexpr std::size_t kMaxPostIdBytes = 200;

// The post's local taken-at time ("%Y-%m-%d %H.%M.%S ") and its id; the id
// alone without a time. No extension.
std::wstring createFileName(const orvane::instagram::InstagramElementDescription& post);
// Non-empty, at most kMaxPostIdBytes bytes of ASCII letters and digits, "_",
// "-", "." and well-formed UTF-8 characters from U+00A0 on (a hashtag's name
// in any script ends its posts' ids), not beginning with ".": such an id
// stays one element of a path.
bool isSafePostId(const std::string& id);
// Whether `path` lies strictly inside `folder`, compared lexically.
bool liesInside(const std::wstring& folder, const std::wstring& path);

// "name", "#name", "loc:name", "saved:name" by the source kind; "" for none.
std::string subscriptionIdentifier(const SubscripriptionInfo& info);
// "filter: [from date: …; to date: …; photos; videos; stories; highlights;
// tagged]" with the parts that apply; "" when none does.
std::string formatFilter(const SubscriptionFilter& filter);

} // namespace orvane::instagram2
