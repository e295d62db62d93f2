// Base::Linux::CrashDatabase: report folders and the uploads switch.
#include "Base/Linux/CrashDatabase.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace Base::Linux {
namespace {

// Report folders get owner-only access, so no other user can read them.
constexpr QFileDevice::Permissions ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

bool makePrivateFolder(const QString& path)
{
    // mkpath also succeeds on an existing folder; the permissions are then set on the last folder
    // only, and either step failing gives false.
    return QDir().mkpath(path) && QFile::setPermissions(path, ownerOnly);
}

int countReports(const QString& folder)
{
    // Only regular files ending in ".report" count; a missing folder counts 0.
    return QDir(folder).entryList({QStringLiteral("*.report")}, QDir::Files).size();
}

} // namespace

CrashDatabase::CrashDatabase(QString folder) : folder_(std::move(folder)) {}

CrashDatabase* CrashDatabase::initialize(const QString& folder)
{
    // A relative folder is resolved once against the current directory, so every later path is
    // absolute.
    const QString absolute = QDir(folder).absolutePath();
    // The throwaway instance only supplies the subfolder names; any folder that cannot be made
    // returns nullptr. The object after it is heap-allocated and handed to the caller.
    CrashDatabase probe(absolute);
    if (!makePrivateFolder(absolute) || !makePrivateFolder(probe.pendingFolder())
        || !makePrivateFolder(probe.completedFolder()) || !makePrivateFolder(probe.newFolder()))
        return nullptr;
    return new CrashDatabase(absolute);
}

QString CrashDatabase::pendingFolder() const { return folder_ + QStringLiteral("/pending"); }
QString CrashDatabase::completedFolder() const { return folder_ + QStringLiteral("/completed"); }
QString CrashDatabase::newFolder() const { return folder_ + QStringLiteral("/new"); }
int CrashDatabase::pendingReports() const { return countReports(pendingFolder()); }
int CrashDatabase::completedReports() const { return countReports(completedFolder()); }

void CrashDatabase::setUploadsEnabled(bool enabled)
{
    // QSaveFile writes to a temporary and replaces the settings file on commit, so a reader never
    // sees half a line; if opening fails, the old setting stays.
    QSaveFile file(folder_ + QStringLiteral("/settings"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(enabled ? "uploads_enabled=1\n" : "uploads_enabled=0\n");
        file.commit();
    }
}

bool CrashDatabase::uploadsEnabled() const
{
    QFile file(folder_ + QStringLiteral("/settings"));
    // Anything other than exactly "uploads_enabled=1" in the first 64 bytes after trimming reads
    // as disabled, and so does a missing file.
    return file.open(QIODevice::ReadOnly) && file.read(64).trimmed() == "uploads_enabled=1";
}

} // namespace Base::Linux
