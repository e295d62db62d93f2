#pragma once
// Base::Linux::userRuntimeFolder: a folder only this user can enter, for
// files other users must neither read nor plant (the single-instance key and
// its locks): $XDG_RUNTIME_DIR when it is such a folder, else
// <temporary folder>/runtime-<uid>, made with mode 0700. A folder that is a
// link, belongs to another user or lets others in is never used.
#include <QString>

namespace Base::Linux {

// The folder, or "" when none can be had.
QString userRuntimeFolder();

} // namespace Base::Linux
