#pragma once
// The only implementation of InternalSettigns: one member per getter, each
// read from the settings document or left at its built-in value.

#include "orvane/instagram/internal_settings.h"

#include <string>

namespace orvane::instagram {

class InternalSettignsFromJson : public InternalSettigns {
public:
    // Every built-in value.
    InternalSettignsFromJson();
    // Throws the JSON library's parse error when `json` does not parse.
    explicit InternalSettignsFromJson(const std::string& json);

    std::string getLikesQuery() const override { return likesQuery_; }
    std::string getTagPostsQuery() const override { return tagPostsQuery_; }
    std::string getLocationPostsQuery() const override { return locationPostsQuery_; }
    std::string getUserPostsQuery() const override { return userPostsQuery_; }
    std::string getSavedPostQuery() const override { return savedPostQuery_; }
    std::string getCommentsQuery() const override { return commentsQuery_; }
    int getUserPostsPageSize() const override { return userPostsPageSize_; }
    int getTagsPageSize() const override { return tagsPageSize_; }
    int getLocationsPageSize() const override { return locationsPageSize_; }
    int getRelationshipPageSize() const override { return relationshipPageSize_; }
    int getFollowersPageSize() const override { return followersPageSize_; }
    int getCommentsPageSize() const override { return commentsPageSize_; }
    int getTaggedPostsPageSize() const override { return taggedPostsPageSize_; }
    std::string getFollowingQuery() const override { return followingQuery_; }
    std::string getFollowersQuery() const override { return followersQuery_; }
    std::string getReceiveAllHighlightsInfoQuery() const override { return receiveAllHighlightsInfoQuery_; }
    std::string getReceiveStoriesHighlightsContentQuery() const override
    {
        return receiveStoriesHighlightsContentQuery_;
    }
    std::string getTaggedPostsQuery() const override { return taggedPostsQuery_; }

private:
    std::string likesQuery_;
    std::string tagPostsQuery_;
    std::string locationPostsQuery_;
    std::string userPostsQuery_;
    std::string savedPostQuery_;
    std::string commentsQuery_;
    std::string followingQuery_;
    std::string followersQuery_;
    std::string receiveAllHighlightsInfoQuery_;
    std::string receiveStoriesHighlightsContentQuery_;
    std::string taggedPostsQuery_;
    int userPostsPageSize_;
    int tagsPageSize_;
    int locationsPageSize_;
    int relationshipPageSize_;
    int commentsPageSize_;
    int followersPageSize_;
    int taggedPostsPageSize_;
};

} // namespace orvane::instagram
