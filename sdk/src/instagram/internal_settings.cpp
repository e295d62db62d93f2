#include "instagram/internal_settings_from_json.h"

#include "json/bounded_parse.h"
#include "orvane/json.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace orvane::instagram {

namespace {

// The service's public identifiers of its web client's GraphQL queries.
const std::string defaultLikesQuery = "query_hash=d5d763b1e2acf209d62d22d184488e57";
const std::string defaultTagPostsQuery = "query_hash=9b498c08113f1e09617a1703c22b2f32";
const std::string defaultLocationPostsQuery = "query_hash=36bd0f2bf5911908de389b8ceaa3be6d";
const std::string defaultUserPostsQuery = "query_hash=56a7068fea504063273cc2120ffd54f3";
const std::string defaultSavedPostQuery = "query_hash=2ce1d673055b99250e93b6f88f878fde";
const std::string defaultCommentsQuery = "query_hash=bc3296d1ce80a24b1b6e40b1e72903f5";
const std::string defaultFollowingQuery = "query_hash=d04b0a864b4b54837c0d870b0e77e076";
const std::string defaultFollowersQuery = "query_hash=c76146de99bb02f6415203be841dd25a";
const std::string defaultReceiveAllHighlightsInfoQuery = "query_hash=d4d88dc1500312af6f937f7b804c68c3";
const std::string defaultReceiveStoriesHighlightsContentQuery = "query_hash=c9c56db64beb4c9dea2d17740d0259d9";
const std::string defaultTaggedPostsQuery = "query_hash=31fe64d9463cbbe58319dced405c6206";

constexpr int kDefaultUserPostsPageSize = 12;
constexpr int kDefaultTagsPageSize = 24;
constexpr int kDefaultLocationsPageSize = 24;
constexpr int kDefaultRelationshipPageSize = 24;
constexpr int kDefaultCommentsPageSize = 40;
constexpr int kDefaultFollowersPageSize = 40;
constexpr int kDefaultTaggedPostsPageSize = 12;

bool isQueryWordCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

} // namespace

bool isQueryParameter(const std::string& text)
{
    const auto equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
        return false;
    const auto wordly = [](auto first, auto last) { return std::all_of(first, last, isQueryWordCharacter); };
    return wordly(text.begin(), text.begin() + equals) && wordly(text.begin() + equals + 1, text.end());
}

namespace {

void readQuery(const nlohmann::json& document, const char* key, std::string& query)
{
    const std::string value = json::tryGet(document, key, query);
    if (isQueryParameter(value))
        query = value;
}

void readPageSize(const nlohmann::json& document, const char* key, int& pageSize)
{
    if (!document.is_object())
        return;
    const auto member = document.find(key);
    if (member == document.end())
        return;
    if (const auto size = json::tryGetLexicalCastOpt<int>(*member))
        pageSize = *size;
}

} // namespace

InternalSettigns::~InternalSettigns() = default;

boost::shared_ptr<InternalSettigns> InternalSettigns::createFromJson(const std::string& text)
{
    return boost::make_shared<InternalSettignsFromJson>(text);
}

boost::shared_ptr<InternalSettigns> InternalSettigns::createDefault()
{
    return boost::make_shared<InternalSettignsFromJson>();
}

InternalSettignsFromJson::InternalSettignsFromJson()
    : likesQuery_(defaultLikesQuery),
      tagPostsQuery_(defaultTagPostsQuery),
      locationPostsQuery_(defaultLocationPostsQuery),
      userPostsQuery_(defaultUserPostsQuery),
      savedPostQuery_(defaultSavedPostQuery),
      commentsQuery_(defaultCommentsQuery),
      followingQuery_(defaultFollowingQuery),
      followersQuery_(defaultFollowersQuery),
      receiveAllHighlightsInfoQuery_(defaultReceiveAllHighlightsInfoQuery),
      receiveStoriesHighlightsContentQuery_(defaultReceiveStoriesHighlightsContentQuery),
      taggedPostsQuery_(defaultTaggedPostsQuery),
      userPostsPageSize_(kDefaultUserPostsPageSize),
      tagsPageSize_(kDefaultTagsPageSize),
      locationsPageSize_(kDefaultLocationsPageSize),
      relationshipPageSize_(kDefaultRelationshipPageSize),
      commentsPageSize_(kDefaultCommentsPageSize),
      followersPageSize_(kDefaultFollowersPageSize),
      taggedPostsPageSize_(kDefaultTaggedPostsPageSize)
{
}

InternalSettignsFromJson::InternalSettignsFromJson(const std::string& text) : InternalSettignsFromJson()
{
    const nlohmann::json document = json::parseBounded(text);

    readPageSize(document, "commentQueryPageSize", commentsPageSize_);
    readPageSize(document, "userPostsPageSize", userPostsPageSize_);
    readPageSize(document, "locationsPageSize", locationsPageSize_);
    readPageSize(document, "relationshipQueryPageSize", relationshipPageSize_);
    readPageSize(document, "followersPageSize", followersPageSize_);
    readPageSize(document, "tagsPageSize", tagsPageSize_);
    readPageSize(document, "taggedPostsPageSize", taggedPostsPageSize_);

    readQuery(document, "likesQuery", likesQuery_);
    readQuery(document, "tagPostsQuery", tagPostsQuery_);
    readQuery(document, "locationPostsQuery", locationPostsQuery_);
    readQuery(document, "userPostsQuery", userPostsQuery_);
    readQuery(document, "savedPostQuery", savedPostQuery_);
    readQuery(document, "commentQuery", commentsQuery_);
    readQuery(document, "followingQuery", followingQuery_);
    readQuery(document, "followersQuery", followersQuery_);
    readQuery(document, "receiveAllRelsQuery", receiveAllHighlightsInfoQuery_);
    readQuery(document, "receiveRelsContentQuery", receiveStoriesHighlightsContentQuery_);
    readQuery(document, "taggedPostsQuery", taggedPostsQuery_);
}

} // namespace orvane::instagram
