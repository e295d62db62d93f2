// Zelvo::LinksConfiguration: the ini file of the maker's addresses.
#include "Zelvo/LinksConfiguration.h"

#include "Base/Log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

namespace Zelvo {
namespace {

// Values that must match a form, or count as not configured.
bool hasValidForm(const QString& key, const QString& value)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression uploadKey(QStringLiteral("^[0-9a-f]{32}$"));
    if (key == QLatin1String(LinksConfiguration::crashProjectId))
        return digits.match(value).hasMatch();
    if (key == QLatin1String(LinksConfiguration::crashUploadKey))
        return uploadKey.match(value).hasMatch();
    return true;
}

QString trimmedAddress(QString value)
{
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

} // namespace

QString LinksConfiguration::filePath()
{
    const QString file = qEnvironmentVariable("FRAMORY_LINKS_FILE");
    if (!file.isEmpty())
        return file;
    // The start-up installs the links before the application object exists;
    // the program's own folder is known without it.
    const QString binDir = QCoreApplication::instance()
                               ? QCoreApplication::applicationDirPath()
                               : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return binDir + QStringLiteral("/../Resources/links.ini");
}

LinksConfiguration LinksConfiguration::load()
{
    return fromFile(filePath());
}

LinksConfiguration LinksConfiguration::fromFile(const QString& path)
{
    LinksConfiguration configuration;
    if (!QFileInfo(path).isFile()) {
        Base::Log::warning(QStringLiteral("Links"), QStringLiteral("no links configuration at ") + path);
        return configuration;
    }
    const QSettings file(path, QSettings::IniFormat);
    for (const QString& key : file.allKeys()) {
        const QVariant raw = file.value(key);
        // An unquoted comma makes a list of the value; it was meant whole.
        QString value = (raw.type() == QVariant::StringList ? raw.toStringList().join(QLatin1Char(',')) : raw.toString())
                            .trimmed();
        if (key.startsWith(QLatin1String("Addresses/")))
            value = trimmedAddress(value);
        if (value.isEmpty())
            continue;
        if (!hasValidForm(key, value)) {
            Base::Log::warning(QStringLiteral("Links"), QStringLiteral("ignored malformed value of ") + key);
            continue;
        }
        configuration.values_.insert(key, value);
    }
    return configuration;
}

QString LinksConfiguration::value(const char* key) const
{
    return values_.value(QLatin1String(key));
}

} // namespace Zelvo
