#include "orvane/instagram/caption_tags.h"

#include "ORVRegexImpl.h"
#include "orvane/encoding.h"

namespace orvane::instagram {

namespace {

// The characters that end a tag or a name, as a bracket expression body.
#define ORV_CAPTION_STOPS L" \f\n\r\t\v#@.`~!\"\u2116;$%:^&?*(\\)\\-=+{}'[\\]|\\/<>,"

// "#" and the longest run of other characters.
const wchar_t* const kHashtagPattern = L"#([^" ORV_CAPTION_STOPS L"]+)";
// "@" and runs of name characters joined by single dots: "@john.doe." is
// john.doe, not john (the dot ends a tag, not a name) and not "john.doe.".
const wchar_t* const kMentionPattern = L"@([^" ORV_CAPTION_STOPS L"]+(?:\\.[^" ORV_CAPTION_STOPS L"]+)*)";

#undef ORV_CAPTION_STOPS

} // namespace

std::vector<std::wstring> extractTags(const std::string& caption)
{
    return SearchRegexGroupsFirst(utf8_to_wstring(caption), kHashtagPattern);
}

std::vector<std::wstring> extractUsers(const std::string& caption)
{
    return SearchRegexGroupsFirst(utf8_to_wstring(caption), kMentionPattern);
}

} // namespace orvane::instagram
