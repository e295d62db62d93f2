// Support address text and browser opening of the updater's windows.
#include "BrowserLinks.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>

namespace SoftwareUpdate::BrowserLinks {

QString supportAddressText(const QString& supportMail)
{
    static const QRegularExpression mailto(QStringLiteral("mailto:"), QRegularExpression::CaseInsensitiveOption);
    return QString(supportMail).remove(mailto);
}

void open(const QString& address)
{
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

} // namespace SoftwareUpdate::BrowserLinks
