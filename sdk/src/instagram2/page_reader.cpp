#include "orvane/instagram2/page_reader.h"

#include "orvane/decimal_text.h"
#include "orvane/instagram/post_user_parsers.h"
#include "orvane/instagram2/subscription.h"
#include "orvane/jsmn/parser.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

namespace orvane::instagram2 {

namespace {

using orvane::instagram::InstagramElementDescription;
using orvane::jsmn::JsonValue;

// The working values of one read.
struct PageRead {
    std::string status = "ok";
    PageInfo page;
    SubscripriptionInfo info;
};

bool notFalse(const JsonValue& value)
{
    return !boost::algorithm::iequals(value.text, "false");
}

bool isTrue(const JsonValue& value)
{
    return boost::algorithm::iequals(value.text, "true");
}

// Digits only: a signed count is no count.
boost::optional<std::uint64_t> mediaCount(const std::string& text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return boost::none;
    return decimalValue<std::uint64_t>(text);
}

using Apply = std::function<void(PageRead&, const JsonValue&)>;

// What each key path (upper case) does to the working values.
const std::map<std::string, Apply>& pathTable()
{
    static const std::map<std::string, Apply> table = {
        {"ROOT.STATUS", [](PageRead& read, const JsonValue& value) { read.status = value.text; }},
        {"ROOT.MESSAGE", [](PageRead& read, const JsonValue& value) { read.page.message = value.text; }},
        {"ROOT.MEDIA.PAGE_INFO.HAS_PREVIOUS_PAGE",
         [](PageRead& read, const JsonValue& value) { read.page.hasPreviousPage = notFalse(value); }},
        {"ROOT.MEDIA.PAGE_INFO.HAS_NEXT_PAGE",
         [](PageRead& read, const JsonValue& value) {
             read.page.hasPageInfo = true;
             read.page.hasNextPage = notFalse(value);
         }},
        {"ROOT.MEDIA.PAGE_INFO.START_CURSOR",
         [](PageRead& read, const JsonValue& value) { read.page.startCursor = value.text; }},
        {"ROOT.MEDIA.PAGE_INFO.END_CURSOR",
         [](PageRead& read, const JsonValue& value) { read.page.endCursor = value.text; }},
        {"ROOT.ID",
         [](PageRead& read, const JsonValue& value) {
             const auto type = read.info.type;
             if (type == Subscription::User || type == Subscription::Location || type == Subscription::Saved)
                 read.info.id = value.text;
         }},
        {"ROOT.LOCATION_ID",
         [](PageRead& read, const JsonValue& value) {
             if (read.info.type == Subscription::Location)
                 read.info.id = value.text;
         }},
        {"ROOT.PROFILE_PIC_URL",
         [](PageRead& read, const JsonValue& value) {
             if (read.info.profilePicUrl.empty())
                 read.info.profilePicUrl = value.text;
         }},
        {"ROOT.PROFILE_PIC_URL_HD",
         [](PageRead& read, const JsonValue& value) { read.info.profilePicUrl = value.text; }},
        {"ROOT.NAME",
         [](PageRead& read, const JsonValue& value) {
             if (read.info.type == Subscription::Location)
                 read.info.displayName = value.text;
             else if (read.info.type == Subscription::Tag)
                 read.info.id = value.text;
         }},
        {"ROOT.IS_PRIVATE",
         [](PageRead& read, const JsonValue& value) { read.info.isPrivate = isTrue(value); }},
        {"ROOT.FOLLOWED_BY_VIEWER",
         [](PageRead& read, const JsonValue& value) { read.info.followedByViewer = isTrue(value); }},
        {"ROOT.MEDIA.COUNT",
         [](PageRead& read, const JsonValue& value) { read.info.mediaCount = mediaCount(value.text); }},
        {"ROOT.SLUG",
         [](PageRead& read, const JsonValue& value) {
             if (read.info.type == Subscription::Location)
                 read.info.slug = value.text;
         }},
    };
    return table;
}

} // namespace

bool parse_json_response2(const std::string& json, std::vector<InstagramElementDescription>& posts, PageInfo& page,
                          SubscripriptionInfo& info)
{
    PageRead read;
    read.info = info;
    const std::map<std::string, Apply>& table = pathTable();
    orvane::jsmn::ParseJsonResponse reader(
        [&read, &table](const std::string& path, const JsonValue& value) {
            const auto found = table.find(boost::algorithm::to_upper_copy(path));
            if (found != table.end())
                found->second(read, value);
        },
        [&json, &posts](const std::string& path, int start, int end) {
            if (!boost::algorithm::iequals(path, "root.media.nodes"))
                return;
            InstagramElementDescription post;
            orvane::instagram::parseElementJsonEx(json.data() + start, end - start, post, false, false);
            posts.push_back(std::move(post));
        });
    const bool tokenized = reader.parse(json);
    page = read.page;
    page.statusOk = !boost::algorithm::iequals(read.status, "fail");
    info = read.info;
    return tokenized && page.statusOk;
}

} // namespace orvane::instagram2
