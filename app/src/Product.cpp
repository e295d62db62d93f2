// Framory::Product::description.
#include "Framory/Product.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace Framory::Product {
namespace {

// A version line is a handful of bytes; more is not a version file.
constexpr qint64 kMaxVersionFileSize = 64;

// Read before the application object exists: found from the program's own path.
QString versionFilePath()
{
    // The canonical folder of the running program, with links resolved, anchors the path:
    // /opt/x/bin/framory gives /opt/x/bin/../Resources/version.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/../Resources/version");
}

} // namespace

QString installedVersion(const QString& versionFile, const QString& compiled)
{
    // One to four dot-separated groups of up to nine digits each: "2.1.0" passes, while
    // "2.1.0-beta" and "1.2.3.4.5" fail.
    static const QRegularExpression dottedNumbers(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"));
    QFile file(versionFile);
    // A missing or unreadable file, or one over 64 bytes, falls back to the compiled version.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxVersionFileSize)
        return compiled;
    // Trimming drops the line's newline and spaces, so "3.2.1\n" becomes "3.2.1".
    const QString version = QString::fromLatin1(file.read(kMaxVersionFileSize)).trimmed();
    return dottedNumbers.match(version).hasMatch() ? version : compiled;
}

AppUtils::ApplicationDesc description()
{
    AppUtils::ApplicationDesc desc;
    desc.organizationName = QString::fromLatin1(organizationName);
    desc.applicationName = QStringLiteral("Framory");
    // The compiled FRAMORY_VERSION is used whenever the installed file gives no valid version.
    desc.applicationVersion = installedVersion(versionFilePath(), QStringLiteral(FRAMORY_VERSION));
    desc.updateId = QStringLiteral("framory");
    desc.messagesId = QStringLiteral("slideshow");
    desc.translationId = QStringLiteral("framory");
    desc.urlParamsId = QStringLiteral("framory");
    desc.singleInstanceKey = QStringLiteral("FRAMORY");
    desc.iconPath = QStringLiteral(":/image/application-icon.ico");
    desc.installerGuid = QString::fromLatin1(installerGuid);
    return desc;
}

} // namespace Framory::Product
