// AppUtils::Qml::WebLink: the one gate for addresses from remote texts.
#include "AppUtils/Qml/WebLink.h"

#include <QDesktopServices>
#include <QUrl>

namespace AppUtils::Qml::WebLink {

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool open(const QString& address)
{
    // The address is parsed tolerantly. Anything that is not a web address returns false without
    // opening anything.
    const QUrl url(address, QUrl::TolerantMode);
    if (!isWebAddress(url))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace AppUtils::Qml::WebLink
