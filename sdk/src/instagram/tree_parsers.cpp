// The tree forms of the post, user, paging and status readers: parse the
// text, then read the record from the tree.
#include "json/bounded_parse.h"
#include "orvane/instagram/answer_parsers.h"
#include "orvane/instagram/post_user_parsers.h"
#include "orvane/instagram/tree_readers.h"

namespace orvane::instagram {

namespace {

// Parses the text with the bounded parser and reads the record through its from_json overload. A
// failure in either step leaves as an exception, so whenever the call returns, the result is true.
template <typename Record>
bool parseTree(const std::string& text, Record& record)
{
    from_json(json::parseBounded(text), record);
    return true;
}

} // namespace

// Forwards to parseElementJsonV2, which in turn passes false for both keepExisting and
// thumbnailFromDisplay.
bool parseElementJson(const std::string& text, InstagramElementDescription& post)
{
    return parseElementJsonV2(text, post);
}

bool parseElementJson(const std::string& text, InstagramElementDescription& post, bool keepExisting,
                      bool thumbnailFromDisplay)
{
    return parseElementJsonV2(text, post, keepExisting, thumbnailFromDisplay);
}

bool parseElementJsonV2(const std::string& text, InstagramElementDescription& post)
{
    return parseElementJsonV2(text, post, false, false);
}

bool parseElementJsonV2(const std::string& text, InstagramElementDescription& post, bool keepExisting,
                        bool thumbnailFromDisplay)
{
    // The post reader takes the two flags as extra arguments, which is why it cannot go through
    // parseTree.
    from_json(json::parseBounded(text), post, keepExisting, thumbnailFromDisplay);
    return true;
}

// Each older name forwards to its V2 form. The user, paging and status readers all end in
// parseTree.
bool parseUserJson(const std::string& text, UserDescription& user)
{
    return parseUserJsonV2(text, user);
}

bool parseUserJsonV2(const std::string& text, UserDescription& user)
{
    return parseTree(text, user);
}

bool parsePageInfo(const std::string& text, PageInfoDescription& pageInfo)
{
    return parsePageInfoV2(text, pageInfo);
}

bool parsePageInfoV2(const std::string& text, PageInfoDescription& pageInfo)
{
    return parseTree(text, pageInfo);
}

bool parseStatusJson(const std::string& text, StatusDescription& status)
{
    return parseStatusJsonV2(text, status);
}

bool parseStatusJsonV2(const std::string& text, StatusDescription& status)
{
    return parseTree(text, status);
}

} // namespace orvane::instagram
