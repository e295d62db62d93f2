#pragma once
// SoftwareUpdate::FolderSwap: replaces an application folder by a copy of
// another one so that the installed path holds the whole old or the whole
// new tree at every moment. The copy is made beside the target under a
// hidden sibling name (".<name>.update-<uuid>"), the files that only the
// installation has are carried into it, it is flushed, then exchanged with
// the target in one rename; the old tree is removed from the sibling name
// afterwards. The copy is locked (flock) while the swap works on it, so that
// a start cleaning up beside the installation leaves it alone.
#include <QString>

#include <functional>

namespace SoftwareUpdate::FolderSwap {

// Places where a test may stop the process (see Installer).
enum class Step { Copying, Swapped };

// ".<name>.update-" : the prefix of the sibling folders of `target`.
QString siblingPrefix(const QString& target);

// Removes the sibling folders that interrupted swaps left beside `target`:
// only real folders (no links) named by the prefix and a UUID, and none
// that a running swap holds. False when one of them could not be removed.
bool removeStaleSiblings(const QString& target);

// Copies `source` beside `target`, adds what only `target` holds and
// exchanges the two. `reached` is called at each step. On failure the
// sibling is removed, `target` is left as it was and `error` tells why.
bool replace(const QString& source, const QString& target, const std::function<void(Step)>& reached,
             QString* error);

} // namespace SoftwareUpdate::FolderSwap
