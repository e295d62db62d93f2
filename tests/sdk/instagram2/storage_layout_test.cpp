// Folder layout of a library and the stored path form.
#include "orvane/instagram2/photo.h"
#include "orvane/instagram2/storage_layout.h"

#include <boost/filesystem/path.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane::instagram2;
namespace fs = boost::filesystem;

namespace {

// Only what the layout reads: title, type, display name.
class NamedSource : public Subscription {
public:
    NamedSource(Type type, std::string title, std::string displayName = {})
        : type_(type), title_(std::move(title)), displayName_(std::move(displayName))
    {
    }
    // Only title, displayName and type give real values; every other override returns an empty,
    // zero or fixed value.
    std::string title() const override { return title_; }
    std::string displayName() const override { return displayName_; }
    Type type() const override { return type_; }

    std::string id() const override { return {}; }
    std::string identifier() const override { return {}; }
    bool getFinished() const override { return false; }
    bool isPrivate() const override { return false; }
    std::string originUrl() const override { return {}; }
    OverflowBehavior overflowBehavior() const override { return StopAtOverflow; }
    void setOverflowBehavior(OverflowBehavior) override {}
    std::uint64_t totalMediaCount() const override { return 0; }
    std::uint64_t photosCount() const override { return 0; }
    std::uint64_t videosCount() const override { return 0; }
    std::uint64_t storiesCount() const override { return 0; }
    std::uint64_t highlightsCount() const override { return 0; }
    std::uint64_t taggedPostsCount() const override { return 0; }
    boost::shared_ptr<Photo> getPhotoAt(int) override { return {}; }
    boost::shared_ptr<Photo> profilePic() const override { return {}; }
    SubscriptionFilter filter() const override { return {}; }
    void attribute(const std::string&, const std::string&) override {}
    std::string attribute(const std::string&) const override { return {}; }
    std::chrono::system_clock::time_point lastUpdateTime() const override { return {}; }
    std::chrono::system_clock::time_point dateAdded() const override { return {}; }
    std::string query() const override { return {}; }
    bool initialized() const override { return true; }
    std::wstring downloadsFolderPath() const override { return {}; }

private:
    Type type_;
    std::string title_;
    std::string displayName_;
};

boost::shared_ptr<Subscription> source(Subscription::Type type, const std::string& title,
                                       const std::string& displayName = {})
{
    return boost::make_shared<NamedSource>(type, title, displayName);
}

// Converts the wide path to its narrow string form, so results compare against plain string
// literals.
std::string utf8(const std::wstring& path)
{
    return fs::path(path).string();
}

} // namespace

TEST(StorageLayout, SourceFoldersFollowTheSourceKindAndStayOneElementBelowTheRoot)
{
    // A tag folder is "#" plus the title, and a location uses its display name with the id in
    // brackets. ":", "/" and a tab become "_", so "a/../.." stays one element. "con" in any case
    // gets a leading "_". Saved and Unresolved sources use the title as a user does.
    const struct {
        Subscription::Type type;
        std::string title;
        std::string displayName;
        std::string folder;
    } cases[] = {
        {Subscription::User, "jane.doe", "", "/lib/jane.doe"},
        {Subscription::Tag, "sunset", "", "/lib/#sunset"},
        {Subscription::Location, "123", "Cafe: Blue/Green", "/lib/Cafe_ Blue_Green (123)"},
        {Subscription::User, "con", "", "/lib/_con"},
        {Subscription::User, "CoN", "", "/lib/_CoN"},
        {Subscription::Saved, "jane.doe", "", "/lib/jane.doe"},
        {Subscription::Unresolved, "jane.doe", "", "/lib/jane.doe"},
        {Subscription::User, "a/../..", "", "/lib/a_.._.."},
        {Subscription::User, "tab\there", "", "/lib/tab_here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(utf8(getDownloadPath(L"/lib", source(c.type, c.title, c.displayName))), c.folder);
    }
}

TEST(StorageLayout, TitlesMadeOfDotsOrNothingStillGetAFolderStrictlyBelowTheRoot)
{
    // 300 characters, longer than the 255 checked below for a folder name.
    const std::string longName(300, 'x');
    for (const std::string& title : std::vector<std::string>{".", "..", "", "...", longName}) {
        SCOPED_TRACE(title);
        const fs::path folder(getDownloadPath(L"/lib", source(Subscription::User, title)));
        // Each title still gives a folder directly under /lib whose name is neither ".", ".." nor
        // empty, has at most 255 characters, and is already normal.
        EXPECT_EQ(folder.parent_path(), fs::path("/lib"));
        const std::string name = folder.filename().string();
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
        EXPECT_FALSE(name.empty());
        EXPECT_LE(name.size(), 255u);
        EXPECT_EQ(folder.lexically_normal(), folder);
    }
}

TEST(StorageLayout, KindFoldersAndThumbnailFolderLieInTheSourceFolder)
{
    // The story, highlights and tagged folders, and the ".thumb." folder named with the given
    // suffix, all sit inside the source folder.
    const auto jane = source(Subscription::User, "jane.doe");
    EXPECT_EQ(utf8(getDownloadPathStory(L"/lib", jane)), "/lib/jane.doe/story");
    EXPECT_EQ(utf8(getDownloadPathHighlights(L"/lib", jane)), "/lib/jane.doe/highlights");
    EXPECT_EQ(utf8(getDownloadPathTaggedPosts(L"/lib", jane)), "/lib/jane.doe/tagged");
    EXPECT_EQ(utf8(getDownloadThumbPath(L"/lib", jane, L"nimbra")), "/lib/jane.doe/.thumb.nimbra");
}

TEST(StorageLayout, UncleanRootsGiveTheSameFolderAsTheCleanRoot)
{
    const auto jane = source(Subscription::User, "jane.doe");
    // A trailing slash, a "." element, a ".." element and doubled slashes all reduce to the root
    // /lib.
    for (const std::wstring root : {L"/lib/", L"/lib/.", L"/x/../lib", L"/./lib//"}) {
        SCOPED_TRACE(utf8(root));
        EXPECT_EQ(utf8(getDownloadPath(root, jane)), "/lib/jane.doe");
        EXPECT_EQ(utf8(getDownloadPathStory(root, jane)), "/lib/jane.doe/story");
    }
}

TEST(StorageLayout, PathsAreStoredRelativeToTheRootAndMadeAbsoluteAgain)
{
    // A relative stored path is joined to the folder as it stands, "../" included, without
    // collapsing it.
    const struct {
        std::wstring folder, stored, absolute;
    } pairs[] = {
        {L"/a/b", L"c/d.jpg", L"/a/b/c/d.jpg"},
        {L"/a/b", L"../x.jpg", L"/a/b/../x.jpg"},
    };
    for (const auto& p : pairs)
        EXPECT_EQ(utf8(normalizePath(p.folder, p.stored)), utf8(p.absolute));
    // An absolute stored path comes back unchanged, and an empty one gives the folder itself.
    EXPECT_EQ(utf8(normalizePath(L"/a/b", L"/x/y.jpg")), "/x/y.jpg");
    EXPECT_EQ(utf8(normalizePath(L"/a/b", L"")), "/a/b");

    // denormalizePath makes a path inside the folder relative, makes one outside it relative with
    // "../", and leaves an already relative path as it is.
    EXPECT_EQ(utf8(denormalizePath(L"/a/b", L"/a/b/c/d.jpg")), "c/d.jpg");
    EXPECT_EQ(utf8(denormalizePath(L"/a/b", L"/a/x.jpg")), "../x.jpg");
    EXPECT_EQ(utf8(denormalizePath(L"/a/b", L"c/d.jpg")), "c/d.jpg");
}

TEST(SubscriptionFilter, DatesCompareEqualWhenBothUnboundedAndSwitchesExactly)
{
    // Two different negative from-dates compare equal, while a changed to-date or
    // downloadTaggedPosts flag makes the filters differ.
    SubscriptionFilter a, b;
    a.fromDateTime = -1;
    b.fromDateTime = -7;
    EXPECT_TRUE(a == b);
    b.toDateTime = 5;
    EXPECT_FALSE(a == b);
    b = a;
    b.downloadTaggedPosts = true;
    EXPECT_TRUE(a != b);

    SubscriptionFilter onlyVideos;
    // With photos, stories and highlights off, only videos stay on; a default filter is not
    // video-only.
    onlyVideos.downloadPhotos = onlyVideos.downloadStories = onlyVideos.downloadHighlights = false;
    EXPECT_TRUE(SubscriptionFilterHelper::downloadOnlyVideos(onlyVideos));
    EXPECT_FALSE(SubscriptionFilterHelper::downloadOnlyStories(onlyVideos));
    EXPECT_FALSE(SubscriptionFilterHelper::downloadOnlyVideos(SubscriptionFilter()));
}
