// Feedback::UrlParams: query parameters of the maker's web addresses.
#include "Feedback/UrlParams.h"

#include <QLocale>
#include <QStringList>
#include <QUrl>

namespace Feedback {

UrlParams::UrlParams(const QString& source, const QString& locale, const QString& affiliate)
    : source_(source), locale_(normalizedLocale(locale)), affiliate_(affiliate)
{
}

QString UrlParams::normalizedLocale(const QString& locale)
{
    static const QStringList sentWhole = {QStringLiteral("pt-br"), QStringLiteral("zh-cn"), QStringLiteral("zh-tw")};
    const QString name = locale.isEmpty() ? QLocale::system().name() : locale;
    if (sentWhole.contains(name, Qt::CaseInsensitive))
        return name;
    return name.left(2);
}

QString UrlParams::addParams(const QString& url, Options options)
{
    const UrlParams* params = instance();
    // No address is no link: a bare "?source=..." would open the wrong page.
    if (!params || url.isEmpty())
        return url;

    // Encoded: an affiliate id with "&" or "#" must not add or end parameters.
    const auto parameter = [](const char* name, const QString& value) {
        return QLatin1String(name) + QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    QStringList added;
    if (!url.contains(QLatin1String("source=")))
        added << parameter("source=", params->source_);
    if (!params->affiliate_.isEmpty() && !url.contains(QLatin1String("affiliate=")))
        added << parameter("affiliate=", params->affiliate_);
    if (options.testFlag(LocaleOption) && !params->locale_.isEmpty() && params->locale_ != QLatin1String("en"))
        added << parameter("redirect-locale=", params->locale_);
    if (options.testFlag(DownloadOption))
        added << QStringLiteral("download=true");
    if (added.isEmpty())
        return url;
    // The query ends where the fragment starts: parameters after a "#" would
    // never reach the site.
    const int fragment = url.indexOf(QLatin1Char('#'));
    const QString beforeFragment = fragment < 0 ? url : url.left(fragment);
    const QString fromFragment = fragment < 0 ? QString() : url.mid(fragment);
    const QChar first = beforeFragment.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    return beforeFragment + first + added.join(QLatin1Char('&')) + fromFragment;
}

} // namespace Feedback
