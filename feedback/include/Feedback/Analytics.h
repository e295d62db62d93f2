#pragma once
// Feedback::Analytics: the usage-event service. Each event becomes one HTTP
// GET per configured collector, in the Measurement Protocol's query format
// with the extra parameter "cprop" (user properties as JSON); sent and
// forgotten: a failure leaves one line in the application log.
//
//     Base::SafeSingletonWithArgs<Feedback::Analytics>::initialize(pool, "", clientId, name, version,
//                                                                   Feedback::Analytics::OrvaneBackend);
//     Feedback::Analytics::addEvent("Make", "Start", "Preset: x");
//
// The collectors' addresses come from the link provider
// (Links::analyticsCollectorUrl, analyticsGoogleCollectorUrl) when the object
// is made, "/collect" appended; without one nothing is sent. Events leave the
// machine over https only, or over plain http to a loopback address. Every
// event also goes to one in-process observer (for tests of the shell).
//
// QML: the singleton "Analytics" of "orvane.feedback".
#include "Base/Logger.h"
#include "Base/SafeSingleton.h"
#include "Feedback/FeedbackChannel.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>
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

    // Asynchronous: returns at once. Synchronous: returns once every
    // collector answered or failed, or 2 s after the call, whichever comes
    // first (the requests go on without the caller). Nothing happens while
    // the service does not exist.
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
    // The collect addresses in back-end order (OrvaneBackend first).
    const QStringList& collectAddresses() const { return collectAddresses_; }

protected:
    Analytics(const QSharedPointer<orvane::http::HttpRequestsPool>& pool, const QString& trackingId,
              const QString& clientId, const QString& applicationName, const QString& applicationVersion,
              Backends backends);

private:
    void addCollector(const QString& base);
    void send(const QString& query, bool async);

    const QString trackingId_;
    const QString clientId_;
    const QString applicationName_;
    const QString applicationVersion_;
    const Backends backends_;
    QStringList collectAddresses_;
    QVariantMap scheduled_;
    const QSharedPointer<orvane::http::HttpRequestsPool> pool_;
    const Base::Logger<FeedbackChannel, Analytics> log_;
};

} // namespace Feedback

Q_DECLARE_OPERATORS_FOR_FLAGS(Feedback::Analytics::Backends)
Q_DECLARE_METATYPE(boost::optional<int>)
