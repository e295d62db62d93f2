// SoftwareUpdate::BundleLayout: the application folder's places.
#include "SoftwareUpdate/BundleLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SoftwareUpdate::BundleLayout {

QString installedFolder(const QString& applicationDirPath)
{
    // For example, "/opt/app/bin" gives "/opt/app", while "/opt/app" stays "/opt/app". The name
    // comparison is case-sensitive.
    QDir folder(applicationDirPath);
    if (folder.dirName() == QLatin1String(kExecutableFolder))
        folder.cdUp();
    return folder.absolutePath();
}

QString executablePath(const QString& bundleFolder, const QString& appId)
{
    // For example, ("/tmp/u/Foo.app", "foo") gives "/tmp/u/Foo.app/bin/foo". A relative folder is
    // resolved against the current directory.
    return QDir(bundleFolder).absoluteFilePath(QLatin1String(kExecutableFolder) + QLatin1Char('/') + appId);
}

bool canWrite(const QString& folder)
{
    QFile probe(QDir(folder).filePath(QLatin1String(kWriteProbe)));
    // WriteOnly creates the probe, or truncates an existing one.
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    // The result of remove is not checked: true follows from the open alone.
    probe.remove();
    return true;
}

} // namespace SoftwareUpdate::BundleLayout
