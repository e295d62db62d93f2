#pragma once
// The photo library's folders are its user's alone (0700): they name the
// sources the user follows and hold their photos. New ones are made so and
// those of an earlier run are tightened when the library loads.
//
//     if (!makeUserOnlyFolder(getDownloadPath(root, source))) ...;
//     restrictLibraryFolders(root, subscriptions->subscriptions(), L"nimbra");

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace orvane::instagram2 {

class SubscriptionImpl;

// Makes `folder` when it is missing and restricts it to its user; true when
// the folder is there. Throws when it cannot be made at all.
bool makeUserOnlyFolder(const std::wstring& folder);

// Restricts `root` and every existing folder of each source (its own, the
// story, highlights and tagged ones, its thumbnails of the database
// `databaseName`) to their user; one that cannot be changed is left as it is.
void restrictLibraryFolders(const std::wstring& root, const std::vector<boost::shared_ptr<SubscriptionImpl>>& sources,
                            const std::wstring& databaseName);

} // namespace orvane::instagram2
