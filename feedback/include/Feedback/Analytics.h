#pragma once
// Feedback::Analytics: the usage-event service. This build sends nothing:
// each event goes to one in-process observer (for tests) and no further.
//
//     Base::SafeSingletonWithArgs<Feedback::Analytics>::initialize(pool, "", clientId, name, version,
//                                                                   Feedback::Analytics::OrvaneBackend);
//     Feedback::Analytics::addEvent("Make", "Start", "Preset: x");
//
// QML: the singleton "Analytics" of "orvane.feedback".
#include "Base/SafeSingleton.h"

#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

#include <boost/optional.hpp>

#include <functional>

namespace orvane::http {
class HttpRequestsPool;
}

namespace Feedback {

class Analytics : public Base::SafeSingletonWithArgs<Analytics> {
    Q_OBJECT
public:
    enum Backend { OrvaneBackend = 1, GoogleBackend = 2 };
    Q_ENUM(Backend)
    Q_DECLARE_FLAGS(Backends, Backend)
    Q_FLAG(Backends)

    // One event as addEvent received it, the scheduled properties merged in.
    struct Event {
        QString category;
        QString action;
        QString label;
        boost::optional<int> value;
        QVariantMap userProperties;
        bool async = true;
    };
    using Observer = std::function<void(const Event&)>;
    // The one observer of every event (empty: none); GUI thread.
    static void setObserver(Observer observer);

    // Nothing happens while the service does not exist.
    Q_INVOKABLE static void addEvent(const QString& category, const QString& action, const QString& label = QString(),
                                     boost::optional<int> value = boost::none,
                                     const QVariantMap& userProperties = QVariantMap(), bool async = true);
    // Properties that ride on the next event (its own win on an equal key).
    Q_INVOKABLE static void scheduleUserProperties(const QVariantMap& propertiesJson);

    const QString& trackingId() const { return trackingId_; }
    const QString& clientId() const { return clientId_; }
    const QString& applicationName() const { return applicationName_; }
    const QString& applicationVersion() const { return applicationVersion_; }
    Backends backends() const { return backends_; }

protected:
    Analytics(const QSharedPointer<orvane::http::HttpRequestsPool>& pool, const QString& trackingId,
              const QString& clientId, const QString& applicationName, const QString& applicationVersion,
              Backends backends);

private:
    const QSharedPointer<orvane::http::HttpRequestsPool> pool_;
    const QString trackingId_;
    const QString clientId_;
    const QString applicationName_;
    const QString applicationVersion_;
    const Backends backends_;
    QVariantMap scheduled_;
};

} // namespace Feedback

Q_DECLARE_OPERATORS_FOR_FLAGS(Feedback::Analytics::Backends)
Q_DECLARE_METATYPE(boost::optional<int>)
