#pragma once
// Feedback::Advertisement: the advertisement banner service. Made once at
// start-up, it downloads the advertisement catalogue (nothing when its
// address is ""), announces `initialized` when the catalogue is ready, and on
// request picks an advertisement of a display context, fetches its banner
// (once per banner address, then from its cache) and delivers it with
// `retreived`.
//
//     Base::SafeSingletonWithArgs<Feedback::Advertisement>::initialize(context, "slideshow", "2.0.1.1055", address);
//     Feedback::Advertisement::instance()->retreive("main");   // at most once per 30 s (180 s hidden)
//
// `retreive` asks only from the third run on (when hidden, from the tenth),
// and not sooner than the interval after the last request.
#include "Base/SafeSingleton.h"
#include "Feedback/Ad.h"

#include <QDateTime>
#include <QMap>
#include <QPixmap>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <functional>

namespace orvane::http {
class HttpApplicationContext;
}

namespace orvane::advertisement {
class provider;
}

namespace Feedback {

class Advertisement : public Base::SafeSingletonWithArgs<Advertisement> {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY adEnabledChanged)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
public:
    // What the restrictions read: the local time and the run count
    // (RunLogger::runCount). Tests replace them.
    struct Environment {
        std::function<QDateTime()> now;
        std::function<int()> runCount;
    };

    bool isEnabled() const { return enabled_; }
    bool isVisible() const { return visible_; }
    void setEnabled(bool enabled);
    void setVisible(bool visible);
    void setEnvironment(Environment environment);

    // Under the run-count and interval restrictions.
    Q_INVOKABLE void retreive(const QString& context = QString());
    // At once; emits nothing while the service is disabled.
    Q_INVOKABLE void retreiveIgnoringRestrictions(const QString& context = QString());

    // The catalogue's completion handler (its State as int).
    void processAdvertisment(int state, const boost::shared_ptr<orvane::advertisement::provider>& provider);

signals:
    void adEnabledChanged();
    void visibleChanged();
    void initialized();
    void retreived(const Feedback::Ad& ad);

protected:
    Advertisement(orvane::http::HttpApplicationContext& context, const QString& applicationId,
                  const QString& version, const QString& address);

protected slots:
    // A banner download ended (sent by its watcher).
    void internalRetreived();

private:
    boost::shared_ptr<orvane::advertisement::provider> provider_;
    orvane::http::HttpApplicationContext& context_;
    QMap<QString, QPixmap> bannerCache_;
    bool enabled_ = true;
    bool visible_ = true;
    QDateTime lastRequest_;
    Environment environment_;
};

} // namespace Feedback
