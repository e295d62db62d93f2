// Feedback::AnalyticsQuery: the text of one usage event.
#include "AnalyticsQuery.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace Feedback::AnalyticsQuery {

QString encode(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString encodedProperties(const QVariantMap& properties)
{
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(properties)).toJson(QJsonDocument::Compact);
    // Up to the first NUL byte, as a C string would end.
    return encode(QString::fromUtf8(json.constData()));
}

int cacheBuster(int first, int second)
{
    const auto combined = static_cast<qint32>((static_cast<quint32>(first) << 16) | static_cast<quint32>(second));
    return combined % 65536;
}

QString build(const Head& head, const QString& category, const QString& action, const QString& label,
              boost::optional<int> value, const QVariantMap& properties, int z)
{
    const QString start = QStringLiteral("v=%1&tid=%2&cid=%3").arg(QStringLiteral("1"), head.trackingId, head.clientId);
    // One pass: text that is inserted is not scanned for placeholders again.
    QString query = QStringLiteral("?%1&t=event&an=%2&av=%3&ec=%4&ea=%5")
                        .arg(start, encode(head.applicationName), head.applicationVersion, encode(category),
                             encode(action));
    if (!label.isEmpty())
        query += QStringLiteral("&el=") + encode(label);
    if (value)
        query += QStringLiteral("&ev=") + QString::number(*value);
    if (!properties.isEmpty())
        query += QStringLiteral("&cprop=") + encodedProperties(properties);
    query += QStringLiteral("&z=") + QString::number(z);
    return query;
}

} // namespace Feedback::AnalyticsQuery
