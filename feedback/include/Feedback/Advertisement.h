#pragma once
// Feedback::Advertisement: the advertisement banner service. This build loads
// no catalogue: `initialized` and `retreived` are never emitted. The
// `enabled` and `visible` switches work, since the banner view model drives
// them.
#include "Base/SafeSingleton.h"
#include "Feedback/Ad.h"

#include <QString>

namespace orvane::http {
class HttpApplicationContext;
}

namespace Feedback {

class Advertisement : public Base::SafeSingletonWithArgs<Advertisement> {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY adEnabledChanged)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
public:
    bool isEnabled() const { return enabled_; }
    bool isVisible() const { return visible_; }
    void setEnabled(bool enabled);
    void setVisible(bool visible);

    Q_INVOKABLE void retreive(const QString& context = QString());
    Q_INVOKABLE void retreiveIgnoringRestrictions(const QString& context = QString());

    const QString& applicationId() const { return applicationId_; }
    const QString& version() const { return version_; }
    const QString& address() const { return address_; }

signals:
    void adEnabledChanged();
    void visibleChanged();
    void initialized();
    void retreived(const Feedback::Ad& ad);

protected:
    Advertisement(orvane::http::HttpApplicationContext& context, const QString& applicationId,
                  const QString& version, const QString& address);

private:
    orvane::http::HttpApplicationContext& context_;
    const QString applicationId_;
    const QString version_;
    const QString address_;
    bool enabled_ = true;
    bool visible_ = true;
};

} // namespace Feedback
