// Framory::ApplicationLinks: the product's own links.
#include "Framory/ApplicationLinks.h"

namespace Framory {

using Zelvo::LinksConfiguration;

// The configuration goes to the base class, and every link below is built from one of its keys.
ApplicationLinks::ApplicationLinks(LinksConfiguration configuration)
    : Zelvo::ApplicationLinks(std::move(configuration))
{
}

QString ApplicationLinks::downloadXmlUrl() const
{
    // This link and the messages, news, crash-settings and advertisement links all use the
    // download key, so changing that key moves all five.
    return link(LinksConfiguration::download, QStringLiteral("/app/appcast/framory.xml"));
}

QString ApplicationLinks::webHelpUrl() const
{
    // The help page and the video tutorial are the only links built with decoratedLink, both under
    // the site key.
    return decoratedLink(LinksConfiguration::site, QStringLiteral("/howto/howto-make-slideshow"));
}

QString ApplicationLinks::webMessagesUrl() const
{
    return link(LinksConfiguration::download, QStringLiteral("/app/messages/slideshow.xml"));
}

QString ApplicationLinks::webNewsUrl() const
{
    return link(LinksConfiguration::download, QStringLiteral("/app/path/to/news.json"));
}

QString ApplicationLinks::crashServerUrl() const
{
    // The crash address needs both the project id and the upload key; if either is empty the
    // result is the empty string.
    const QString project = link(LinksConfiguration::crashProjectId);
    const QString key = link(LinksConfiguration::crashUploadKey);
    if (project.isEmpty() || key.isEmpty())
        return QString();
    // The project id and key fill %1 and %2 in order: project "42" with key "abc" gives
    // "/api/42/minidump/?sentry_key=abc" under the collector key.
    return link(LinksConfiguration::crashCollector, QStringLiteral("/api/%1/minidump/?sentry_key=%2").arg(project, key));
}

QString ApplicationLinks::crashSettingsUrl() const
{
    return link(LinksConfiguration::download, QStringLiteral("/app/settings/framory.crash.json"));
}

QString ApplicationLinks::webVideoTutorial() const
{
    return decoratedLink(LinksConfiguration::site, QStringLiteral("/video/how-to-use-framory"));
}

QString ApplicationLinks::webAdvertisementUrl() const
{
    return link(LinksConfiguration::download, QStringLiteral("/app/advertisement/framory.xml"));
}

} // namespace Framory
