/*
 * Turns one JSON page response into posts, paging data and source data. A streaming jsmn reader
 * calls back twice: once with a key path and a value, which kPathTable dispatches to update a
 * PageRead, and once with a path and a span of the text. Spans under root.media.nodes are read as
 * posts from the page's own tokens, up to kMaxPostsPerPage per call. The caller's
 * SubscripriptionInfo is also an input, because its type decides which keys fill the id, name and
 * slug. pageInfoFrom builds the same PageInfo from an already parsed paging description.
 */
#include "orvane/instagram2/page_reader.h"

#include "instagram/streaming_source.h"
#include "orvane/ascii_case.h"
#include "orvane/decimal_text.h"
#include "orvane/instagram2/subscription.h"
#include "orvane/instagram/page_posts.h"
#include "orvane/jsmn/parser.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace orvane::instagram2 {

namespace {

using orvane::instagram::InstagramElementDescription;
using orvane::jsmn::JsonValue;

// The working values of one read.
struct PageRead {
    // A page without a status key counts as ok.
    std::string status = "ok";
    PageInfo page;
    // Starts as the caller's info, so its type decides which keys fill the id, name and slug.
    SubscripriptionInfo info;
};

bool notFalse(const JsonValue& value)
{
    // Any text other than false, in any letter case, counts as true.
    return !asciiIEquals(value.text, "false");
}

bool isTrue(const JsonValue& value)
{
    return asciiIEquals(value.text, "true");
}

// Digits only: a signed count is no count.
boost::optional<std::uint64_t> mediaCount(const std::string& text)
{
    // For example, "120" gives 120, while "", "-3" and "+3" give none. Because the result is
    // assigned, a bad count clears an earlier one.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return boost::none;
    return decimalValue<std::uint64_t>(text);
}

using Apply = void (*)(PageRead&, const JsonValue&);

struct PathRow {
    std::string_view path;
    Apply apply;
};

// What each key path (compared without regard to ASCII letter case) does to
// the working values. Every value of the page passes through here, most of
// them inside posts: the lookup neither allocates nor folds through a locale.
const PathRow kPathTable[] = {
    {"ROOT.STATUS", [](PageRead& read, const JsonValue& value) { read.status = value.text; }},
    {"ROOT.MESSAGE", [](PageRead& read, const JsonValue& value) { read.page.message = value.text; }},
    {"ROOT.MEDIA.PAGE_INFO.HAS_PREVIOUS_PAGE",
     [](PageRead& read, const JsonValue& value) { read.page.hasPreviousPage = notFalse(value); }},
    {"ROOT.MEDIA.PAGE_INFO.HAS_NEXT_PAGE",
     [](PageRead& read, const JsonValue& value) {
         // hasPageInfo is set only by has_next_page; a page with only has_previous_page leaves it
         // false.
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
         // Tags take their id from ROOT.NAME instead.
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
         // The HD key below overwrites without a check, so the HD picture wins whichever key comes
         // first.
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

void applyPath(PageRead& read, const std::string& path, const JsonValue& value)
{
    // A linear scan in which the first matching row applies and unknown paths are ignored.
    for (const PathRow& row : kPathTable) {
        if (asciiIEquals(path, row.path)) {
            row.apply(read, value);
            return;
        }
    }
}

} // namespace

bool parse_json_response2(const std::string& json, std::vector<InstagramElementDescription>& posts, PageInfo& page,
                          SubscripriptionInfo& info)
{
    PageRead read;
    read.info = info;
    // Counts only the posts kept by this call; posts already in the vector do not count.
    std::size_t kept = 0;
    orvane::jsmn::ParseJsonResponse reader(
        [&read](const std::string& path, const JsonValue& value) { applyPath(read, path, value); },
        [&json, &posts, &reader, &kept](const std::string& path, int start, int end) {
            // Stops at kMaxPostsPerPage. Empty objects and spans that do not read as posts are
            // skipped without counting.
            if (kept == orvane::instagram::kMaxPostsPerPage || !asciiIEquals(path, "root.media.nodes") ||
                orvane::instagram::isEmptyObject(json.data() + start, end - start))
                return;
            // The post is read from the page's own tokens, not tokenised again.
            InstagramElementDescription post;
            orvane::instagram::readPostStream(
                orvane::instagram::StreamSource(reader, json.data() + start, end - start), post, false, false);
            if (!orvane::instagram::isPost(post))
                return;
            // Appended to the caller's vector, which is not cleared first.
            posts.push_back(std::move(post));
            ++kept;
        });
    const bool tokenized = reader.parse(json);
    // Page and info are written back even when the call returns false.
    page = read.page;
    page.statusOk = !asciiIEquals(read.status, "fail");
    info = read.info;
    // True only when tokenising succeeded and the status is not fail.
    return tokenized && page.statusOk;
}

PageInfo pageInfoFrom(const orvane::instagram::PageInfoDescription& paging)
{
    PageInfo page;
    page.hasPreviousPage = paging.hasPreviousPage.value_or(false);
    page.hasNextPage = paging.hasNextPage.value_or(false);
    page.startCursor = paging.startCursor.value_or(std::string());
    page.endCursor = paging.endCursor.value_or(std::string());
    // Tests presence, not value: a hasNextPage present as false still sets hasPageInfo.
    page.hasPageInfo = paging.hasNextPage || paging.hasPreviousPage;
    // A missing ok flag counts as ok.
    page.statusOk = paging.isOk.value_or(true);
    page.message = paging.message.value_or(std::string());
    return page;
}

} // namespace orvane::instagram2
