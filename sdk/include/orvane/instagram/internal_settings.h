#pragma once
// The photo-service client's settings that may change without a release:
// the GraphQL query identifiers of the web client's list queries and the
// page sizes it asks for. Read from a flat JSON settings document; every key
// missing or unusable keeps its built-in value, so "{}" gives the built-in
// client. Immutable once made; shared between threads.
//
//     auto settings = InternalSettigns::createFromJson(R"({"tagsPageSize": 8})");
//     settings->getTagsPageSize();   // 8
//     settings->getLikesQuery();     // "query_hash=d5d763b1e2acf209d62d22d184488e57"

#include <boost/shared_ptr.hpp>

#include <string>

namespace orvane::instagram {

// (The class name is spelled so.)
class InternalSettigns {
public:
    // Throws the JSON library's parse error when `json` is not one
    // well-formed JSON value (an empty text included).
    static boost::shared_ptr<InternalSettigns> createFromJson(const std::string& json);
    static boost::shared_ptr<InternalSettigns> createDefault();

    // A query is one URL query parameter, "name=value", put verbatim in
    // front of a request's GraphQL variables.
    virtual std::string getLikesQuery() const = 0;
    virtual std::string getTagPostsQuery() const = 0;
    virtual std::string getLocationPostsQuery() const = 0;
    virtual std::string getUserPostsQuery() const = 0;
    virtual std::string getSavedPostQuery() const = 0;
    virtual std::string getCommentsQuery() const = 0;
    virtual int getUserPostsPageSize() const = 0;
    virtual int getTagsPageSize() const = 0;
    virtual int getLocationsPageSize() const = 0;
    virtual int getRelationshipPageSize() const = 0;
    virtual int getFollowersPageSize() const = 0;
    virtual int getCommentsPageSize() const = 0;
    virtual int getTaggedPostsPageSize() const = 0;
    virtual std::string getFollowingQuery() const = 0;
    virtual std::string getFollowersQuery() const = 0;
    virtual std::string getReceiveAllHighlightsInfoQuery() const = 0;
    virtual std::string getReceiveStoriesHighlightsContentQuery() const = 0;
    virtual std::string getTaggedPostsQuery() const = 0;

    virtual ~InternalSettigns();
};

// One "name=value" of letters, digits, "_" and "-", the form of the built-in
// queries. The builders put a query into request addresses unencoded, so
// anything else ("a&b=c", "x y", "") would change what the request asks.
bool isQueryParameter(const std::string& text);

} // namespace orvane::instagram
