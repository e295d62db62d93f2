/*
 * Creates library folders and tightens existing ones to owner-only permissions (owner_all) using
 * Boost.Filesystem. makeUserOnlyFolder creates a missing folder and then restricts it.
 * restrictLibraryFolders restricts the root and each source's download, story, highlights,
 * tagged-posts and thumbnail folders. Both share restrictFolder, which skips anything that is not
 * a directory and ignores permission errors.
 */
#include "library_folders.h"

#include "files/path_text.h"
#include "orvane/instagram2/storage_layout.h"
#include "orvane/instagram2/subscription_impl.h"

#include <boost/filesystem/operations.hpp>

namespace orvane::instagram2 {

namespace {

namespace fs = boost::filesystem;

void restrictFolder(const fs::path& folder)
{
    boost::system::error_code ignored;
    if (fs::is_directory(folder, ignored))
        fs::permissions(folder, fs::owner_all, ignored);
}

} // namespace

bool makeUserOnlyFolder(const std::wstring& folder)
{
    const fs::path path = files::toPath(folder);
    // The last is_directory accepts a folder that appeared between the first check and
    // create_directory, which returns false when the folder already exists.
    if (!fs::is_directory(path) && !fs::create_directory(path) && !fs::is_directory(path))
        return false;
    restrictFolder(path);
    return true;
}

void restrictLibraryFolders(const std::wstring& root, const std::vector<boost::shared_ptr<SubscriptionImpl>>& sources,
                            const std::wstring& databaseName)
{
    restrictFolder(files::toPath(root));
    for (const boost::shared_ptr<SubscriptionImpl>& source : sources) {
        for (const std::wstring& folder :
             {getDownloadPath(root, source), getDownloadPathStory(root, source), getDownloadPathHighlights(root, source),
              getDownloadPathTaggedPosts(root, source), getDownloadThumbPath(root, source, databaseName)})
            restrictFolder(files::toPath(folder));
    }
}

} // namespace orvane::instagram2
