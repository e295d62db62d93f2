// The tree forms of the top-search reader and the user-list reader.
#include "instagram/tree_access.h"
#include "json/bounded_parse.h"
#include "orvane/ascii_case.h"
#include "orvane/instagram/answer_parsers.h"
#include "orvane/json.h"

namespace orvane::instagram {

namespace {

using tree::member;

// Reads the entries of one top-search section: each element's `entryKey`
// member with its record reader, its "position" as the rank. An element
// that cannot be read, or whose key field is empty, is dropped.
template <typename Record, typename KeyField>
void readSection(const nlohmann::json& answer, const char* section, const char* entryKey, KeyField keyField,
                 std::vector<Record>& out)
{
    const nlohmann::json* entries = member(answer, section);
    if (!entries)
        return;
    tree::forEachItem(*entries, [&](const nlohmann::json& element) {
        const nlohmann::json* entry = member(element, entryKey);
        if (!entry)
            return;
        try {
            Record record;
            from_json(*entry, record);
            if (const nlohmann::json* position = member(element, "position"))
                record.position = json::asUInt64(*position);
            if (!(record.*keyField).empty())
                out.push_back(std::move(record));
        } catch (const std::exception&) {
            // One unreadable entry does not cost the others.
        }
    });
}

bool isUserListKey(const std::string& key)
{
    return asciiIEquals(key, "edge_follow") || asciiIEquals(key, "edge_followed_by") ||
           asciiIEquals(key, "edge_liked_by");
}

// One user list: its users, and its paging state and count when it has them.
void readUserList(const nlohmann::json& list, std::vector<UserDescription>& users, PageInfoDescription& pageInfo)
{
    from_json(list, users);
    if (!list.is_object())
        return;
    if (const nlohmann::json* paging = member(list, "page_info")) {
        PageInfoDescription read;
        from_json(*paging, read);
        pageInfo = std::move(read);
    }
    // A count that is no number or boolean leaves the count absent; the
    // users of the page are kept all the same.
    if (const nlohmann::json* count = member(list, "count"))
        pageInfo.count = json::asInt32(*count);
}

} // namespace

bool parseSearhResponseJson(const std::string& text, std::vector<PlaceDescription>& places,
                            std::vector<UserDescription>& users, std::vector<TagDescription>& hashtags)
{
    return parseSearhResponseJsonV2(text, places, users, hashtags);
}

bool parseSearhResponseJsonV2(const std::string& text, std::vector<PlaceDescription>& places,
                              std::vector<UserDescription>& users, std::vector<TagDescription>& hashtags)
{
    const nlohmann::json answer = json::parseBounded(text);
    places.clear();
    users.clear();
    hashtags.clear();
    readSection(answer, "users", "user", &UserDescription::username, users);
    readSection(answer, "places", "place", &PlaceDescription::id, places);
    readSection(answer, "hashtags", "hashtag", &TagDescription::name, hashtags);
    return true;
}

bool parseUsersJson(const std::string& text, std::vector<UserDescription>& users, PageInfoDescription& pageInfo)
{
    const nlohmann::json answer = json::parseBounded(text);
    json::iterate_recursive(answer, [&users, &pageInfo](const std::string& key, const nlohmann::json& value) {
        if (!isUserListKey(key))
            return true;
        readUserList(value, users, pageInfo);
        return false;
    });
    boost::optional<std::string> status;
    json::tryGet(answer, "status", status);
    if (status)
        pageInfo.isOk = asciiIEquals(*status, "ok");
    return true;
}

bool searchUsersParseJson(const std::string& text, SearchUsersType, PageInfoDescription& pageInfo,
                          std::vector<UserDescription>& users)
{
    return parseUsersJson(text, users, pageInfo);
}

} // namespace orvane::instagram
