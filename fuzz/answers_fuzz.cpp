// Every reader of the photo service's answers over one input: the tree and
// streaming forms of posts, users, paging, status, places, hashtags, feed
// pages, top search, user lists, stories and highlights, the record
// readers on the parsed value, the owner descriptions of pages, and the
// request builders with the input as id, cursor and name.
//
// A tree form may throw the JSON library's exceptions and nothing else; a
// streaming form throws nothing. Any other exception escapes and is a
// finding, as is variables text that is not JSON, and a nested walk of an
// object that raises other events than the object's own text does.
#include "orvane/instagram/answer_parsers.h"
#include "orvane/instagram/error_classifiers.h"
#include "orvane/instagram/feed_answers.h"
#include "orvane/instagram/feed_requests.h"
#include "orvane/instagram/internal_settings.h"
#include "orvane/instagram/post_user_parsers.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram/tree_readers.h"
#include "orvane/jsmn/parser.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

using namespace orvane::instagram;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ServiceHosts::configure({"www.svc.test", "svc.test", "i.svc.test"});
    return 0;
}

namespace {

using Posts = std::vector<InstagramElementDescription>;

template <typename Read>
void tree(Read read)
{
    try {
        read();
    } catch (const nlohmann::json::exception&) {
        // The only exceptions a tree reader may raise.
    }
}

void readStreaming(const std::string& text)
{
    const char* data = text.data();
    const int length = static_cast<int>(text.size());
    InstagramElementDescription post;
    parseElementJsonGraphql(data, length, post, false, true);
    parseElementJsonExV1(text, post, true, false);
    UserDescription user;
    Posts posts;
    parseUserJson(data, length, user, posts);
    PageInfoDescription paging;
    parsePageInfo(data, length, paging);
    parseMediaJson(data, length, posts, paging);
    StatusDescription status;
    parseStatusJson(data, length, status);
    PlaceDescription place;
    parsePlaceJson(data, length, place);
    TagDescription tag;
    parseTagJson(data, length, tag);
    std::vector<PlaceDescription> places;
    std::vector<UserDescription> users;
    std::vector<TagDescription> tags;
    parseSearhResponseJson(data, length, places, users, tags);
    isLogoutJson(text);
}

// The events of one reader, as text.
struct EventLog {
    std::string events;
    orvane::jsmn::ParseJsonResponse reader{
        [this](const std::string& path, const orvane::jsmn::JsonValue& value) {
            events += path + '=' + value.text + (value.isString ? 's' : 'p') + '\n';
        },
        [this](const std::string& path, int start, int end) {
            events += path + '{' + std::to_string(start) + ',' + std::to_string(end) + '\n';
        }};
};

// The streaming readers walk nested objects on their reader's tokens; that
// must raise what tokenising the object's own text raises.
void compareNestedWalks(const std::string& text)
{
    int objects = 0;
    orvane::jsmn::ParseJsonResponse outer({}, [&](const std::string&, int start, int end) {
        if (++objects > 64)
            return;
        EventLog nested;
        EventLog own;
        if (!nested.reader.parseNested(outer) || !own.reader.parse(text.data() + start, end - start) ||
            nested.events != own.events)
            __builtin_trap();
    });
    outer.parse(text);
}

void readTrees(const std::string& text)
{
    Posts posts;
    PageInfoDescription paging;
    tree([&] { InstagramElementDescription post; parseElementJson(text, post, true, true); });
    tree([&] { UserDescription user; parseUserJsonV2(text, user, posts); });
    tree([&] { parsePageInfoV2(text, paging); });
    tree([&] { StatusDescription status; parseStatusJsonV2(text, status); });
    tree([&] { PostCollections collections; parseMediaJson(text, collections); });
    tree([&] { parseMediaJson(text, TaggedPosts, posts, paging); });
    tree([&] {
        std::vector<PlaceDescription> places;
        std::vector<UserDescription> users;
        std::vector<TagDescription> tags;
        parseSearhResponseJsonV2(text, places, users, tags);
    });
    tree([&] { std::vector<UserDescription> users; searchUsersParseJson(text, Followers, paging, users); });
    tree([&] { std::vector<InstagramStoryElementDescription> stories; parseStoriesJson(text, stories); });
    tree([&] { boost::optional<long long> seen; parseStoriesRecentViewTime(text, seen); });
    tree([&] { std::vector<HighlightInfoDescription> highlights; parseHighlightsInfoJson(text, highlights); });
    tree([&] { InternalSettigns::createFromJson(text); });
    for (const auto kind : {UserPosts, TagPosts, LocationPosts})
        tree([&] { parseSearchPhotosJsonResultAux(kind, text); });
    parseSearchPhotosHtmlResult(UserPosts, text);
    parseSearchPhotosHtmlResult(LocationPosts, text);
    parseChallengeType(text);
}

bool isAscii(const std::string& text)
{
    for (const unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

// The variables text is JSON holding the id and cursor as given, whatever
// they hold; checked for ASCII input, since the JSON library refuses the
// invalid UTF-8 that the writer passes through. No name splits the Referer.
void buildRequests(const std::string& text)
{
    static const auto settings = InternalSettigns::createDefault();
    const std::string id = text.empty() ? "id" : text;
    for (const auto kind : {UserPosts, LocationPosts, SavedPosts, TagPosts}) {
        std::string variables;
        makeSearchPhotosQuery2(settings, id, text, kind, variables);
        if (!isAscii(text))
            continue;
        const auto parsed = nlohmann::json::parse(variables);   // a parse error escapes: a finding
        if (!parsed.at("first").is_number_integer())
            __builtin_trap();
        if (kind != TagPosts && parsed.at("id") != id)
            __builtin_trap();
        if (parsed.contains("after") != !text.empty() || (!text.empty() && parsed.at("after") != text))
            __builtin_trap();
    }
    const std::string referer = makeSearchPhotosReferer(UserPosts, text);
    if (referer.find_first_of("\r\n") != std::string::npos)
        __builtin_trap();
    makeSearchPhotosRequest(settings, {}, "1", text, text, TagPosts);
    searchUsersMakeRequest(settings, {}, referer, "1", text, Followers);
}

void readRecords(const std::string& text)
{
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        return;
    }
    tree([&] { InstagramElementDescription post; from_json(value, post); });
    tree([&] { UserDescription user; from_json(value, user); });
    tree([&] { PlaceDescription place; from_json(value, place); });
    tree([&] { TagDescription tag; from_json(value, tag); });
    tree([&] { InstagramStoryElementDescription story; from_json(value, story); });
    tree([&] { ActivityFeedDescription feed; from_json(value, feed); });
    tree([&] { ProfileInfoDescription profile; from_json(value, profile); });
    tree([&] { std::vector<CommentDescription> comments; from_json(value, comments); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    readStreaming(text);
    compareNestedWalks(text);
    readTrees(text);
    readRecords(text);
    buildRequests(text);
    return 0;
}
