#pragma once
// The library database file: its tables, the per-connection pragmas and the
// way a file of an older release is brought to the current version.

#include "orvane/SQLiteConnection.h"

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

    // Opens or creates the file at the UTF-8 `path` (user-only), refuses a
    // version it cannot read before writing anything, sets the connection's
    // pragmas and brings the file to Version in one transaction. A failed
    // migration is written to standard error, rolled back and rethrown.
    static sqlite::ConnectionPtr open(const std::string& path);

    // The statements of the steps from `fromVersion` (16 or more) to
    // `toVersion`.
    static std::vector<std::string> migrationStatements(std::uint16_t fromVersion, std::uint16_t toVersion);

    // Creates the file when missing and narrows it to its owner.
    static void restrictToOwner(const std::string& path);
};

} // namespace orvane::instagram2
