/*
 * Wraps an InternalSettigns so that each query getter passes its value through isQueryParameter. A
 * value that fails the check is reported through the warning callback and replaced by the built-in
 * settings' value for the same query. Page sizes pass through unchecked. At creation, a null
 * settings pointer is replaced by the built-in settings.
 */
#include "instagram2/checked_client_settings.h"

#include <boost/make_shared.hpp>

namespace orvane::instagram2 {

namespace {

using orvane::instagram::InternalSettigns;
using Query = std::string (InternalSettigns::*)() const;

class CheckedClientSettings : public InternalSettigns {
public:
    CheckedClientSettings(boost::shared_ptr<InternalSettigns> settings, SettingWarning warn)
        : settings_(std::move(settings)), warn_(std::move(warn))
    {
    }

    // Each label names its query in the warning text, e.g. "the likes query of the client settings
    // is not one name=value pair; the built-in one is used".
    std::string getLikesQuery() const override { return checked(&InternalSettigns::getLikesQuery, "likes"); }
    std::string getTagPostsQuery() const override { return checked(&InternalSettigns::getTagPostsQuery, "tag posts"); }
    std::string getLocationPostsQuery() const override
    {
        return checked(&InternalSettigns::getLocationPostsQuery, "location posts");
    }
    std::string getUserPostsQuery() const override
    {
        return checked(&InternalSettigns::getUserPostsQuery, "user posts");
    }
    std::string getSavedPostQuery() const override { return checked(&InternalSettigns::getSavedPostQuery, "saved posts"); }
    std::string getCommentsQuery() const override { return checked(&InternalSettigns::getCommentsQuery, "comments"); }
    int getUserPostsPageSize() const override { return settings_->getUserPostsPageSize(); }
    int getTagsPageSize() const override { return settings_->getTagsPageSize(); }
    int getLocationsPageSize() const override { return settings_->getLocationsPageSize(); }
    int getRelationshipPageSize() const override { return settings_->getRelationshipPageSize(); }
    int getFollowersPageSize() const override { return settings_->getFollowersPageSize(); }
    int getCommentsPageSize() const override { return settings_->getCommentsPageSize(); }
    int getTaggedPostsPageSize() const override { return settings_->getTaggedPostsPageSize(); }
    std::string getFollowingQuery() const override { return checked(&InternalSettigns::getFollowingQuery, "following"); }
    std::string getFollowersQuery() const override { return checked(&InternalSettigns::getFollowersQuery, "followers"); }
    std::string getReceiveAllHighlightsInfoQuery() const override
    {
        return checked(&InternalSettigns::getReceiveAllHighlightsInfoQuery, "highlight reels");
    }
    std::string getReceiveStoriesHighlightsContentQuery() const override
    {
        return checked(&InternalSettigns::getReceiveStoriesHighlightsContentQuery, "stories");
    }
    std::string getTaggedPostsQuery() const override
    {
        return checked(&InternalSettigns::getTaggedPostsQuery, "tagged posts");
    }

private:
    // Calls the chosen member on the wrapped settings through the pointer to member, so one
    // routine serves every query. The check runs on every call, so a rejected query warns each
    // time it is asked for.
    std::string checked(Query query, const char* name) const
    {
        std::string value = ((*settings_).*query)();
        if (orvane::instagram::isQueryParameter(value))
            return value;
        if (warn_)
            warn_(std::string("the ") + name + " query of the client settings is not one name=value pair; "
                                               "the built-in one is used");
        // Created once, at the first rejected query, and shared by all wrappers after that. Its
        // value is returned without being checked.
        static const boost::shared_ptr<InternalSettigns> builtIn = InternalSettigns::createDefault();
        return ((*builtIn).*query)();
    }

    // Held shared, so the wrapped settings live as long as this wrapper.
    const boost::shared_ptr<InternalSettigns> settings_;
    const SettingWarning warn_;
};

} // namespace

boost::shared_ptr<orvane::instagram::InternalSettigns> checkedClientSettings(
    const boost::shared_ptr<orvane::instagram::InternalSettigns>& settings, const SettingWarning& warn)
{
    // A null `settings` is replaced by the built-in settings, whose queries then go through the
    // same check.
    return boost::make_shared<CheckedClientSettings>(settings ? settings : InternalSettigns::createDefault(), warn);
}

} // namespace orvane::instagram2
