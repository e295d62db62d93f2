// The GraphQL requests of feed pages and user lists, their variables and
// referers, and the owner description of a feed's page.
#include "orvane/instagram/feed_requests.h"

#include "json/bounded_parse.h"
#include "json/json_writer.h"
#include "orvane/ascii_case.h"
#include "orvane/http/http_utils.h"
#include "orvane/instagram/internal_settings.h"
#include "orvane/instagram/page_extractors.h"
#include "orvane/instagram/request_templates.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram/tree_readers.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace orvane::instagram {

namespace {

// The query parameter goes in as the settings hold it (a checked
// name=value); the variables are URL-encoded.
std::string graphqlUrl(const std::string& query, const std::string& variables)
{
    // The query is put in as given, and only the variables are URL-encoded.
    return ServiceHosts::current().webOrigin() + "/graphql/query/?" + query +
           "&variables=" + orvane::http::UrlEncode(variables);
}

// {"<idKey>":"<id>","first":<first>[,"after":"<after>"]}; the writer
// escapes every control byte, so the text stays JSON whatever the cursor.
std::string pageVariables(const char* idKey, const std::string& id, const std::string& after, int first)
{
    std::ostringstream text;
    {
        // The inner scope ends the writer's life before the text is taken, so anything the writer
        // emits when destroyed is in the result.
        details::JsonWriter writer(text, true);
        writer.write(idKey, id);
        writer.write("first", first);
        // An empty cursor leaves the after member out.
        if (!after.empty())
            writer.write("after", after);
    }
    return text.str();
}

// One path segment: "/", "?", CR and LF encoded, and a name of dots alone
// ("." or "..") encoded too, so that no typed name changes the path or
// splits the Referer header. User names come out unchanged.
std::string pathSegment(const std::string& name)
{
    // A name of dots alone becomes one %2E per dot; for example, ".." gives "%2E%2E". A name such
    // as "a.b" is not dots alone and goes through UrlEncode. The empty test is needed because
    // find_first_not_of also gives npos for an empty name.
    if (name.find_first_not_of('.') == std::string::npos && !name.empty()) {
        std::string dots;
        for (std::string::size_type i = 0; i < name.size(); ++i)
            dots += "%2E";
        return dots;
    }
    return orvane::http::UrlEncode(name);
}

bool isTagPadding(char c)
{
    return c == '#' || c == ' ' || c == '\t' || c == '\n';
}

// Lowered in ASCII only, so a tag in another script keeps its UTF-8 bytes.
std::string tagName(const std::string& hashtag)
{
    std::string::size_type first = 0;
    std::string::size_type last = hashtag.size();
    // Example: "  #Café\n". The first loop skips two spaces and the #, the second drops the \n,
    // and "Café" is then lowered to "café" with the bytes of é unchanged.
    while (first < last && isTagPadding(hashtag[first]))
        ++first;
    while (last > first && isTagPadding(hashtag[last - 1]))
        --last;
    std::string name = hashtag.substr(first, last - first);
    for (char& c : name)
        c = asciiToLower(c);
    return name;
}

std::string usersQuery(const InternalSettigns& settings, SearchUsersType kind)
{
    switch (kind) {
    case Following:
        return settings.getFollowingQuery();
    case Followers:
        return settings.getFollowersQuery();
    default:
        // Any kind other than Following or Followers gives an empty query, and
        // searchUsersMakeRequest then returns an empty request.
        return {};
    }
}

bool presentAndTrue(const boost::optional<bool>& value)
{
    // An absent flag counts as false.
    return value.value_or(false);
}

} // namespace

std::string createSearchUserPostsVariables(const std::string& id, const std::string& after, int first)
{
    return pageVariables("id", id, after, first);
}

std::string createSearchLocationVariables(const std::string& id, const std::string& after, int first)
{
    return pageVariables("id", id, after, first);
}

std::string createSearchUsersVariables(const std::string& id, const std::string& after, int first)
{
    return pageVariables("id", id, after, first);
}

std::string createSearchTagVariables(const std::string& hashtag, const std::string& after, int first)
{
    // Tag pages take the trimmed, ASCII-lowered name under tag_name rather than an id.
    return pageVariables("tag_name", tagName(hashtag), after, first);
}

std::string makeSearchPhotosQuery2(const boost::shared_ptr<InternalSettigns>& settings, const std::string& id,
                                   const std::string& after, SearchPhotosType kind, std::string& variables)
{
    // An empty id or missing settings gives an empty URL and leaves variables untouched; so does
    // any kind the switch does not list.
    if (id.empty() || !settings)
        return {};
    std::string query;
    std::string text;
    switch (kind) {
    case UserPosts:
        query = settings->getUserPostsQuery();
        text = createSearchUserPostsVariables(id, after, settings->getUserPostsPageSize());
        break;
    case TagPosts:
        // A hashtag page lists a quarter of the page size (division toward zero).
        query = settings->getTagPostsQuery();
        // Example: a tags page size of 50 asks for 12 posts, and a size under 4 asks for 0.
        text = createSearchTagVariables(id, after, settings->getTagsPageSize() / 4);
        break;
    case LocationPosts:
        query = settings->getLocationPostsQuery();
        text = createSearchLocationVariables(id, after, settings->getLocationsPageSize());
        break;
    case SavedPosts:
        query = settings->getSavedPostQuery();
        // Saved posts reuse the user-posts variables and page size.
        text = createSearchUserPostsVariables(id, after, settings->getUserPostsPageSize());
        break;
    default:
        return {};
    }
    // variables is written only once a listed kind has built its text.
    variables = text;
    return graphqlUrl(query, text);
}

std::string makeSearchPhotosReferer(SearchPhotosType kind, const std::string& name)
{
    const std::string origin = ServiceHosts::current().webOrigin();
    switch (kind) {
    case UserPosts:
        // The name is encoded as one segment, so "a/b" cannot add a path level.
        return origin + "/" + pathSegment(name) + "/";
    case TagPosts:
        return origin + "/explore/tags/" + pathSegment(name) + "/";
    case LocationPosts:
        return origin + "/explore/locations/" + pathSegment(name) + "/";
    default:
        // Other kinds point at the site root and do not use the name.
        return origin + "/";
    }
}

std::string makeSearchPhotosRef(SearchPhotosType kind)
{
    switch (kind) {
    case UserPosts:
        return "users::show";
    case TagPosts:
        return "tags::show";
    case LocationPosts:
        return "locations::show";
    default:
        return {};
    }
}

std::string searchUsersGetType(SearchUsersType kind)
{
    switch (kind) {
    case Following:
        return "edge_follow";
    case Followers:
        return "edge_followed_by";
    default:
        return {};
    }
}

orvane::http::HttpSimpleRequest makeSearchPhotosRequest(const boost::shared_ptr<InternalSettigns>& settings,
                                                        const orvane::http::HttpCookies& cookies,
                                                        const std::string& id, const std::string& name,
                                                        const std::string& after, SearchPhotosType kind)
{
    std::string variables;
    const std::string url = makeSearchPhotosQuery2(settings, id, after, kind, variables);
    // The cookies are copied, so setIgViewProperties changes only this request's set and not the
    // caller's.
    orvane::http::HttpCookies viewCookies = cookies;
    setIgViewProperties(viewCookies);
    return prepareAjaxGetRequest(url, viewCookies, makeSearchPhotosReferer(kind, name));
}

orvane::http::HttpSimpleRequest searchUsersMakeRequest(const boost::shared_ptr<InternalSettigns>& settings,
                                                       const orvane::http::HttpCookies& cookies,
                                                       const std::string& referer, const std::string& id,
                                                       const std::string& after, int pageSize, SearchUsersType kind)
{
    // Both checks come before any settings call, so no request is built without an id, settings
    // and a query.
    if (id.empty() || !settings)
        return {};
    const std::string query = usersQuery(*settings, kind);
    if (query.empty())
        return {};
    const std::string url = graphqlUrl(query, createSearchUsersVariables(id, after, pageSize));
    return prepareAjaxGetRequest(url, cookies, referer);
}

orvane::http::HttpSimpleRequest searchUsersMakeRequest(const boost::shared_ptr<InternalSettigns>& settings,
                                                       int pageSize, const orvane::http::HttpCookies& cookies,
                                                       const std::string& referer, const std::string& id,
                                                       const std::string& after, SearchUsersType kind)
{
    if (!settings)
        return {};
    // Only the order of the parameters differs from the overload it calls.
    return searchUsersMakeRequest(settings, cookies, referer, id, after, pageSize, kind);
}

orvane::http::HttpSimpleRequest searchUsersMakeRequest(const boost::shared_ptr<InternalSettigns>& settings,
                                                       const orvane::http::HttpCookies& cookies,
                                                       const std::string& referer, const std::string& id,
                                                       const std::string& after, SearchUsersType kind)
{
    if (!settings)
        return {};
    // When no page size is given, the relationship page size from settings is used. settings is
    // checked first because it is dereferenced here.
    return searchUsersMakeRequest(settings, cookies, referer, id, after, settings->getRelationshipPageSize(), kind);
}

SearchPhotosQueryDescription parseSearchPhotosJsonResultAux(SearchPhotosType kind, std::string text)
{
    SearchPhotosQueryDescription description;
    description.type = kind;
    // An empty text gives a description with only the kind set.
    if (text.empty())
        return description;
    if (kind == LocationPosts) {
        PlaceDescription place;
        // A location page gives both a name and an id.
        from_json(json::parseBounded(extractLocationsPageJson(text)), place);
        description.name = place.name;
        description.id = place.id;
    } else if (kind == TagPosts) {
        // The data block is tried first, and the hashtag block only when that comes back empty. A
        // tag gives no id.
        std::string tagText = extractDataJson(text);
        if (tagText.empty())
            tagText = extractHashtagJson(text);
        TagDescription tag;
        from_json(json::parseBounded(tagText), tag);
        description.name = tag.name;
    } else {
        UserDescription user;
        from_json(json::parseBounded(extractUserJson(text)), user);
        description.name = user.username;
        description.id = user.id;
        description.followedByViewer = presentAndTrue(user.followedByViewer);
        description.isPrivate = presentAndTrue(user.isPrivate);
        description.requestedByViewer = presentAndTrue(user.requestedByViewer);
    }
    return description;
}

SearchPhotosQueryDescription parseSearchPhotosHtmlResult(SearchPhotosType kind, const std::string& page)
{
    // The three extractors are tried in this order. The first block that parses and gives a
    // non-empty name wins.
    for (const auto extract : {extractWindowSharedDataJson, extractWindowAdditionalDataLoadedJson,
                               extractGraphqlJson}) {
        try {
            // parseBounded, from_json and at-style reads can throw on a block, so each attempt is
            // wrapped.
            SearchPhotosQueryDescription description = parseSearchPhotosJsonResultAux(kind, extract(page));
            if (!description.name.empty())
                return description;
        } catch (const std::exception&) {
            // A block that does not read is passed over.
        }
    }
    // When no block gives a name, the result is default-constructed, so not even its type is set
    // to kind.
    return {};
}

} // namespace orvane::instagram
