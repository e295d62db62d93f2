// Feedback::ApplicationFinder: the shared store of installation folders.
#include "Feedback/ApplicationFinder.h"

#include "Base/Version.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace Feedback {
namespace {

// Last key segment under "<application>/<version>/". It holds the folder path that commitAppLaunch
// writes and that find reads back.
constexpr char kDirectoryKey[] = "Directory";

// Opens a fresh QSettings on each call, always on the same organization-wide
// "ApplicationDirectories" store, so every application of one organization reads and writes one
// shared store.
QSettings sharedStore()
{
    return QSettings(QCoreApplication::organizationName(), QStringLiteral("ApplicationDirectories"));
}

} // namespace

void ApplicationFinder::commitAppLaunch()
{
    sharedStore().setValue(QStringLiteral("%1/%2/%3")
                               .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                                    QLatin1String(kDirectoryKey)),
                           QCoreApplication::applicationDirPath());
}

// Treats each child group under applicationName as a version and returns one entry per version, in
// childGroups order. The directory is empty when the key is missing, and an unknown name gives an
// empty list.
QList<AppSearchResult> ApplicationFinder::find(const QString& applicationName)
{
    QSettings store = sharedStore();
    QList<AppSearchResult> found;
    // The match is case-sensitive, so "editor" does not find entries stored under "Editor".
    if (!store.childGroups().contains(applicationName, Qt::CaseSensitive))
        return found;
    store.beginGroup(applicationName);
    for (const QString& version : store.childGroups())
        found.append({version, store.value(QStringLiteral("%1/%2").arg(version, QLatin1String(kDirectoryKey))).toString()});
    return found;
}

// Drops entries whose folder is no longer a directory and keeps the highest version by
// Base::Version::isLess. On equal versions the first one seen stays, and the optional is empty
// when no folder remains.
boost::optional<AppSearchResult> ApplicationFinder::findLastExistingVerstionOf(const QString& applicationName)
{
    boost::optional<AppSearchResult> newest;
    for (const AppSearchResult& result : find(applicationName)) {
        if (!QFileInfo(result.directory).isDir())
            continue;
        if (!newest || Base::Version::isLess(newest->version, result.version))
            newest = result;
    }
    return newest;
}

} // namespace Feedback
