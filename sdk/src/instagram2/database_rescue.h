#pragma once
// Opening the library database for the core's load: a file that fails the
// quick check, or that was lost, emptied or robbed of a table while the
// backup beside it holds rows, gives way to that backup. The file it
// replaces keeps its bytes under "<database>.damaged-<UTC time>"; nothing
// is deleted.
//
//     OpenedLibrary opened = openLibraryDatabase(".nimbra.sqlite", ".nimbra.sqlite.backup");
//     if (opened.restored) ...   // tell the user once

#include "orvane/instagram2/database.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace orvane::instagram2 {

struct OpenedLibrary {
    boost::shared_ptr<DataBase> database;
    // The backup took the file's place; `damage` says why and `setAside`
    // where the file went ("" when there was none).
    bool restored = false;
    std::string damage;
    std::string setAside;
};

// Paths in UTF-8. Throws DatabaseDamagedException when the file fails the
// quick check and no sound backup exists (the file is left as it was), and
// whatever DataBase::create throws otherwise. A backup that fails the quick
// check is moved aside the same way before the load can write over it.
OpenedLibrary openLibraryDatabase(const std::string& databasePath, const std::string& backupPath);

// Puts a copy of the backup at `databasePath`: the copy is made beside it
// and renamed into place, after the file there (if any) got its second name
// "<database>.damaged-<UTC time>"; a kill at any instant leaves either the
// old file or the copy in place. Returns the second name ("" when no file
// was there). Throws when the copy or the rename fails.
std::string restoreBackup(const std::string& databasePath, const std::string& backupPath);

} // namespace orvane::instagram2
