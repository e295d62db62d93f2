#pragma once
// The library database file: its tables, the per-connection pragmas and the
// way a file of an older release is brought to the current version.

#include "orvane/SQLiteConnection.h"
#include "orvane/instagram2/database.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::instagram2 {

struct MigrationStatements {
    static const std::vector<std::string> toVersion17;
    static const std::vector<std::string> toVersion19;
    static const std::vector<std::string> toVersion20;
};

class LibrarySchema {
public:
    static constexpr int Version = 20;
    // The tables that hold the library's rows.
    static constexpr const char* Tables[] = {"subscriptions", "intervals", "photos"};

    // Opens or creates the file at the UTF-8 `path` (user-only), refuses
    // what DataBase::create refuses before writing anything, sets the
    // connection's pragmas and brings the file to Version in one
    // transaction. A failed migration is written to standard error, rolled
    // back and rethrown.
    //
    // The stored version counts only as a decimal integer within 64 bits.
    // When it is missing or anything else, the columns decide: the layout
    // of versions 17 to 19 is taken as 19 (the version-19 step's deletions
    // are not run on a guess), a source table with the old content columns as 10
    // (each missing column is added) or, when it has them all, 16; a file
    // whose source table shows neither layout is refused as unsupported.
    static sqlite::ConnectionPtr open(const std::string& path, MissingTables missing = MissingTables::Create);

    // Throws DatabaseDamagedException unless the database passes SQLite's
    // quick check.
    static void requireSound(sqlite::Connection& db, const sqlite::Connection::LockType& lock);

    // The statements of the steps from `fromVersion` (16 or more) to
    // `toVersion`.
    static std::vector<std::string> migrationStatements(std::uint16_t fromVersion, std::uint16_t toVersion);

    // Creates the file when missing and narrows it to its owner.
    static void restrictToOwner(const std::string& path);
};

} // namespace orvane::instagram2
