#include "instagram2/database_rescue.h"

#include "instagram2/database_schema.h"
#include "orvane/SQLiteDataReader.h"
#include "orvane/SQLiteStatement.h"
#include "orvane/encoding.h"

#include <boost/throw_exception.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace orvane::instagram2 {

namespace {

using sqlite::Connection;
using LockType = Connection::LockType;

enum class BackupState { Missing, Damaged, Unreadable, Empty, HoldsRows };

bool exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

[[noreturn]] void throwErrno(const std::string& what)
{
    BOOST_THROW_EXCEPTION(std::system_error(errno, std::generic_category(), what));
}

BackupState inspectBackup(const std::string& path)
{
    if (!exists(path))
        return BackupState::Missing;
    try {
        sqlite::ConnectionPtr backup = Connection::open(path, sqlite::open_readwrite);
        LockType lock(*backup);
        try {
            LibrarySchema::requireSound(*backup, lock);
        } catch (const DatabaseDamagedException&) {
            return BackupState::Damaged;
        }
        for (const char* table : LibrarySchema::Tables) {
            if (!backup->has_table(lock, table))
                continue;
            // Names from the list above, never from the file.
            sqlite::StatementPtr any = backup->statement(lock, std::string("SELECT 1 FROM ") + table + " LIMIT 1");
            if (!any->reader(lock)->eof())
                return BackupState::HoldsRows;
        }
        return BackupState::Empty;
    } catch (const std::exception&) {
        // Busy, unreadable or gone: neither restored from nor set aside.
        return BackupState::Unreadable;
    }
}

// "<path>.damaged-20240102T030405Z", with "-2", "-3", ... when taken.
std::string freeDamagedName(const std::string& path)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = path + ".damaged-" + stamp;
    std::string name = base;
    for (int n = 2; exists(name); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

void syncFolderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The file gets its second name; a write-ahead log that did not go into it
// at close goes along, so it never meets the copy that takes the place.
std::string setAside(const std::string& path)
{
    const std::string name = freeDamagedName(path);
    if (::link(path.c_str(), name.c_str()) != 0)
        throwErrno("cannot keep " + path + " as " + name);
    const std::string log = path + "-wal";
    if (exists(log)) {
        if (::link(log.c_str(), (name + "-wal").c_str()) != 0 || ::unlink(log.c_str()) != 0)
            throwErrno("cannot keep " + log + " beside " + name);
    }
    return name;
}

// The backup file itself goes aside: the load would write over it in place.
void moveBackupAside(const std::string& path)
{
    const std::string name = freeDamagedName(path);
    if (::rename(path.c_str(), name.c_str()) != 0)
        throwErrno("cannot keep " + path + " as " + name);
}

} // namespace

std::string restoreBackup(const std::string& databasePath, const std::string& backupPath)
{
    // Only a restore that was killed leaves this name behind: a partial copy.
    const std::string staging = databasePath + ".restoring";
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        ::unlink((staging + suffix).c_str());
    LibrarySchema::restrictToOwner(staging);
    {
        sqlite::ConnectionPtr copy = Connection::open(staging, sqlite::open_readwrite);
        copy->backup(backupPath, true);
        copy->close();
    }
    const std::string keptAs = exists(databasePath) ? setAside(databasePath) : std::string();
    if (::rename(staging.c_str(), databasePath.c_str()) != 0)
        throwErrno("cannot put the backup in place of " + databasePath);
    syncFolderOf(databasePath);
    return keptAs;
}

OpenedLibrary openLibraryDatabase(const std::string& databasePath, const std::string& backupPath)
{
    const std::wstring path = utf8_to_wstring(databasePath);
    OpenedLibrary opened;
    // Without a backup file there is nothing to keep: a missing table is made.
    const MissingTables missing = exists(backupPath) ? MissingTables::Refuse : MissingTables::Create;
    bool damaged = false;
    try {
        opened.database = DataBase::create(path, missing);
        return opened;
    } catch (const DatabaseDamagedException& e) {
        damaged = true;
        opened.damage = e.what();
    } catch (const DatabaseTablesMissingException& e) {
        opened.damage = e.what();
    }

    const BackupState backup = inspectBackup(backupPath);
    if (backup == BackupState::Damaged)
        moveBackupAside(backupPath);
    const bool usable = backup == BackupState::HoldsRows || (damaged && backup == BackupState::Empty);
    if (!usable) {
        if (damaged)
            BOOST_THROW_EXCEPTION(DatabaseDamagedException(opened.damage));
        // A new library, or no rows to lose: the tables are made.
        opened.damage.clear();
        opened.database = DataBase::create(path, MissingTables::Create);
        return opened;
    }
    opened.setAside = restoreBackup(databasePath, backupPath);
    opened.restored = true;
    opened.database = DataBase::create(path, MissingTables::Create);
    return opened;
}

} // namespace orvane::instagram2
