#pragma once
// The reader of a source object (user, hashtag or location) as a source page
// carries it: its id, names, picture, privacy and post count into a
// SubscripriptionInfo, the paging state of its posts into a PageInfo, and
// its posts ("media.nodes") appended to a list. Key paths compare ignoring
// case; the source's kind (info.type) decides which keys name its id.
//
//     SubscripriptionInfo info;  info.type = Subscription::User;
//     PageInfo page;  std::vector<InstagramElementDescription> posts;
//     bool read = parse_json_response2(objectText, posts, page, info);

#include "orvane/instagram/descriptions.h"
#include "orvane/instagram2/source_records.h"

#include <string>
#include <vector>

namespace orvane::instagram2 {

// True when the text is JSON and its status is not "fail". `page` is
// overwritten, `info` keeps what the text does not mention, posts are
// appended. Lets the post reader's exceptions through, `page` and `info`
// then untouched.
bool parse_json_response2(const std::string& json, std::vector<orvane::instagram::InstagramElementDescription>& posts,
                          PageInfo& page, SubscripriptionInfo& info);

// The paging state of a list answer's record: absent flags false, absent
// cursors empty, hasPageInfo when either flag was given, statusOk true
// unless the answer's status said otherwise.
PageInfo pageInfoFrom(const orvane::instagram::PageInfoDescription& paging);

} // namespace orvane::instagram2
