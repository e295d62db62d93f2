#pragma once
// The requests of one page of a post feed (a user's posts, a hashtag, a
// location, saved posts) and of a followers or following list, as the
// service's web client sends them: a GET of the GraphQL endpoint with a
// query identifier from the client settings and compact JSON variables,
// the XMLHttpRequest header set and the referer of the feed's page. Also
// the short description of a feed's owner read from its page.
//
//     auto request = makeSearchPhotosRequest(settings, {}, "123", "some.user", "", UserPosts);
//     // GET https://<web host>/graphql/query/?query_hash=...&variables=%7B%22id%22%3A%22123%22...
//
// Nothing is sent and nothing is kept; any thread.

#include "orvane/http/http_records.h"
#include "orvane/instagram/descriptions.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace orvane::instagram {

class InternalSettigns;

// A feed's owner as its page describes it.
struct SearchPhotosQueryDescription {
    // The kind asked for; OtherMedia (0) when nothing was found.
    SearchPhotosType type = OtherMedia;
    // A user's or a location's id; empty for a hashtag.
    std::string id;
    // A user name, a hashtag or a location's name; empty: not found.
    std::string name;
    bool followedByViewer = false;
    bool isPrivate = false;
    bool requestedByViewer = false;
};

// The GraphQL URL of one page of feed kind 1 to 4, and its variables text
// in `variables`. "" for an empty id, null settings or another kind; then
// `variables` keeps its value.
std::string makeSearchPhotosQuery2(const boost::shared_ptr<InternalSettigns>& settings, const std::string& id,
                                   const std::string& after, SearchPhotosType kind, std::string& variables);

// {"id":...,"first":...,"after":...}; "after" only when not empty.
std::string createSearchUserPostsVariables(const std::string& id, const std::string& after, int first);
std::string createSearchLocationVariables(const std::string& id, const std::string& after, int first);
std::string createSearchUsersVariables(const std::string& id, const std::string& after, int first);
// {"tag_name":...,"first":...,"after":...}: the tag without leading and
// trailing "#", blanks, tabs and line feeds, letters A-Z lowered.
std::string createSearchTagVariables(const std::string& hashtag, const std::string& after, int first);

// The page on which such a feed is shown: /<user>/, /explore/tags/<tag>/,
// /explore/locations/<id>/, or / for another kind; the name is one encoded
// path segment.
std::string makeSearchPhotosReferer(SearchPhotosType kind, const std::string& name);
// "users::show", "tags::show", "locations::show"; "" for another kind.
std::string makeSearchPhotosRef(SearchPhotosType kind);
// "edge_follow", "edge_followed_by"; "" for another kind.
std::string searchUsersGetType(SearchUsersType kind);

// One page of a post feed. With an empty id, null settings or a kind
// outside 1 to 4 the request has an empty URL.
orvane::http::HttpSimpleRequest makeSearchPhotosRequest(const boost::shared_ptr<InternalSettigns>& settings,
                                                        const orvane::http::HttpCookies& cookies,
                                                        const std::string& id, const std::string& name,
                                                        const std::string& after, SearchPhotosType kind);

// One page of a following (1) or followers (2) list; a default request for
// an empty id, null settings, another kind or an empty query setting.
orvane::http::HttpSimpleRequest searchUsersMakeRequest(const boost::shared_ptr<InternalSettigns>& settings,
                                                       const orvane::http::HttpCookies& cookies,
                                                       const std::string& referer, const std::string& id,
                                                       const std::string& after, int pageSize, SearchUsersType kind);
orvane::http::HttpSimpleRequest searchUsersMakeRequest(const boost::shared_ptr<InternalSettigns>& settings,
                                                       int pageSize, const orvane::http::HttpCookies& cookies,
                                                       const std::string& referer, const std::string& id,
                                                       const std::string& after, SearchUsersType kind);
// The page size of the settings' getRelationshipPageSize().
orvane::http::HttpSimpleRequest searchUsersMakeRequest(const boost::shared_ptr<InternalSettigns>& settings,
                                                       const orvane::http::HttpCookies& cookies,
                                                       const std::string& referer, const std::string& id,
                                                       const std::string& after, SearchUsersType kind);

// The owner of a feed of `kind` from a JSON text: a location page's
// "LocationsPage" (kind 3), a hashtag's "data" or "hashtag" (kind 2), else
// a "user". An empty text gives the kind and nothing else. Throws the JSON
// library's errors when the cut-out text is not JSON (an empty one too).
SearchPhotosQueryDescription parseSearchPhotosJsonResultAux(SearchPhotosType kind, std::string json);
// The same from a page's shared data, additional data or "graphql" block,
// the first that names the owner; kind 0 and an empty name when none does.
// Never throws.
SearchPhotosQueryDescription parseSearchPhotosHtmlResult(SearchPhotosType kind, const std::string& page);

} // namespace orvane::instagram
