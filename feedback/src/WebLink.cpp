// Feedback::WebLink: the one gate for addresses from remote texts.
#include "Feedback/WebLink.h"

#include <QDesktopServices>
#include <QUrl>

namespace Feedback::WebLink {

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool open(const QString& address)
{
    const QUrl url(address, QUrl::TolerantMode);
    if (!isWebAddress(url))
        return false;
    return QDesktopServices::openUrl(url);
}

// The bare address is checked before UrlParams::addParams runs, and open checks the decorated
// result again, so both forms must pass.
bool openDecorated(const QString& address, UrlParams::Options options)
{
    if (!isWebAddress(QUrl(address, QUrl::TolerantMode)))
        return false;
    return open(UrlParams::addParams(address, options));
}

} // namespace Feedback::WebLink
