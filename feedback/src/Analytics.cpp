// Feedback::Analytics: events reach the observer only.
#include "Feedback/Analytics.h"

#include <utility>

namespace Feedback {
namespace {

Analytics::Observer& observer()
{
    static Analytics::Observer current;
    return current;
}

} // namespace

Analytics::Analytics(const QSharedPointer<orvane::http::HttpRequestsPool>& pool, const QString& trackingId,
                     const QString& clientId, const QString& applicationName, const QString& applicationVersion,
                     Backends backends)
    : pool_(pool),
      trackingId_(trackingId),
      clientId_(clientId),
      applicationName_(applicationName),
      applicationVersion_(applicationVersion),
      backends_(backends)
{
}

void Analytics::setObserver(Observer observer)
{
    Feedback::observer() = std::move(observer);
}

void Analytics::addEvent(const QString& category, const QString& action, const QString& label,
                         boost::optional<int> value, const QVariantMap& userProperties, bool async)
{
    Analytics* analytics = instance();
    if (!analytics)
        return;
    Event event{category, action, label, value, userProperties, async};
    if (!analytics->scheduled_.isEmpty()) {
        QVariantMap merged = std::exchange(analytics->scheduled_, {});
        for (auto it = userProperties.cbegin(); it != userProperties.cend(); ++it)
            merged.insert(it.key(), it.value());
        event.userProperties = merged;
    }
    // Copied: the observer may replace itself.
    if (const Observer current = observer())
        current(event);
}

void Analytics::scheduleUserProperties(const QVariantMap& propertiesJson)
{
    if (Analytics* analytics = instance()) {
        for (auto it = propertiesJson.cbegin(); it != propertiesJson.cend(); ++it)
            analytics->scheduled_.insert(it.key(), it.value());
    }
}

} // namespace Feedback
