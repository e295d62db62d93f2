#pragma once
// Feedback::AnalyticsQuery: the query of one usage event in the Measurement
// Protocol format (version 1, hit type event) with the extra parameter
// "cprop":
//
//   ?v=1&tid=&cid=<id>&t=event&an=Framory&av=2.0.1.1055&ec=Make&ea=Start&el=Preset%3A%20x&z=-1234
#include <QString>
#include <QVariantMap>

#include <boost/optional.hpp>

namespace Feedback::AnalyticsQuery {

// What every event of one process carries; inserted as they are except the
// application name.
struct Head {
    QString trackingId;
    QString clientId;
    QString applicationName;
    QString applicationVersion;
};

// Percent-encoding of the UTF-8 bytes: letters, digits and "-._~" stay.
QString encode(const QString& text);

// The properties as compact JSON with sorted keys, encoded.
QString encodedProperties(const QVariantMap& properties);

// The "z" value of two draws of qrand: (first << 16 | second) as a signed
// 32-bit number, remainder by 65536; -65535 to 65535.
int cacheBuster(int first, int second);

// The whole query, "?" first. `properties` empty: no "cprop".
QString build(const Head& head, const QString& category, const QString& action, const QString& label,
              boost::optional<int> value, const QVariantMap& properties, int z);

} // namespace Feedback::AnalyticsQuery
